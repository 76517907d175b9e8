// Triangle measures (area, heights, circumcircle) and angles.

#include "core/math/CQNLMathCore.h"

#include <algorithm>

namespace {
// pi as the float the angle routines use.
constexpr float kPi = 3.1415927f;
} // namespace

float CQNLMathCore::TriangleArea(const float* A, const float* B, const float* C) const noexcept
{
    const float a = std::sqrt(SquaredDistance(B, C));
    const float b = std::sqrt(SquaredDistance(A, C));
    const float c = std::sqrt(SquaredDistance(A, B));
    const float s = (a + b + c) * 0.5f;
    const float q = s * (s - a) * (s - b) * (s - c);
    return q < 0.0f ? 0.0f : std::sqrt(q);
}

void CQNLMathCore::TriangleHeights(const float* A, const float* B, const float* C, float* hA,
                                   float* hB, float* hC) const noexcept
{
    const float a2 = SquaredDistance(B, C), b2 = SquaredDistance(A, C);
    const float c2 = SquaredDistance(A, B);
    if (a2 == 0.0f) {
        *hA = std::sqrt(b2);
        *hB = 0.0f;
        *hC = 0.0f;
    } else if (b2 == 0.0f) {
        *hA = 0.0f;
        *hB = std::sqrt(c2);
        *hC = 0.0f;
    } else if (c2 == 0.0f) {
        *hA = 0.0f;
        *hB = 0.0f;
        *hC = std::sqrt(a2);
    } else {
        // Sixteen times the squared area, from the squared sides alone.
        const float sum = a2 + b2 + c2;
        const float Q = std::fabs(sum * sum - 2.0f * (a2 * a2 + b2 * b2 + c2 * c2));
        *hA = std::sqrt(Q / a2) * 0.5f;
        *hB = std::sqrt(Q / b2) * 0.5f;
        *hC = std::sqrt(Q / c2) * 0.5f;
    }
}

int CQNLMathCore::Circumcircle(const float* A, const float* B, const float* C, float* centre,
                               float* normal, float* radius) const noexcept
{
    float u[3], v[3], n[3];
    Sub(B, A, u);
    Sub(C, A, v);
    Cross(u, v, n);
    normal[0] = n[0];
    normal[1] = n[1];
    normal[2] = n[2];
    const float nn = Dot(n, n);
    const float h = 2.0f * nn;
    if (h <= 0.0f)
        return -1;
    float nu[3], vn[3];
    Cross(n, u, nu);
    Cross(v, n, vn);
    const float uu = Dot(u, u), vv = Dot(v, v);
    float o[3];
    for (int k = 0; k < 3; ++k) {
        o[k] = (vv * nu[k] + uu * vn[k]) / h;
        centre[k] = A[k] + o[k];
    }
    *radius = std::sqrt(Dot(o, o));
    const float len = std::sqrt(nn);
    for (int k = 0; k < 3; ++k)
        normal[k] = n[k] / len;
    return 0;
}

float CQNLMathCore::AngleBetween(const float* u, const float* v) const noexcept
{
    const float c = Dot(u, v);
    if (c > -0.7f && c < 0.7f)
        return std::acos(c);
    // Near 0 and pi acos loses precision; the sine from the cross product does not. The sine
    // is kept at most 1 so that vectors a little longer than 1 cannot produce a NaN.
    float w[3];
    Cross(u, v, w);
    const float s = std::min(std::sqrt(Dot(w, w)), 1.0f);
    return c > 0.0f ? std::asin(s) : kPi - std::asin(s);
}

float CQNLMathCore::AngleAtVertex(const float* A, const float* V, const float* B) const noexcept
{
    float a[3], b[3];
    Sub(A, V, a);
    Sub(B, V, b);
    Normalize(a[0], a[1], a[2]);
    Normalize(b[0], b[1], b[2]);
    return AngleBetween(a, b);
}

float CQNLMathCore::MinTriangleAngle(const float* A, const float* B, const float* C) const noexcept
{
    const float x = SquaredDistance(A, C), y = SquaredDistance(C, B), z = SquaredDistance(B, A);
    // The smallest angle lies opposite the shortest side (law of cosines).
    float w, k;
    if (x >= y && y <= z) {
        w = std::sqrt(z * x);
        k = y - x - z;
    } else if (x <= y && x <= z) {
        w = std::sqrt(z * y);
        k = x - y - z;
    } else {
        w = std::sqrt(x * y);
        k = z - y - x;
    }
    if (w == 0.0f)
        return 0.0f;
    return std::acos(std::clamp(k * -0.5f / w, -1.0f, 1.0f));
}

float CQNLMathCore::MaxTriangleAngle(const float* A, const float* B, const float* C) const noexcept
{
    // The angles at A and C directly; the one at B from the angle sum. A zero-length side
    // normalises to the zero vector, which counts as a right angle.
    float ab[3], ac[3], cb[3];
    Sub(B, A, ab);
    Sub(C, A, ac);
    Sub(C, B, cb);
    Normalize(ab[0], ab[1], ab[2]);
    Normalize(ac[0], ac[1], ac[2]);
    Normalize(cb[0], cb[1], cb[2]);
    const float alpha = AngleBetween(ab, ac);
    const float gamma = AngleBetween(ac, cb);
    const float beta = kPi - alpha - gamma;
    if (alpha > std::max(gamma, beta))
        return alpha;
    return gamma < beta ? beta : gamma;
}

int CQNLMathCore::Bisector2D(const float* A, const float* P, const float* B, float* x,
                             float* y) const noexcept
{
    *x = 0.0f;
    *y = 0.0f;
    if (A[0] == B[0] && A[1] == B[1])
        return -1;
    float a[2] = {A[0] - P[0], A[1] - P[1]};
    float b[2] = {B[0] - P[0], B[1] - P[1]};
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1]);
    if (la == 0.0f || lb == 0.0f)
        return -1;
    float w[2] = {a[0] / la + b[0] / lb, a[1] / la + b[1] / lb};
    const float lw = std::sqrt(w[0] * w[0] + w[1] * w[1]);
    if (lw == 0.0f)
        return -1;
    w[0] /= lw;
    w[1] /= lw;
    // Right-hand normal of the chord A->B (x right, y up).
    const float rx = B[1] - A[1], ry = -(B[0] - A[0]);
    if (w[0] * rx + w[1] * ry < 0.0f) {
        w[0] = -w[0];
        w[1] = -w[1];
    }
    *x = w[0];
    *y = w[1];
    return 0;
}
