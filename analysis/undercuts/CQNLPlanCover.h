#pragma once
// Plan tests of the wall straightening against triangles seen along its direction: where a
// triangle lies over a plan segment (Cover: the stretch of the segment P + s m, 0 <= s <=
// length, over which the triangle of plan corners C, 2 floats each, and corner heights H stands
// at a height of at least floor), and whether a ray along the direction surely passes beside
// one (Beside). The four-lane versions answer for four triangles at once with the same
// operations lane by lane, so bit for bit as the one-triangle ones.

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace QnlPlanCover {

// Narrows [a, b] to the s with at + s along <= 0; false when nothing is left.
inline bool Keep(float at, float along, float* a, float* b)
{
    if (along > 0.0f)
        *b = std::min(*b, -at / along);
    else if (along < 0.0f)
        *a = std::max(*a, -at / along);
    else if (at > 0.0f)
        return false;
    return *a <= *b;
}

// corners: the plan corners (6 floats) followed by the three heights. [from, to]; false when
// the triangle covers no part of the segment (triangles standing upright cover nothing).
inline bool Cover(const float* corners, const float* P, const float* m, float length, float floor, float* from,
                  float* to)
{
    const float* C[3] = {corners, corners + 2, corners + 4};
    const float* H = corners + 6;
    const float u[2] = {C[1][0] - C[0][0], C[1][1] - C[0][1]}, w[2] = {C[2][0] - C[0][0], C[2][1] - C[0][1]};
    const float det = u[0] * w[1] - u[1] * w[0];
    if (!(std::fabs(det) > 1e-6f * (u[0] * u[0] + u[1] * u[1] + w[0] * w[0] + w[1] * w[1])))
        return false;
    float a = 0.0f, b = length;
    // Inside: on the inner side of each edge, a linear condition in s.
    const float sign = det < 0.0f ? -1.0f : 1.0f;
    float at[3], along[3];
    for (int k = 0; k < 3; ++k) {
        const float* Q0 = C[k];
        const float* Q1 = C[(k + 1) % 3];
        const float eta[2] = {sign * (Q1[1] - Q0[1]), -sign * (Q1[0] - Q0[0])}; // outward
        at[k] = eta[0] * (P[0] - Q0[0]) + eta[1] * (P[1] - Q0[1]);
        along[k] = eta[0] * m[0] + eta[1] * m[1];
        // Both ends of the segment clearly outside the edge: Keep would find nothing left (a
        // start outside that does not come nearer; or one that reaches the edge's line only
        // beyond the length, by more than the rounding of the quotient), without the division.
        if (at[k] > 1e-30f && (along[k] >= 0.0f || at[k] > -along[k] * length * 1.0001f))
            return false;
    }
    for (int k = 0; k < 3; ++k)
        if (!Keep(at[k], along[k], &a, &b))
            return false;
    // High enough: the plane's height along the segment is linear in s.
    const float d[2] = {P[0] - C[0][0], P[1] - C[0][1]};
    const float l1 = (d[0] * w[1] - d[1] * w[0]) / det, l2 = (u[0] * d[1] - u[1] * d[0]) / det;
    const float g1 = (m[0] * w[1] - m[1] * w[0]) / det, g2 = (u[0] * m[1] - u[1] * m[0]) / det;
    const float h0 = H[0] + l1 * (H[1] - H[0]) + l2 * (H[2] - H[0]);
    const float h1 = g1 * (H[1] - H[0]) + g2 * (H[2] - H[0]);
    if (!Keep(floor - h0, -h1, &a, &b))
        return false;
    *from = a, *to = b;
    return true;
}

#if defined(__SSE2__)
namespace Detail {

// Keep on four lanes: [a, b] narrowed where along is not zero; the lanes where along is zero
// and at positive are cleared from ok. (A lane's a only grows and its b only shrinks, so
// a <= b at the end is a <= b after every step.)
inline void Keep4(__m128 at, __m128 along, __m128& a, __m128& b, __m128& ok)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 q = _mm_div_ps(_mm_xor_ps(at, _mm_set1_ps(-0.0f)), along);
    const __m128 ahead = _mm_cmpgt_ps(along, zero), back = _mm_cmplt_ps(along, zero);
    // std::min(b, q) is q < b ? q : b, as minps(q, b); std::max(a, q) is a < q ? q : a, as
    // maxps(q, a), NaN quotients included.
    b = _mm_or_ps(_mm_and_ps(ahead, _mm_min_ps(q, b)), _mm_andnot_ps(ahead, b));
    a = _mm_or_ps(_mm_and_ps(back, _mm_max_ps(q, a)), _mm_andnot_ps(back, a));
    ok = _mm_andnot_ps(_mm_and_ps(_mm_cmpeq_ps(along, zero), _mm_cmpgt_ps(at, zero)), ok);
}

} // namespace Detail
#endif

#if defined(__SSE2__)
// The four-lane versions' start: the rows of triangles corners[0 .. lanes-1] (the unused lanes
// repeat the first) in c, and their first two plan corners turned into columns.
inline void LoadFirstCorners(const float* const* corners, int lanes, const float* c[4], __m128& x0, __m128& y0,
                             __m128& x1, __m128& y1)
{
    for (int i = 0; i < 4; ++i)
        c[i] = corners[i < lanes ? i : 0];
    x0 = _mm_loadu_ps(c[0]), y0 = _mm_loadu_ps(c[1]), x1 = _mm_loadu_ps(c[2]), y1 = _mm_loadu_ps(c[3]);
    _MM_TRANSPOSE4_PS(x0, y0, x1, y1); // C0x, C0y, C1x, C1y
}
#endif

// Cover for the triangles of corners[0 .. lanes-1] (lanes 1 to 4): bit i of the result set when
// triangle i covers [from[i], to[i]].
inline unsigned Cover4(const float* const* corners, int lanes, const float* P, const float* m, float length,
                       float floor, float* from, float* to)
{
#if defined(__SSE2__)
    // Rows of four triangles turned into columns: corner coordinates and heights lane by lane.
    const float* c[4];
    __m128 x0, y0, x1, y1;
    LoadFirstCorners(corners, lanes, c, x0, y0, x1, y1);
    __m128 x2 = _mm_loadu_ps(c[0] + 4), y2 = _mm_loadu_ps(c[1] + 4), h0 = _mm_loadu_ps(c[2] + 4),
           h1 = _mm_loadu_ps(c[3] + 4);
    _MM_TRANSPOSE4_PS(x2, y2, h0, h1); // C2x, C2y, H0, H1
    const __m128 h2 = _mm_setr_ps(c[0][8], c[1][8], c[2][8], c[3][8]);
    const __m128 zero = _mm_setzero_ps(), negative = _mm_set1_ps(-0.0f);
    const __m128 ux = _mm_sub_ps(x1, x0), uy = _mm_sub_ps(y1, y0), wx = _mm_sub_ps(x2, x0), wy = _mm_sub_ps(y2, y0);
    const __m128 det = _mm_sub_ps(_mm_mul_ps(ux, wy), _mm_mul_ps(uy, wx));
    const __m128 size = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(ux, ux), _mm_mul_ps(uy, uy)), _mm_mul_ps(wx, wx)),
                                   _mm_mul_ps(wy, wy));
    __m128 ok = _mm_cmpgt_ps(_mm_andnot_ps(negative, det), _mm_mul_ps(_mm_set1_ps(1e-6f), size));
    if (_mm_movemask_ps(ok) == 0)
        return 0;
    // sign * x with sign = -1 or 1 is x with det's sign bit flipped in.
    const __m128 flip = _mm_and_ps(_mm_cmplt_ps(det, zero), negative);
    const __m128 px = _mm_set1_ps(P[0]), py = _mm_set1_ps(P[1]), mx = _mm_set1_ps(m[0]), my = _mm_set1_ps(m[1]);
    const __m128 len = _mm_set1_ps(length);
    const __m128 qx[4] = {x0, x1, x2, x0}, qy[4] = {y0, y1, y2, y0};
    __m128 at[3], along[3];
    for (int k = 0; k < 3; ++k) {
        const __m128 e0 = _mm_xor_ps(_mm_sub_ps(qy[k + 1], qy[k]), flip);
        const __m128 e1 = _mm_xor_ps(_mm_xor_ps(_mm_sub_ps(qx[k + 1], qx[k]), flip), negative);
        at[k] = _mm_add_ps(_mm_mul_ps(e0, _mm_sub_ps(px, qx[k])), _mm_mul_ps(e1, _mm_sub_ps(py, qy[k])));
        along[k] = _mm_add_ps(_mm_mul_ps(e0, mx), _mm_mul_ps(e1, my));
        const __m128 reach = _mm_mul_ps(_mm_mul_ps(_mm_xor_ps(along[k], negative), len), _mm_set1_ps(1.0001f));
        const __m128 outside = _mm_and_ps(_mm_cmpgt_ps(at[k], _mm_set1_ps(1e-30f)),
                                          _mm_or_ps(_mm_cmpge_ps(along[k], zero), _mm_cmpgt_ps(at[k], reach)));
        ok = _mm_andnot_ps(outside, ok);
    }
    if (_mm_movemask_ps(ok) == 0)
        return 0;
    __m128 a = zero, b = len;
    for (int k = 0; k < 3; ++k)
        Detail::Keep4(at[k], along[k], a, b, ok);
    const __m128 dx = _mm_sub_ps(px, x0), dy = _mm_sub_ps(py, y0);
    const __m128 l1 = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(dx, wy), _mm_mul_ps(dy, wx)), det);
    const __m128 l2 = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(ux, dy), _mm_mul_ps(uy, dx)), det);
    const __m128 g1 = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(mx, wy), _mm_mul_ps(my, wx)), det);
    const __m128 g2 = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(ux, my), _mm_mul_ps(uy, mx)), det);
    const __m128 r1 = _mm_sub_ps(h1, h0), r2 = _mm_sub_ps(h2, h0);
    const __m128 base = _mm_add_ps(_mm_add_ps(h0, _mm_mul_ps(l1, r1)), _mm_mul_ps(l2, r2));
    const __m128 slope = _mm_add_ps(_mm_mul_ps(g1, r1), _mm_mul_ps(g2, r2));
    Detail::Keep4(_mm_sub_ps(_mm_set1_ps(floor), base), _mm_xor_ps(slope, negative), a, b, ok);
    ok = _mm_and_ps(ok, _mm_cmple_ps(a, b));
    _mm_storeu_ps(from, a);
    _mm_storeu_ps(to, b);
    return static_cast<unsigned>(_mm_movemask_ps(ok)) & ((1u << lanes) - 1u);
#else
    unsigned result = 0;
    for (int i = 0; i < lanes; ++i)
        if (Cover(corners[i], P, m, length, floor, &from[i], &to[i]))
            result |= 1u << i;
    return result;
#endif
}

// Whether a ray along the direction through the plan point P surely passes beside the triangle
// of plan corners C, whose corners lie at most rise from the ray's start along it: P lies
// clearly outside one of its edges and clearly inside another, by more than rounding (the
// rounding of a plan coordinate difference) and the tilt of the plan frame allow (against the
// ray's own test in space, which then finds the signs of its volumes disagree).
inline bool Beside(const float* C, const float* P, float rise, float rounding)
{
    bool inside = false, outside = false;
    for (int k = 0; k < 3; ++k) {
        const float* A = C + 2 * k;
        const float* B = C + 2 * ((k + 1) % 3);
        const float a[2] = {A[0] - P[0], A[1] - P[1]}, b[2] = {B[0] - P[0], B[1] - P[1]};
        const float side = a[0] * b[1] - a[1] * b[0];
        const float la = std::fabs(a[0]) + std::fabs(a[1]), lb = std::fabs(b[0]) + std::fabs(b[1]);
        const float tolerance = rounding * (la + lb) + 4e-6f * (la + rise) * (lb + rise);
        inside = inside || side > tolerance;
        outside = outside || side < -tolerance;
    }
    return inside && outside;
}

// Beside for the triangles of corners[0 .. lanes-1] (lanes 1 to 4) with their rises: bit i set
// when the ray surely passes beside triangle i.
inline unsigned Beside4(const float* const* corners, int lanes, const float* P, const float* rise, float rounding)
{
#if defined(__SSE2__)
    const float* c[4];
    __m128 x0, y0, x1, y1;
    LoadFirstCorners(corners, lanes, c, x0, y0, x1, y1);
    const __m128 x2 = _mm_setr_ps(c[0][4], c[1][4], c[2][4], c[3][4]), y2 = _mm_setr_ps(c[0][5], c[1][5], c[2][5], c[3][5]);
    const __m128 px = _mm_set1_ps(P[0]), py = _mm_set1_ps(P[1]), negative = _mm_set1_ps(-0.0f);
    const __m128 r = _mm_loadu_ps(rise), round = _mm_set1_ps(rounding), tilt = _mm_set1_ps(4e-6f);
    // The corners less P, the first again at the end.
    const __m128 ax[4] = {_mm_sub_ps(x0, px), _mm_sub_ps(x1, px), _mm_sub_ps(x2, px), _mm_sub_ps(x0, px)};
    const __m128 ay[4] = {_mm_sub_ps(y0, py), _mm_sub_ps(y1, py), _mm_sub_ps(y2, py), _mm_sub_ps(y0, py)};
    __m128 length[4];
    for (int k = 0; k < 3; ++k)
        length[k] = _mm_add_ps(_mm_andnot_ps(negative, ax[k]), _mm_andnot_ps(negative, ay[k]));
    length[3] = length[0];
    __m128 inside = _mm_setzero_ps(), outside = _mm_setzero_ps();
    for (int k = 0; k < 3; ++k) {
        const __m128 side = _mm_sub_ps(_mm_mul_ps(ax[k], ay[k + 1]), _mm_mul_ps(ay[k], ax[k + 1]));
        const __m128 la = length[k], lb = length[k + 1];
        const __m128 tolerance = _mm_add_ps(_mm_mul_ps(round, _mm_add_ps(la, lb)),
                                            _mm_mul_ps(_mm_mul_ps(tilt, _mm_add_ps(la, r)), _mm_add_ps(lb, r)));
        inside = _mm_or_ps(inside, _mm_cmpgt_ps(side, tolerance));
        outside = _mm_or_ps(outside, _mm_cmplt_ps(side, _mm_xor_ps(tolerance, negative)));
    }
    return static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(inside, outside))) & ((1u << lanes) - 1u);
#else
    unsigned result = 0;
    for (int i = 0; i < lanes; ++i)
        if (Beside(corners[i], P, rise[i], rounding))
            result |= 1u << i;
    return result;
#endif
}

} // namespace QnlPlanCover
