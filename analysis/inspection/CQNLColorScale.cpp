/*
 * Turns a distance into a colour, either through a table of segments or by linear blending. Build
 * must run before SegmentOf, whose result indexes both the colours and, except for the last
 * segment, the lower boundaries.
 */
#include "analysis/inspection/CQNLColorScale.h"

void CQNLSegmentScale::Build(float D, float T, int S, bool showOutOfRange)
{
    // For S = 7, D = 10 and T = 2, n is 2 and the step 4, giving the boundaries 10, 6, 2, -2, -6,
    // -10. S below 5 would make n zero and the step a division by zero.
    const int n = (S - 3) / 2;
    const float m = (D - T) / static_cast<float>(n);
    m_Boundaries.assign(S - 1, 0.0f);
    m_Boundaries[0] = D;
    for (int i = 1; i < n; ++i)
        m_Boundaries[i] = D - static_cast<float>(i) * m;
    // Set directly so that the tolerance is exact and free of step rounding.
    m_Boundaries[n] = T;
    for (int k = 0; k <= n; ++k)
        m_Boundaries[n + 1 + k] = -m_Boundaries[n - k];

    const QnlRgb grey = kUndefinedGrey;
    m_Colours.assign(S, grey);
    m_Colours[0] = showOutOfRange ? QnlRgb{0.45f, 0.0f, 0.0f} : grey;
    for (int k = 0; k < n; ++k) {
        // A single colour step per side would otherwise divide by zero.
        const float t = n == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
        m_Colours[1 + k] = {1.0f, t, 0.0f};
        m_Colours[n + 2 + k] = {0.0f, 1.0f - t, 1.0f};
    }
    m_Colours[n + 1] = {0.0f, 1.0f, 0.0f};
    m_Colours[S - 1] = showOutOfRange ? QnlRgb{0.0f, 0.0f, 0.45f} : grey;
}

int CQNLSegmentScale::SegmentOf(float v) const
{
    const int last = Segments() - 1;
    // The comparison is strict, so with the boundaries 10, 6, 2 a value of 6 falls into segment 2.
    for (int k = 0; k < last; ++k)
        if (v > m_Boundaries[k])
            return k;
    return last;
}

QnlRgb QnlSignedScaleColor(float v, float m, float M)
{
    if (v < 0.0f) {
        if (m == 0.0f)
            return {0.0f, 1.0f, 1.0f};
        // With m = -10, v = -7.5 gives green 2 - 1.5 = 0.5, halfway between cyan and blue. Values
        // are not clamped, so v below m would leave the range 0..1.
        if (v < m / 2)
            return {0.0f, 2.0f - 2.0f * v / m, 1.0f};
        return {0.0f, 1.0f, v / (m / 2)};
    }
    if (M == 0.0f)
        return {1.0f, 1.0f, 0.0f};
    if (v < M / 2)
        return {v / (M / 2), 1.0f, 0.0f};
    return {1.0f, 1.0f - (v - M / 2) / (M / 2), 0.0f};
}

QnlRgb QnlUnsignedScaleColor(float v, float m, float M)
{
    const float mid = (M + m) / 2;
    const float half = (M - m) / 2;
    if (half == 0.0f)
        return {1.0f, 1.0f, 0.0f};
    if (v < mid)
        return {1.0f, (v - m) / half, 0.0f};
    return {(M - v) / half, 1.0f, 0.0f};
}
