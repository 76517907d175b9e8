#pragma once
// A quick acceptance before the separating-axis test of a triangle against a cube.

#include <cmath>

namespace QnlGridOverlap {

// True when every corner of the triangle A, B, C lies well inside the cube of edge `size` at
// boxMin: its offsets from the cube's centre, computed as CQNLMathCore::TriangleBoxOverlap
// computes them, stay below 0.999 of the half size on every axis. Then each of that test's
// separating axes leaves the triangle's projection inside the cube's by a thousandth of the
// cube's, far beyond the rounding of its float operations, so the test would accept the pair:
// the grid builder takes it without running the test. Cubes too large for the test's products
// to stay finite are not taken here.
inline bool WellInsideCube(const float* boxMin, float size, const float* A, const float* B, const float* C)
{
    const float h = size * 0.5f;
    if (!(h < 1e12f))
        return false;
    const float limit = 0.999f * h;
    for (int k = 0; k < 3; ++k) {
        const float centre = boxMin[k] + h;
        if (!(std::fabs(A[k] - centre) <= limit && std::fabs(B[k] - centre) <= limit &&
              std::fabs(C[k] - centre) <= limit))
            return false;
    }
    return true;
}

} // namespace QnlGridOverlap
