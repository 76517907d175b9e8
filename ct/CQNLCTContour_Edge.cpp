/*
 * Finds where the value drops across an edge along a sampled line. The local threshold takes a
 * level between the values on both sides of a steep stretch and interpolates the step that falls
 * through it. The maximum gradient turns the samples into a profile of step gradients over arc
 * length, narrows that to a run of steep entries in two passes, and fits a parabola to each run
 * that is long enough. A drop has a negative gradient, so an entry below a negative level is a
 * steep one. The methods read thresholds and calibration from the object and leave its state
 * unchanged.
 */
#include <cmath>
#include <cstdlib>

#include "core/math/QNLLapack.h"
#include "ct/CQNLCTContour.h"

namespace {

float StepLength(const std::vector<float>& positions, int k)
{
    // Reads two consecutive points, so sample k + 1 must exist.
    const float* P = &positions[3 * size_t(k)];
    const float dx = P[3] - P[0], dy = P[4] - P[1], dz = P[5] - P[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The step gradient (v(k+1) - vk) / |P(k+1) - Pk|; 0 for two samples at one place.
float StepGradient(const std::vector<float>& positions, const std::vector<float>& values, int k)
{
    const float d = StepLength(positions, k);
    return d > 0 ? (values[size_t(k) + 1] - values[size_t(k)]) / d : 0.0f;
}

// Moves index to the nearest entry in [lo, hi] at or below the level (the lower one on equal
// distances); false when there is none.
bool NearestAtOrBelow(const std::vector<float>& g, float level, int lo, int hi, int& index)
{
    if (g[size_t(index)] <= level)
        return true;
    for (int d = 1; index - d >= lo || index + d <= hi; ++d) {
        if (index - d >= lo && g[size_t(index - d)] <= level) {
            index -= d;
            return true;
        }
        if (index + d <= hi && g[size_t(index + d)] <= level) {
            index += d;
            return true;
        }
    }
    return false;
}

// The run of entries at or below the level around index, within [lo, hi]: e and f are the
// nearest entries above the level on either side, or lo and hi when there are none.
void RunBounds(const std::vector<float>& g, float level, int index, int lo, int hi, int& e, int& f)
{
    // The bounds lie just outside the run where such entries exist. With g = {0, -1, -3, -2, 0},
    // level -1.5 and index 2, e becomes 1 and f becomes 4.
    e = lo;
    for (int k = index - 1; k >= lo; --k)
        if (g[size_t(k)] > level) {
            e = k;
            break;
        }
    f = hi;
    for (int k = index + 1; k <= hi; ++k)
        if (g[size_t(k)] > level) {
            f = k;
            break;
        }
}

// The edge of a run of one or two entries: t(e), or the t of the two entries weighted by the
// distance of each one's gradient from the level.
float ShortRunEdge(const std::vector<float>& t, const std::vector<float>& g, float level, int e, int index, int d)
{
    if (d == 1)
        return t[size_t(e)];
    // The entry further from the level pulls harder: at level -2, gradients -1 at t = 1 and -5 at
    // t = 2 weigh 1 and 3, which gives 1.75.
    const float we = std::fabs(level - g[size_t(e)]), wi = std::fabs(level - g[size_t(index)]);
    if (we + wi == 0)
        return (t[size_t(e)] + t[size_t(index)]) / 2;
    return (we * t[size_t(e)] + wi * t[size_t(index)]) / (we + wi);
}

} // namespace

int CQNLCTContour::BuildGradientProfile(const std::vector<float>& positions, const std::vector<float>& values,
                                        std::vector<float>& t, std::vector<float>& g) const
{
    t.clear();
    g.clear();
    const int m = int(values.size());
    float arc = 0;
    for (int k = 0; k + 1 < m; ++k) {
        const float d = StepLength(positions, k);
        // A gradient belongs to the middle of its step: samples at 0, 1 and 3 along the line give
        // t = 0.5 and 2. The profile is therefore one entry shorter than the samples.
        t.push_back(arc + d / 2);
        g.push_back(StepGradient(positions, values, k));
        arc += d;
    }
    return int(t.size());
}

int CQNLCTContour::FindEdgeBracket(const std::vector<float>& positions, const std::vector<float>& values, int seed,
                                   int& right, int& left) const
{
    const int m = int(values.size());
    // The seed needs a neighbour on either side, since the search walks away from it in both
    // directions.
    if (m < 2 || seed <= 0 || seed >= m - 1)
        return -1;
    float mean = 0;
    for (int k = 0; k + 1 < m; ++k)
        mean += std::fabs(StepGradient(positions, values, k));
    const float T = m_fThreshold[0] * mean / float(m - 1);
    // Both walks stop at the first step that falls no faster than T. Values 10, 10, 8, 2, 2, 2 one
    // unit apart, with threshold 0.5 and seed 2, give a mean of 1.6, T = 0.8, left = 0 and right =
    // 3.
    left = 0;
    for (int k = seed - 1; k >= 0; --k)
        if (StepGradient(positions, values, k) >= -T) {
            left = k;
            break;
        }
    right = m - 2;
    for (int k = seed; k <= m - 2; ++k)
        if (StepGradient(positions, values, k) >= -T) {
            right = k;
            break;
        }
    return 0;
}

int CQNLCTContour::LocalThreshold(const std::vector<float>& positions, const std::vector<float>& values, int seed,
                                  float* point) const
{
    int right = 0, left = 0;
    if (FindEdgeBracket(positions, values, seed, right, left) != 0)
        return -1;
    const float c = m_fCalibration;
    // Calibration 0 puts the level at the left value, 1 halfway and 2 at the right value. With 10
    // on the left, 2 on the right and calibration 1 it is 6.
    const float level = (1 - c / 2) * values[size_t(left)] + c / 2 * values[size_t(right)];
    for (int k = left; k <= right && k + 1 < int(values.size()); ++k) {
        const float vk = values[size_t(k)], vn = values[size_t(k) + 1];
        if (vk > level && vn < level) {
            // The strict comparisons keep the divisor above 0. A step from 8 to 2 at level 6 gives
            // b = 1/3, a third of the way along.
            const float b = (vk - level) / (vk - vn);
            for (int a = 0; a < 3; ++a)
                point[a] = (1 - b) * positions[3 * size_t(k) + a] + b * positions[3 * size_t(k) + 3 + a];
            return 0;
        }
    }
    // No step crosses the level: the vertex keeps its place.
    return kSegmentationError;
}

int CQNLCTContour::FitGradientParabola(const std::vector<float>& t, const std::vector<float>& g, int first, int last,
                                       float& tExtremum, float& gExtremum, float* c) const
{
    // Least squares fit of g = c0 + c1 * t + c2 * t * t. It needs at least three rows, because b
    // also receives the three coefficients; MaxGradient handles shorter runs itself.
    const int rows = last - first + 1, cols = 3, nrhs = 1;
    std::vector<float> A(static_cast<size_t>(rows) * cols), b(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const float tk = t[size_t(first + r)];
        // LAPACK expects the matrix column by column: the ones, then t, then its square.
        A[size_t(r)] = 1;
        A[size_t(rows + r)] = tk;
        A[size_t(2 * rows + r)] = tk * tk;
        b[size_t(r)] = g[size_t(first + r)];
    }
    int lwork = 3 * rows, info = 0;
    std::vector<float> work(static_cast<size_t>(lwork));
    sgels_("N", &rows, &cols, &nrhs, A.data(), &rows, b.data(), &rows, work.data(), &lwork, &info, 1);
    if (info != 0)
        return kQRFailed;
    c[0] = b[0];
    c[1] = b[1];
    c[2] = b[2];
    // The steepest drop is a minimum, so the parabola must open upwards. The negated test also
    // rejects a NaN coefficient.
    if (!(c[2] > 0))
        return kQRInvalid;
    // Coefficients 3, -8, 2 put the minimum at t = 2 with gradient -5. A minimum outside the
    // fitted run would be extrapolated and is refused.
    tExtremum = -c[1] / (2 * c[2]);
    if (tExtremum < t[size_t(first)] || tExtremum > t[size_t(last)])
        return kQRInvalid;
    gExtremum = c[2] * tExtremum * tExtremum + c[1] * tExtremum + c[0];
    return kOk;
}

int CQNLCTContour::MaxGradient(const std::vector<float>& t, const std::vector<float>& g, int seed, float& tEdge,
                               int& runLength) const
{
    runLength = 0;
    const int q = int(g.size());
    if (q == 0)
        return kSegmentationError;
    float mean = 0;
    for (float v : g)
        mean += v;
    const float S1 = mean / float(q) * m_fThreshold[0];
    // The seed counts samples, and there is one gradient fewer, so the last sample maps to the
    // last gradient.
    int index = std::min(std::max(seed, 0), q - 1);
    if (!NearestAtOrBelow(g, S1, 0, q - 1, index))
        return kSegmentationError;
    int e = 0, f = 0;
    RunBounds(g, S1, index, 0, q - 1, e, f);
    runLength = f - e + 1;
    if (runLength <= 2) {
        tEdge = ShortRunEdge(t, g, S1, e, index, runLength);
        return kOk;
    }
    float tS = 0, gS = 0, c[3];
    if (int fit = FitGradientParabola(t, g, e, f, tS, gS, c); fit != kOk)
        return fit;
    // The second level is relative to the fitted minimum instead of the mean, and the search stays
    // within the first run.
    const float S2 = gS * m_fThreshold[1];
    if (!NearestAtOrBelow(g, S2, e, f, index))
        return kSegmentationError;
    // The limits are passed by value, so e and f can serve as input and output at once.
    RunBounds(g, S2, index, e, f, e, f);
    runLength = f - e + 1;
    if (runLength <= 2) {
        tEdge = ShortRunEdge(t, g, S2, e, index, runLength);
        return kOk;
    }
    if (int fit = FitGradientParabola(t, g, e, f, tS, gS, c); fit != kOk)
        return fit;
    const float L3 = gS * m_fThreshold[2];
    // Intersects the parabola with L3. For coefficients 3, -8, 2 and L3 = -3, D is 16 and the
    // roots are 1 and 3, on either side of the minimum at 2. A negative D means that the parabola
    // stays above L3.
    const float D = c[1] * c[1] - 4 * c[2] * (c[0] - L3);
    if (D < 0)
        return kCalibrationError;
    const float r1 = (-c[1] - std::sqrt(D)) / (2 * c[2]);
    const float r2 = (-c[1] + std::sqrt(D)) / (2 * c[2]);
    // Calibration slides the edge from r1 at 0 through the minimum at 1 to r2 at 2; with the roots
    // above, 0.5 gives 1.5.
    const float cal = m_fCalibration;
    if (cal < 1)
        tEdge = (1 - cal) * r1 + cal * tS;
    else if (cal > 1)
        tEdge = (cal - 1) * r2 + (2 - cal) * tS;
    else
        tEdge = tS;
    return kOk;
}
