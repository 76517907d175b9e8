#pragma once
// Squared distances of one point from four triangles at once, each bit for bit what
// CQNLMathCore::PointTriangleDistanceSq gives for it (distance, s, t and position code): the
// same operations in the same order on each lane, the region chosen by the same comparisons
// (so NaN takes the same branch), and the scalar routine itself for a lane whose triangle is
// collapsed or whose result is not finite.
//
// Corners side by side: row 3 x corner + axis (A.x, A.y, A.z, B.x, ..., C.z) holds the four
// triangles' values in lanes 0..3. Lanes not wanted should repeat a wanted triangle.

#if defined(__SSE2__)
#include <immintrin.h>
#endif

class CQNLMathCore;

namespace QnlTriangleDistance4 {

struct alignas(16) CCorners {
    float v[9][4];
    // Puts triangle ABC into lane k.
    void Set(int k, const float* A, const float* B, const float* C)
    {
        for (int a = 0; a < 3; ++a) {
            v[a][k] = A[a];
            v[3 + a][k] = B[a];
            v[6 + a][k] = C[a];
        }
    }
};

// One triangle's corners A, B, C, each padded to four floats, so that four of them are put
// side by side with a few loads and shuffles (a table of these spares the gather through the
// mesh's triangle records and points).
struct alignas(16) CTriangle {
    float corner[3][4]; // A, B, C
    void Set(const float* A, const float* B, const float* C)
    {
        const float* V[3] = {A, B, C};
        for (int c = 0; c < 3; ++c) {
            for (int a = 0; a < 3; ++a)
                corner[c][a] = V[c][a];
            corner[c][3] = 0.0f;
        }
    }
};

// Puts *tri[k] into lane k of corners (the values copied as they are).
inline void Gather(const CTriangle* const tri[4], CCorners& corners)
{
#if defined(__SSE2__)
    for (int c = 0; c < 3; ++c) {
        __m128 r0 = _mm_load_ps(tri[0]->corner[c]), r1 = _mm_load_ps(tri[1]->corner[c]);
        __m128 r2 = _mm_load_ps(tri[2]->corner[c]), r3 = _mm_load_ps(tri[3]->corner[c]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(corners.v[3 * c], r0);
        _mm_store_ps(corners.v[3 * c + 1], r1);
        _mm_store_ps(corners.v[3 * c + 2], r2);
    }
#else
    for (int k = 0; k < 4; ++k)
        corners.Set(k, tri[k]->corner[0], tri[k]->corner[1], tri[k]->corner[2]);
#endif
}

struct alignas(16) CResult {
    float dSq[4];
    float s[4], t[4];
    int code[4];
};

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out);

} // namespace QnlTriangleDistance4
