// The 2-D routines of the meshing library's math core: line intersections, segment crossings
// and the point-in-polygon and diagonal tests of the hole triangulation.

#include <cmath>

#include "core/math/CTesk_MathCore.h"

float CTesk_MathCore::Cos2D(const float* a, const float* b) const
{
    // Works on copies because Normalize2D writes in place and the caller's vectors must stay
    // unchanged.
    float u[2] = {a[0], a[1]}, v[2] = {b[0], b[1]};
    Normalize2D(u);
    Normalize2D(v);
    return u[0] * v[0] + u[1] * v[1];
}

bool CTesk_MathCore::IntersectLines2D(const float* p1, const float* p2, const float* p3, const float* p4,
                                      float* out) const
{
    const float d1[2] = {p2[0] - p1[0], p2[1] - p1[1]};
    const float d2[2] = {p4[0] - p3[0], p4[1] - p3[1]};
    // Unit directions make this test independent of segment length; the limit is an angle of about
    // 0.26 degrees. A zero-length line has cosine 0, passes here and is caught by the determinant
    // test.
    if (std::fabs(Cos2D(d1, d2)) > 0.99999f)
        return false;
    const float den = d2[1] * d1[0] - d1[1] * d2[0];
    if (den == 0.0f)
        return false;
    // t is the position along p1p2 and is not limited to 0..1. For (0,0)-(2,0) and (1,-1)-(1,1),
    // den = 4 and t = 2 / 4, giving (1, 0).
    const float t = ((p1[1] - p3[1]) * d2[0] - (p1[0] - p3[0]) * d2[1]) / den;
    out[0] = p1[0] + t * d1[0];
    out[1] = p1[1] + t * d1[1];
    return true;
}

namespace {

// Whether X lies strictly between the segment's ends on the coordinate along which the segment
// extends more (x on a tie).
bool StrictlyInside(const float* a, const float* b, const float* X)
{
    // The wider coordinate is needed because a vertical segment has an empty x range.
    const int k = std::fabs(b[1] - a[1]) <= std::fabs(b[0] - a[0]) ? 0 : 1;
    const float lo = std::fmin(a[k], b[k]), hi = std::fmax(a[k], b[k]);
    return X[k] > lo && X[k] < hi;
}

}  // namespace

bool CTesk_MathCore::SegmentsCross2D(const float* a, const float* b, const float* c, const float* d,
                                     float tolerance) const
{
    float X[2];
    if (IntersectLines2D(a, b, c, d, X))
        return StrictlyInside(a, b, X) && StrictlyInside(c, d, X);
    // Parallel: only a collinear pair can share points.
    float dir[2] = {b[0] - a[0], b[1] - a[1]};
    // Stays 0 when a and b coincide, so such a segment counts as crossing for any positive
    // tolerance.
    float dist = 0.0f;
    if (dir[0] != 0.0f || dir[1] != 0.0f) {
        Normalize2D(dir);
        dist = std::fabs((c[0] - a[0]) * dir[1] - (c[1] - a[1]) * dir[0]);
    }
    return dist < tolerance;
}

bool CTesk_MathCore::PointInPolygon2D(const float* values, int n, const float* p) const
{
    // q only gives the line its direction; the test X[0] >= p[0] below cuts that line down to a
    // ray. In the unit square, (0.5, 0.5) counts the right edge but not the left, so the count is
    // 1: inside.
    const float q[2] = {p[0] + 1.0f, p[1]};
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const float a[2] = {values[i], values[n + i]}, b[2] = {values[j], values[n + j]};
        float X[2];
        if (IntersectLines2D(p, q, a, b, X) && X[0] >= p[0] && StrictlyInside(a, b, X))
            ++count;
    }
    return count % 2 == 1;
}

bool CTesk_MathCore::IsDiagonalBlocked2D(const float* values, int n, int i, int j, float tolerance) const
{
    const float vi[2] = {values[i], values[n + i]}, vj[2] = {values[j], values[n + j]};
    for (int k = 0; k < n; ++k) {
        const int l = (k + 1) % n;
        // Edges that share a vertex with the diagonal meet it there anyway. In a quadrilateral
        // with diagonal 0-2 this skips all four edges, and the midpoint alone decides.
        if (k == i || k == j || l == i || l == j)
            continue;
        const float a[2] = {values[k], values[n + k]}, b[2] = {values[l], values[n + l]};
        if (SegmentsCross2D(a, b, vi, vj, tolerance))
            return true;
    }
    // A diagonal that crosses no edge can still run outside, across a notch of a concave polygon.
    const float mid[2] = {0.5f * (vi[0] + vj[0]), 0.5f * (vi[1] + vj[1])};
    return !PointInPolygon2D(values, n, mid);
}
