#pragma once
// CQNLMathCore::IntersectLineBox's two crossings of a line with a box, with the six faces'
// hits computed side by side (SSE2): the very float operations of its face-by-face test in
// each lane, then its own choice among the faces hit, so that the points are its points bit
// for bit. Without SSE2 it is IntersectLineBox itself.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/CQNLMathCore.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace QnlLineBoxFaces {

// IntersectLineBox(P, d, box[0], ..., box[5], first, second, ...) for the box (xmin, xmax,
// ymin, ymax, zmin, zmax): whether the line meets it twice, the first and second points.
inline bool Crossings(const CQNLMathCore& math, const float* P, const float* d, const float* box, float* first,
                      float* second)
{
#if defined(__SSE2__)
    const float lo[3] = {box[0], box[2], box[4]}, hi[3] = {box[1], box[3], box[5]};
    float slack[3];
    for (int j = 0; j < 3; ++j)
        slack[j] = 4.0f * std::numeric_limits<float>::epsilon() * std::max(std::fabs(lo[j]), std::fabs(hi[j]));
    // Lanes: the faces in IntersectLineBox's order, x low, x high, y low, y high in the first
    // set and z low, z high in the second (its last two lanes unused). A face is skipped where
    // its axis's direction component is below 1e-6 (compared in double, as there).
    const bool along[3] = {!(std::fabs(double(d[0])) < 1e-6), !(std::fabs(double(d[1])) < 1e-6),
                           !(std::fabs(double(d[2])) < 1e-6)};
    const __m128 wA = _mm_setr_ps(lo[0], hi[0], lo[1], hi[1]);
    const __m128 wB = _mm_setr_ps(lo[2], hi[2], 0.0f, 0.0f);
    const __m128 tauA = _mm_div_ps(_mm_sub_ps(wA, _mm_setr_ps(P[0], P[0], P[1], P[1])), _mm_setr_ps(d[0], d[0], d[1], d[1]));
    const __m128 tauB = _mm_div_ps(_mm_sub_ps(wB, _mm_setr_ps(P[2], P[2], 0.0f, 0.0f)), _mm_setr_ps(d[2], d[2], 1.0f, 1.0f));
    // H = P + tau d along each axis (a face's own coordinate is the face's, set when a point
    // is taken), and whether it lies within the widened bounds (bounds included; NaN is
    // outside) along each axis but the face's own.
    alignas(16) float H[3][8];
    const __m128 ownA[3] = {_mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0)), _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1)),
                            _mm_setzero_ps()};
    const __m128 ownB[3] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0))};
    __m128 okA = _mm_castsi128_ps(_mm_setr_epi32(along[0] ? -1 : 0, along[0] ? -1 : 0, along[1] ? -1 : 0, along[1] ? -1 : 0));
    __m128 okB = _mm_castsi128_ps(_mm_setr_epi32(along[2] ? -1 : 0, along[2] ? -1 : 0, 0, 0));
    for (int j = 0; j < 3; ++j) {
        const __m128 Pj = _mm_set1_ps(P[j]), dj = _mm_set1_ps(d[j]);
        const __m128 a = _mm_add_ps(Pj, _mm_mul_ps(tauA, dj)), b = _mm_add_ps(Pj, _mm_mul_ps(tauB, dj));
        _mm_store_ps(H[j], a);
        _mm_store_ps(H[j] + 4, b);
        const __m128 l = _mm_set1_ps(lo[j] - slack[j]), h = _mm_set1_ps(hi[j] + slack[j]);
        okA = _mm_and_ps(okA, _mm_or_ps(ownA[j], _mm_and_ps(_mm_cmpge_ps(a, l), _mm_cmple_ps(a, h))));
        okB = _mm_and_ps(okB, _mm_or_ps(ownB[j], _mm_and_ps(_mm_cmpge_ps(b, l), _mm_cmple_ps(b, h))));
    }
    const unsigned hit = static_cast<unsigned>(_mm_movemask_ps(okA)) | static_cast<unsigned>(_mm_movemask_ps(okB)) << 4;
    auto point = [&](int f, float* X) {
        for (int j = 0; j < 3; ++j)
            X[j] = H[j][f];
        X[f / 2] = f % 2 == 0 ? lo[f / 2] : hi[f / 2];
    };
    // IntersectLineBox's choice: the first face hit, then the hit farthest from it (the
    // first such face on a tie).
    if (hit == 0)
        return false;
    point(__builtin_ctz(hit), first);
    bool haveSecond = false;
    float farthest = 0.0f;
    for (unsigned rest = hit & (hit - 1); rest; rest &= rest - 1) {
        const int f = __builtin_ctz(rest);
        float Hf[3];
        point(f, Hf);
        const float s = math.SquaredDistance(Hf, first);
        if (!haveSecond || s > farthest) {
            farthest = s;
            haveSecond = true;
            std::copy(Hf, Hf + 3, second);
        }
    }
    return haveSecond;
#else
    int faceIn, faceOut;
    return math.IntersectLineBox(P, d, box[0], box[1], box[2], box[3], box[4], box[5], first, second, &faceIn,
                                 &faceOut);
#endif
}

} // namespace QnlLineBoxFaces
