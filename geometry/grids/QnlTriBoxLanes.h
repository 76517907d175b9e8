#pragma once
// One triangle against four cubes of one edge length at once, in SSE2 lanes.

#include <emmintrin.h>

namespace QnlTriBoxLanes {

// Bit l of the result is set when the triangle A, B, C overlaps the cube of edge `size` whose
// lowest corner is (x[l], y[l], z[l]). Each lane makes CQNLMathCore::TriangleBoxOverlap's float
// operations in its order (the products by the unit axes included, std::min and std::max as
// the lane minimum and maximum with the same operand order, so NaNs pick alike), and the
// separating axes' rejections are gathered instead of returned early: every bit is that test's
// answer for its cube.
inline int Overlaps(const float* x, const float* y, const float* z, float size, const float* A, const float* B,
                    const float* C)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 h = _mm_set1_ps(size * 0.5f), minusH = _mm_xor_ps(h, sign);
    const __m128 corner[3] = {_mm_loadu_ps(x), _mm_loadu_ps(y), _mm_loadu_ps(z)};
    __m128 v[3][3];
    for (int k = 0; k < 3; ++k) {
        const __m128 centre = _mm_add_ps(corner[k], h);
        v[0][k] = _mm_sub_ps(_mm_set1_ps(A[k]), centre);
        v[1][k] = _mm_sub_ps(_mm_set1_ps(B[k]), centre);
        v[2][k] = _mm_sub_ps(_mm_set1_ps(C[k]), centre);
    }
    __m128 e[3][3];
    for (int k = 0; k < 3; ++k) {
        e[0][k] = _mm_sub_ps(v[1][k], v[0][k]);
        e[1][k] = _mm_sub_ps(v[2][k], v[1][k]);
        e[2][k] = _mm_sub_ps(v[0][k], v[2][k]);
    }
    const auto dot = [](const __m128* a, const __m128* b) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0], b[0]), _mm_mul_ps(a[1], b[1])), _mm_mul_ps(a[2], b[2]));
    };
    const auto cross = [](const __m128* a, const __m128* b, __m128* out) {
        out[0] = _mm_sub_ps(_mm_mul_ps(a[1], b[2]), _mm_mul_ps(a[2], b[1]));
        out[1] = _mm_sub_ps(_mm_mul_ps(a[2], b[0]), _mm_mul_ps(a[0], b[2]));
        out[2] = _mm_sub_ps(_mm_mul_ps(a[0], b[1]), _mm_mul_ps(a[1], b[0]));
    };
    const __m128 mag = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 reject = zero;

    // Nine axes edge x box axis, with one end of the edge and the opposite vertex.
    for (int i = 0; i < 3; ++i) {
        const __m128* onEdge = v[i];
        const __m128* opposite = v[(i + 2) % 3];
        for (int j = 0; j < 3; ++j) {
            const __m128 unit[3] = {j == 0 ? one : zero, j == 1 ? one : zero, j == 2 ? one : zero};
            __m128 axis[3];
            cross(e[i], unit, axis);
            const __m128 p0 = dot(axis, onEdge), p1 = dot(axis, opposite);
            const __m128 rad = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(axis[0], mag), h),
                                                     _mm_mul_ps(_mm_and_ps(axis[1], mag), h)),
                                          _mm_mul_ps(_mm_and_ps(axis[2], mag), h));
            // std::min(p0, p1) is (p1 < p0 ? p1 : p0), which _mm_min_ps(p1, p0) gives.
            const __m128 lo = _mm_min_ps(p1, p0), hi = _mm_max_ps(p1, p0);
            reject = _mm_or_ps(reject, _mm_or_ps(_mm_cmpgt_ps(lo, rad), _mm_cmplt_ps(hi, _mm_xor_ps(rad, sign))));
        }
    }
    // The three box axes: std::min({a, b, c}) keeps the first of equals, as min(c, min(b, a)).
    for (int k = 0; k < 3; ++k) {
        const __m128 lo = _mm_min_ps(v[2][k], _mm_min_ps(v[1][k], v[0][k]));
        const __m128 hi = _mm_max_ps(v[2][k], _mm_max_ps(v[1][k], v[0][k]));
        reject = _mm_or_ps(reject, _mm_or_ps(_mm_cmpgt_ps(lo, h), _mm_cmplt_ps(hi, minusH)));
    }
    // The triangle's plane, as CQNLMathCore::PlaneBoxOverlap.
    __m128 n[3];
    cross(e[0], e[1], n);
    const __m128 delta = _mm_xor_ps(dot(n, v[0]), sign);
    __m128 vmin[3], vmax[3];
    for (int k = 0; k < 3; ++k) {
        const __m128 positive = _mm_cmpgt_ps(n[k], zero);
        vmin[k] = _mm_or_ps(_mm_and_ps(positive, minusH), _mm_andnot_ps(positive, h));
        vmax[k] = _mm_xor_ps(vmin[k], sign);
    }
    reject = _mm_or_ps(reject, _mm_cmpgt_ps(_mm_add_ps(dot(n, vmin), delta), zero));
    const __m128 accept = _mm_andnot_ps(reject, _mm_cmpge_ps(_mm_add_ps(dot(n, vmax), delta), zero));
    return _mm_movemask_ps(accept);
}

} // namespace QnlTriBoxLanes
