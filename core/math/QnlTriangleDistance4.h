#pragma once
// Squared distances of one point from four (or eight) triangles at once, each bit for bit what
// CQNLMathCore::PointTriangleDistanceSq gives for it (distance, s, t and position code): the
// same operations in the same order on each lane, the region chosen by the same comparisons
// (so NaN takes the same branch), and the scalar routine itself for a lane whose triangle is
// collapsed or whose result is not finite.
//
// Corners side by side: row 3 x corner + axis (A.x, A.y, A.z, B.x, ..., C.z) holds the four
// triangles' values in lanes 0..3 (0..7). Lanes not wanted should repeat a wanted triangle.

#if defined(__SSE2__)
#include <immintrin.h>
#endif

class CQNLMathCore;

namespace QnlTriangleDistance4 {

template <int W>
struct alignas(4 * W) CCornersOf {
    static constexpr int kLanes = W;
    float v[9][W];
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
using CCorners = CCornersOf<4>;
using CCorners8 = CCornersOf<8>;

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
    // The point A + s (B - A) + t (C - A), each coordinate formed as CObjTriMesh::PointAt forms it.
    void PointAt(float s, float t, float* out) const
    {
        for (int a = 0; a < 3; ++a)
            out[a] = corner[0][a] + s * (corner[1][a] - corner[0][a]) + t * (corner[2][a] - corner[0][a]);
    }
};

// Lanes h .. h + 3 of Gather: the four records' corners put side by side by an SSE transpose
// (the values copied as they are).
template <int W>
inline void GatherFour(const CTriangle* const tri[W], int h, CCornersOf<W>& corners)
{
#if defined(__SSE2__)
    for (int c = 0; c < 3; ++c) {
        __m128 r0 = _mm_load_ps(tri[h]->corner[c]), r1 = _mm_load_ps(tri[h + 1]->corner[c]);
        __m128 r2 = _mm_load_ps(tri[h + 2]->corner[c]), r3 = _mm_load_ps(tri[h + 3]->corner[c]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(corners.v[3 * c] + h, r0);
        _mm_store_ps(corners.v[3 * c + 1] + h, r1);
        _mm_store_ps(corners.v[3 * c + 2] + h, r2);
    }
#else
    for (int k = h; k < h + 4; ++k)
        corners.Set(k, tri[k]->corner[0], tri[k]->corner[1], tri[k]->corner[2]);
#endif
}

// Eight at once; where the processor has AVX2 (chosen at run time) each row is written in one
// store, so that the eight-lane routine's row loads that follow are forwarded from the stores
// (two half-row stores cannot forward to one load).
void GatherEight(const CTriangle* const tri[8], CCornersOf<8>& corners);

// Puts *tri[k] into lane k of corners (the values copied as they are).
template <int W>
inline void Gather(const CTriangle* const tri[W], CCornersOf<W>& corners)
{
    if constexpr (W == 8) {
        GatherEight(tri, corners);
    } else {
        for (int h = 0; h < W; h += 4)
            GatherFour(tri, h, corners);
    }
}

template <int W>
struct alignas(4 * W) CResultOf {
    float dSq[W];
    float s[W], t[W];
    int code[W];
};
using CResult = CResultOf<4>;
using CResult8 = CResultOf<8>;

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out);
// Eight at once: one pass of eight lanes where the processor has AVX2 (chosen at run time),
// else two of four; the same values either way.
void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners8& corners, CResult8& out);

} // namespace QnlTriangleDistance4
