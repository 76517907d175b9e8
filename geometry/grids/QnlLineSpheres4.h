#pragma once
// The float test of CQNLMeshGrid::LineMayCross for four bounding spheres at once (SSE2), with
// the very operations of the one-by-one test in the same order, so that each lane decides as
// the one-by-one test would.

#if defined(__SSE2__)
#include <immintrin.h>

#include <cmath>

namespace QnlLineSpheres4 {

// The terms of the test for four spheres S (centre, radius; 16 floats) and the line through W
// along the unit direction dn: the squared length of (centre - W) x dn, the reach (radius plus
// the rounding slack) and (centre - W) . dn, one lane a sphere.
struct CTerms {
    __m128 crossSq, reach, along;
};

inline CTerms Compute(const float* S, const float* W, const float* dn)
{
    __m128 x = _mm_loadu_ps(S), y = _mm_loadu_ps(S + 4), z = _mm_loadu_ps(S + 8), r = _mm_loadu_ps(S + 12);
    _MM_TRANSPOSE4_PS(x, y, z, r);
    const __m128 vx = _mm_sub_ps(x, _mm_set1_ps(W[0]));
    const __m128 vy = _mm_sub_ps(y, _mm_set1_ps(W[1]));
    const __m128 vz = _mm_sub_ps(z, _mm_set1_ps(W[2]));
    const __m128 d0 = _mm_set1_ps(dn[0]), d1 = _mm_set1_ps(dn[1]), d2 = _mm_set1_ps(dn[2]);
    const __m128 cx = _mm_sub_ps(_mm_mul_ps(vy, d2), _mm_mul_ps(vz, d1));
    const __m128 cy = _mm_sub_ps(_mm_mul_ps(vz, d0), _mm_mul_ps(vx, d2));
    const __m128 cz = _mm_sub_ps(_mm_mul_ps(vx, d1), _mm_mul_ps(vy, d0));
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 sum = _mm_add_ps(_mm_add_ps(_mm_andnot_ps(sign, vx), _mm_andnot_ps(sign, vy)), _mm_andnot_ps(sign, vz));
    sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(sum, _mm_set1_ps(std::fabs(W[0]))), _mm_set1_ps(std::fabs(W[1]))),
                     _mm_set1_ps(std::fabs(W[2])));
    const __m128 slack = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1e-5f), sum), _mm_set1_ps(1e-6f));
    CTerms t;
    t.reach = _mm_add_ps(r, slack);
    t.crossSq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, cx), _mm_mul_ps(cy, cy)), _mm_mul_ps(cz, cz));
    t.along = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, d0), _mm_mul_ps(vy, d1)), _mm_mul_ps(vz, d2));
    return t;
}

} // namespace QnlLineSpheres4
#endif
