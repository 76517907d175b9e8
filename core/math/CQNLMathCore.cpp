// Vector basics, point-line and point-segment distances, and the finite cylinder measures.

#include "core/math/CQNLMathCore.h"

#include <algorithm>

// Provides small vector helpers and distances from points to lines, segments and finite cylinders.
// The cylinder measures all start from PointLineDistance, whose unclamped parameter t tells
// whether the foot lies between the axis ends, while the segment distance clamps its own t in
// double. Inputs are only read and no state is kept, so calls can come in any order.
int CQNLMathCore::PerpendicularVector(const float* v, float* out) const noexcept
{
    const float ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
    float p[3];
    // Pair the largest component with a neighbour so that the result cannot vanish.
    if (ax >= ay && ax >= az) {
        p[0] = v[1];
        p[1] = -v[0];
        p[2] = 0.0f;
    } else if (ay >= ax && ay >= az) {
        p[0] = 0.0f;
        p[1] = v[2];
        p[2] = -v[1];
    } else {
        p[0] = -v[2];
        p[1] = 0.0f;
        p[2] = v[0];
    }
    // Working in p until the length is known keeps out untouched on failure and lets out be the
    // same array as v.
    if (Normalize(p[0], p[1], p[2]) != 0)
        return -1;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    return 0;
}

float CQNLMathCore::SignedDistance2D(const float* P, const float* Q, const float* d) const noexcept
{
    // For Q = (0, 0), d = (0, 1) and P = (3, 5) this gives 3 * 1 - 5 * 0 = 3, so P lies to the
    // right.
    return (P[0] - Q[0]) * d[1] - (P[1] - Q[1]) * d[0];
}

float CQNLMathCore::MinAxisDistance(const float* A, const float* B, const float* C) const noexcept
{
    float m = std::fabs(A[0] - B[0]);
    for (int k = 0; k < 3; ++k) {
        m = std::min(m, std::fabs(A[k] - B[k]));
        m = std::min(m, std::fabs(A[k] - C[k]));
    }
    return m;
}

float CQNLMathCore::PointLineDistance(const float* P, const float* A, const float* B, float* t,
                                      float* foot) const noexcept
{
    float e[3], w[3];
    Sub(B, A, e);
    Sub(P, A, w);
    const float ee = Dot(e, e);
    // With A = (0, 0, 0), B = (4, 0, 0) and P = (2, 3, 0), t is 8 / 16 = 0.5, the foot is (2, 0,
    // 0) and the distance 3.
    return FootAndDistance(P, A, e, ee == 0.0f ? 0.0f : Dot(w, e) / ee, t, foot);
}

double CQNLMathCore::PointSegmentDistanceSq(const float* P, const float* A, const float* B,
                                            float* t, float* closest) const noexcept
{
    double e[3], w[3];
    for (int k = 0; k < 3; ++k) {
        e[k] = double(B[k]) - A[k];
        w[k] = double(P[k]) - A[k];
    }
    const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    double tt = ee == 0.0 ? 0.0 : (w[0] * e[0] + w[1] * e[1] + w[2] * e[2]) / ee;
    // Written as "keep only when inside" so that any odd value ends on an end point.
    if (!(tt > 0.0))
        tt = 0.0;
    if (!(tt < 1.0))
        tt = 1.0;
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double c = A[k] + tt * e[k];
        closest[k] = float(c);
        // Measured to the unrounded point, so the result can differ slightly from the distance to
        // closest.
        s += (P[k] - c) * (P[k] - c);
    }
    *t = float(tt);
    return s;
}

float CQNLMathCore::PointCylinderDistance(const float* P, const float* A, const float* B,
                                          float r) const noexcept
{
    float t, F[3];
    const float delta = PointLineDistance(P, A, B, &t, F) - r;
    if (t >= 0.0f && t <= 1.0f)
        return delta;
    // Beyond an end the nearest surface point lies on that end's rim circle.
    const float g = SquaredDistance(F, t < 0.0f ? A : B);
    // The radial and axial gaps form a right triangle. For an axis from (0, 0, 0) to (4, 0, 0), r
    // = 1 and P = (7, 5, 0), delta is 4 and g is 9, giving 5.
    const float d = std::sqrt(delta * delta + g);
    return delta < 0.0f ? -d : d;
}

bool CQNLMathCore::IsInsideCylinder(const float* P, const float* A, const float* B,
                                    float r) const noexcept
{
    float t, F[3];
    const float rho = PointLineDistance(P, A, B, &t, F);
    return t >= 0.0f && t <= 1.0f && rho <= r;
}

float CQNLMathCore::CylinderDepth(const float* P, const float* A, const float* B,
                                  float r) const noexcept
{
    float t, F[3];
    const float rho = PointLineDistance(P, A, B, &t, F);
    if (t >= 0.0f && t <= 1.0f && rho <= r)
        return r - rho;
    return -1.0f;
}

bool CQNLMathCore::ProjectedWeights(const float* X, const float* A, const float* B,
                                    const float* C, const float* n, double* w) noexcept
{
    // Dropping the axis where n is largest gives the view in which the triangle keeps the most
    // area.
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int iu, iv;
    if (ax >= ay && ax >= az) {
        iu = 1;
        iv = 2;
    } else if (ay >= az) {
        iu = 0;
        iv = 2;
    } else {
        iu = 0;
        iv = 1;
    }
    const double bu = double(B[iu]) - A[iu], bv = double(B[iv]) - A[iv];
    const double cu = double(C[iu]) - A[iu], cv = double(C[iv]) - A[iv];
    const double xu = double(X[iu]) - A[iu], xv = double(X[iv]) - A[iv];
    const double J = bu * cv - cu * bv;
    if (J == 0.0)
        return false;
    // Cramer's rule for X - A = w1 (B - A) + w2 (C - A). The sign of J cancels, so either winding
    // works. On failure w is left unwritten.
    w[1] = (cv * xu - cu * xv) / J;
    w[2] = (bu * xv - bv * xu) / J;
    w[0] = 1.0 - (w[1] + w[2]);
    return true;
}
