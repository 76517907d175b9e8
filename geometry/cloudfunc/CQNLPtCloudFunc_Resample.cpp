// Polyline resampling to equal arc length (closed and open walks), step walks, densifying of
// long segments and thinning of runs of close points.

#include <cmath>
#include <limits>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// ceil(value) as a point count, or -1 when it does not fit an int (an absurdly small step):
// such a request is refused instead of overflowing the conversion or exhausting memory.
int CeilCount(double value)
{
    // The test is written as a negated less-than so that NaN (0/0) is refused along with infinity
    // and large values, because a comparison with NaN is false.
    const double c = std::ceil(value);
    if (!(c < static_cast<double>(std::numeric_limits<int>::max())))
        return -1;
    // A negative quotient, as from a negative spacing, becomes zero points; 2.1 becomes 3.
    return c < 0.0 ? 0 : static_cast<int>(c);
}

} // namespace

// Lets a method read its source while it writes to out, even when the caller passes one cloud for
// both. Only then are the points copied, into an object owned by the caller, which must outlive
// the returned pointer. Only m_Points is copied, so nothing else may be read through the result.
const CObjPtCloud* CQNLPtCloudFunc::SourceApartFrom(const CObjPtCloud* pl, const CObjPtCloud* out,
                                                    CObjPtCloud& copy)
{
    if (pl != out)
        return pl;
    copy.m_Points = pl->m_Points;
    return &copy;
}

// Walks the closed curve and appends points at arc lengths 0, s, 2s and so on up to (n - 1)s.
// Points already in out stay in front of the new ones. The bounding box is left to the callers.
void CQNLPtCloudFunc::ResamplePolyline(const CObjPtCloud* pl, CObjPtCloud* out, int n, float s)
{
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int N = static_cast<int>(P.size());
    if (n <= 0 || N == 0)
        return;
    out->m_Points.reserve(out->m_Points.size() + n);
    // C[i]: arc length from point 0 to the end of segment i; segment N-1 closes the curve.
    std::vector<double> C(N);
    double acc = 0.0;
    for (int i = 0; i < N; ++i) {
        acc += SegmentLength(P[i], P[(i + 1) % N]);
        C[i] = acc;
    }
    // All points coincide, so there is no direction to walk in and nothing is appended.
    if (C[N - 1] == 0.0)
        return;
    int i = 0;
    for (int e = 0; e < n; ++e) {
        const double f = static_cast<double>(e) * s;
        // With s not negative the target f never decreases, so i only moves forward and the whole
        // walk costs about n + N steps. The bound holds i on the closing segment when rounding
        // puts f just past the total length.
        while (C[i] < f && i < N - 1)
            ++i;
        const CQNLPt& A = P[i];
        const CQNLPt& B = P[(i + 1) % N];
        const double m = SegmentLength(A, B);
        // o is the share of the segment still ahead of the target. On a unit square with s = 0.5,
        // e = 3 gives f = 1.5, i = 1, C[1] = 2 and o = 0.5, the middle of the second side. A
        // zero-length segment gives o = 0, which selects B and avoids the division.
        const double o = m > 0.0 ? (C[i] - f) / m : 0.0;
        out->m_Points.push_back(InterpolatePoint(A, B, static_cast<float>(1.0 - o)));
    }
}

void CQNLPtCloudFunc::ResampleByCount(const CObjPtCloud* pl, CObjPtCloud* out, int n)
{
    if (n <= 0 || pl->m_Points.empty())
        return;
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    // Dividing the closed length by n, not n - 1, keeps the start from being repeated: length 4
    // with n = 8 gives a step of 0.5 and a last point at 3.5.
    const float s = PolylineLength(pl, 1) / static_cast<float>(n);
    ResamplePolyline(pl, out, n, s);
    out->CalcBoundingBox();
}

void CQNLPtCloudFunc::ResampleBySpacing(const CObjPtCloud* pl, CObjPtCloud* out, float s,
                                        int minCount)
{
    if (s == 0.0f || pl->m_Points.empty())
        return;
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    // Rounding up keeps the step exact and leaves the remainder in the closing gap: length 10 with
    // s = 3 gives k = 4, points at 0, 3, 6 and 9, and a gap of 1 back to the start.
    const int k = CeilCount(static_cast<double>(PolylineLength(pl, 1)) / s);
    if (k < 0)
        return;
    // Too few points at this spacing: the spacing is given up and minCount points are spread
    // evenly instead.
    if (k < minCount) {
        ResampleByCount(pl, out, minCount);
        return;
    }
    ResamplePolyline(pl, out, k, s);
    out->CalcBoundingBox();
}

// Here n counts the end point. The loop places n - 1 points from the start, and the end follows
// only with keepEnd 1, so otherwise one point fewer is appended.
void CQNLPtCloudFunc::ResampleOpenPolyline(const CObjPtCloud* pl, CObjPtCloud* out, int n,
                                           int keepEnd)
{
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int N = static_cast<int>(P.size());
    if (N < 2 || n < 1)
        return;
    // Handled apart because the pitch L / (n - 1) would divide by zero.
    if (n == 1) {
        if (keepEnd == 1) {
            out->m_Points.push_back(P[0]);
            out->CalcBoundingBox();
        }
        return;
    }
    const double L = PolylineLength(pl, 0);
    out->m_Points.reserve(out->m_Points.size() + n);
    // C[i]: arc length from point 0 to the end of open segment i.
    std::vector<double> C(N - 1);
    double acc = 0.0;
    for (int i = 0; i < N - 1; ++i) {
        acc += SegmentLength(P[i], P[i + 1]);
        C[i] = acc;
    }
    int i = 0;
    for (int g = 0; g <= n - 2; ++g) {
        // For L = 10 and n = 5 the targets are 0, 2.5, 5 and 7.5.
        const double h = L / (n - 1) * g;
        while (C[i] < h && i < N - 2)
            ++i;
        const double m = SegmentLength(P[i], P[i + 1]);
        const double o = m > 0.0 ? (C[i] - h) / m : 0.0;
        out->m_Points.push_back(InterpolatePoint(P[i], P[i + 1], static_cast<float>(1.0 - o)));
    }
    // The end is copied instead of interpolated, so rounding cannot shift it.
    if (keepEnd == 1)
        out->m_Points.push_back(P[N - 1]);
    out->CalcBoundingBox();
}

// Replaces out, unlike the resamplers above. A segment yields at most one point, and the count
// restarts at the segment's end: with x = 1 and three segments of 0.6, the second reaches 1.2 and
// places a point at 1.0, and the third adds only the end point.
void CQNLPtCloudFunc::ResampleByStep(const CObjPtCloud* pl, CObjPtCloud* out, float x)
{
    if (pl == out && (x <= 0.0f || pl->m_Points.size() < 2))
        return;
    // A negative step would place a point on every segment, zero-length ones included (a
    // division by zero); it is treated like a zero step.
    if (x <= 0.0f || pl->m_Points.size() < 2) {
        *out = *pl;
        return;
    }
    // The copy has to come before Clear, which would otherwise empty the source.
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int N = static_cast<int>(P.size());
    out->Clear();
    out->m_Points.push_back(P[0]);
    double a = 0.0;
    for (int j = 0; j + 1 < N; ++j) {
        const CQNLPt& A = P[j];
        const CQNLPt& B = P[j + 1];
        const double b = SegmentLength(A, B);
        a += b;
        if (a >= x) {
            // Before this segment less than x had accumulated, so b > 0 here.
            const double l = (a - x) / b;
            out->m_Points.push_back(InterpolatePoint(A, B, static_cast<float>(1.0 - l)));
            a = 0.0;
        }
    }
    if (SegmentLength(P[N - 2], P[N - 1]) > 0.0f)
        out->m_Points.push_back(P[N - 1]);
    out->CalcBoundingBox();
}

// Keeps the vertices and inserts points every x along segments of length x or more, measured from
// the segment's start. Only positions are carried over; the other fields take their defaults.
void CQNLPtCloudFunc::Densify(const CObjPtCloud* pl, CObjPtCloud* out, float x)
{
    if (pl == out && (x == 0.0f || pl->m_Points.size() < 2))
        return;
    if (x == 0.0f || pl->m_Points.size() < 2) {
        *out = *pl;
        return;
    }
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int N = static_cast<int>(P.size());
    out->Clear();
    auto positionOnly = [](float px, float py, float pz) {
        CQNLPt q;
        q.x = px;
        q.y = py;
        q.z = pz;
        return q;
    };
    for (int j = 0; j + 1 < N; ++j) {
        const CQNLPt& A = P[j];
        const CQNLPt& B = P[j + 1];
        out->m_Points.push_back(positionOnly(A.x, A.y, A.z));
        const float len = SegmentLength(A, B);
        // For a positive x this also keeps zero-length segments away from the division by len.
        if (len < x)
            continue;
        const int k = CeilCount(static_cast<double>(len) / x);
        if (k < 0)
            continue;
        const float ux = (B.x - A.x) / len, uy = (B.y - A.y) / len, uz = (B.z - A.z) / len;
        // Starting at 1 and stopping before k leaves out both ends: len 10 with x = 3 inserts at
        // 3, 6 and 9, and len 9 inserts at 3 and 6 only.
        for (int t = 1; t < k; ++t) {
            const float d = t * x;
            out->m_Points.push_back(positionOnly(A.x + d * ux, A.y + d * uy, A.z + d * uz));
        }
    }
    // The loop adds segment starts only, so the last vertex is still due.
    out->m_Points.push_back(positionOnly(P[N - 1].x, P[N - 1].y, P[N - 1].z));
    out->CalcBoundingBox();
}

// Appends one point per run of consecutive close points. limitSq is a squared distance, measured
// from the run's first point and not from the previous one, so a slow drift still ends a run: with
// limitSq 1, x values 0, 0.6 and 1.2 split before 1.2.
void CQNLPtCloudFunc::ThinSequence(const CObjPtCloud* pts, CObjPtCloud* out, float limitSq,
                                   int average)
{
    CObjPtCloud copy;
    pts = SourceApartFrom(pts, out, copy);
    const std::vector<CQNLPt>& P = pts->m_Points;
    const size_t N = P.size();
    out->m_Points.reserve(out->m_Points.size() + N);
    size_t i = 0;
    while (i < N) {
        // The run: point i and the following points closer to it than the limit.
        const CQNLPt& first = P[i];
        // Starting after i gives a run at least one point, so the outer loop advances and the mean
        // never divides by zero.
        size_t k = i + 1;
        while (k < N) {
            const float dx = P[k].x - first.x, dy = P[k].y - first.y, dz = P[k].z - first.z;
            if (dx * dx + dy * dy + dz * dz >= limitSq)
                break;
            ++k;
        }
        CQNLPt q;
        // The result has state 1 if a point of the run has it, otherwise -1.
        q.state = -1;
        double sx = 0, sy = 0, sz = 0;
        for (size_t r = i; r < k; ++r) {
            sx += P[r].x;
            sy += P[r].y;
            sz += P[r].z;
            if (P[r].state == 1)
                q.state = 1;
        }
        if (average == 1) {
            const double c = static_cast<double>(k - i);
            q.x = static_cast<float>(sx / c);
            q.y = static_cast<float>(sy / c);
            q.z = static_cast<float>(sz / c);
        } else {
            q.x = first.x;
            q.y = first.y;
            q.z = first.z;
        }
        out->m_Points.push_back(q);
        i = k;
    }
    out->CalcBoundingBox();
}
