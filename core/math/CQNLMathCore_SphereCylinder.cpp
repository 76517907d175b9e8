// Intersections of lines and segments with spheres and cylinders.

#include "core/math/CQNLMathCore.h"

#include <utility>

namespace {

// Squared sine below which a line counts as parallel to a cylinder axis. Rounding of the
// rotated direction leaves about 1e-13 for exactly parallel lines; 1e-10 (an angle of 1e-5 rad)
// keeps those from reporting hits some 1e5 radii away.
constexpr float kParallelSinSq = 1e-10f;

// Copies the hits (of count n) whose parameter on the line through E0 and E1 lies in 0..1 into
// first, then second; returns how many were kept.
int KeepHitsBetween(const CQNLMathCore& math, float hits[2][3], int n, const float* E0,
                    const float* E1, float* first, float* second)
{
    float* out[2] = {first, second};
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        float t, foot[3];
        math.PointLineDistance(hits[i], E0, E1, &t, foot);
        if (t >= 0.0f && t <= 1.0f) {
            out[kept][0] = hits[i][0];
            out[kept][1] = hits[i][1];
            out[kept][2] = hits[i][2];
            ++kept;
        }
    }
    return kept;
}

} // namespace

int CQNLMathCore::IntersectLineSphere(const float* P, const float* d, const float* M, float r,
                                      float* first, float* second) const noexcept
{
    float w[3];
    Sub(P, M, w);
    const float a = Dot(d, d);
    if (a == 0.0f)
        return 0; // a zero direction is no line
    const float b = 2.0f * Dot(d, w);
    const float D = b * b - 4.0f * a * (Dot(w, w) - r * r);
    if (D < 0.0f)
        return 0;
    if (D == 0.0f) {
        const float tau = -b / (2.0f * a);
        for (int k = 0; k < 3; ++k)
            first[k] = P[k] + tau * d[k];
        return 1;
    }
    const float sq = std::sqrt(D);
    float t1 = (sq - b) / (2.0f * a), t2 = (-b - sq) / (2.0f * a);
    if (std::fabs(t1) > std::fabs(t2))
        std::swap(t1, t2);
    for (int k = 0; k < 3; ++k) {
        first[k] = P[k] + t1 * d[k];
        second[k] = P[k] + t2 * d[k];
    }
    return 2;
}

int CQNLMathCore::IntersectLineCylinder(const float* P, const float* d, const float* A,
                                        const float* B, float r, float* first,
                                        float* second) const noexcept
{
    float axis[3];
    Sub(B, A, axis);
    if (Normalize(axis[0], axis[1], axis[2]) != 0)
        return -1;
    // Work in a frame whose z axis is the cylinder axis, with A at the origin.
    static constexpr float kZ[3] = {0.0f, 0.0f, 1.0f};
    float R[9], pa[3], p[3], q[3];
    RotationFromTo(axis, kZ, R);
    Sub(P, A, pa);
    static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
    TransformPoint(pa, p, R, kZero);
    TransformPoint(d, q, R, kZero);
    const float N = 2.0f * (p[0] * q[0] + p[1] * q[1]);
    const float M = q[0] * q[0] + q[1] * q[1];
    if (M <= kParallelSinSq * Dot(q, q))
        return 0; // parallel to the axis (or a zero direction)
    const float D = N * N - 4.0f * M * (p[0] * p[0] + p[1] * p[1] - r * r);
    if (D <= 0.0f)
        return 0;
    const float sq = std::sqrt(D);
    const float lambda[2] = {(-N - sq) / (2.0f * M), (sq - N) / (2.0f * M)};
    float* out[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        float h[3];
        for (int k = 0; k < 3; ++k)
            h[k] = p[k] + lambda[i] * q[k];
        // Back to the caller's frame: R^T h + A.
        InverseTransformPoint(h, out[i], R, kZero);
        for (int k = 0; k < 3; ++k)
            out[i][k] += A[k];
    }
    return 2;
}

int CQNLMathCore::IntersectLineFiniteCylinder(const float* P, const float* d, const float* A,
                                              const float* B, float r, float* first,
                                              float* second) const noexcept
{
    float hits[2][3];
    const int n = IntersectLineCylinder(P, d, A, B, r, hits[0], hits[1]);
    if (n <= 0)
        return n;
    return KeepHitsBetween(*this, hits, n, A, B, first, second);
}

int CQNLMathCore::IntersectSegmentCylinder(const float* P1, const float* P2, const float* C,
                                           const float* v, float r, float* first,
                                           float* second) const noexcept
{
    float dir[3], axisEnd[3];
    Sub(P2, P1, dir);
    Normalize(dir[0], dir[1], dir[2]);
    for (int k = 0; k < 3; ++k)
        axisEnd[k] = C[k] + v[k];
    float hits[2][3];
    const int n = IntersectLineCylinder(P1, dir, C, axisEnd, r, hits[0], hits[1]);
    if (n <= 0)
        return n;
    return KeepHitsBetween(*this, hits, n, P1, P2, first, second);
}
