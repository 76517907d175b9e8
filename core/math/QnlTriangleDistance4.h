#pragma once
// Squared distances of one point from four triangles at once, each bit for bit what
// CQNLMathCore::PointTriangleDistanceSq gives for it (distance, s, t and position code): the
// same operations in the same order on each lane, the region chosen by the same comparisons
// (so NaN takes the same branch), and the scalar routine itself for a lane whose triangle is
// collapsed or whose result is not finite.
//
// Corners side by side: row 3 x corner + axis (A.x, A.y, A.z, B.x, ..., C.z) holds the four
// triangles' values in lanes 0..3. Lanes not wanted should repeat a wanted triangle.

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

struct alignas(16) CResult {
    float dSq[4];
    float s[4], t[4];
    int code[4];
};

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out);

} // namespace QnlTriangleDistance4
