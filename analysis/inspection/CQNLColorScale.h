#pragma once
// Colour scales of the inspection tools: RGB floats 0..1.
//
// The segmented scale of the comparison with nominal: S (odd, 5..29) segments over the display
// range D and the tolerance T. With n = (S - 3) / 2 and the step m = (D - T) / n the S - 1
// boundaries, descending, are D, D - m, ..., D - (n - 1) m, T, -T, ..., -D; segment 0 holds
// v > D, segment k holds b[k] < v <= b[k - 1], the green middle segment n + 1 holds
// -T < v <= T and segment S - 1 holds v <= -D. The colours run dark red (or grey without
// out-of-range colours), red to yellow, green, cyan to blue, dark blue (or grey).
//
// The continuous scales: unsigned (red at the minimum, yellow in the middle, green at the
// maximum) and signed (blue at the minimum, cyan at half of it, green at 0, yellow at half the
// maximum, red at the maximum).

#include <array>
#include <vector>

using QnlRgb = std::array<float, 3>;

class CQNLSegmentScale {
public:
    // Builds boundaries and colours; S must be odd and at least 5.
    void Build(float D, float T, int S, bool showOutOfRange);

    int Segments() const { return static_cast<int>(m_Colours.size()); }
    const std::vector<float>& Boundaries() const { return m_Boundaries; }
    const std::vector<QnlRgb>& Colours() const { return m_Colours; }
    // The segment of a defined value (see above).
    int SegmentOf(float v) const;

    static constexpr QnlRgb kUndefinedGrey{0.75f, 0.75f, 0.75f};

private:
    std::vector<float> m_Boundaries;
    std::vector<QnlRgb> m_Colours;
};

// Signed scale between minimum m (< 0) and maximum M (> 0); an end of 0 gives the colour at
// half of it (cyan or yellow).
QnlRgb QnlSignedScaleColor(float v, float m, float M);
// Unsigned scale between minimum m and maximum M; all values equal give yellow.
QnlRgb QnlUnsignedScaleColor(float v, float m, float M);
