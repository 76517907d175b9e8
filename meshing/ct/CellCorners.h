#pragma once
// The corners of a marching-cubes cell of the CT block meshing (CMCGrid's numbering) and the
// corner values handed to the triangulation: the grey value's distance from the level as a
// fraction of full scale, kept at least kCornerEpsilon off 0 so that no vertex falls onto a
// corner.

#include <cmath>

constexpr float kCornerEpsilon = 0.003f;
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

inline float CellCornerValue(float value)
{
    return std::fabs(value) <= kCornerEpsilon ? (value > 0 ? kCornerEpsilon : -kCornerEpsilon) : value;
}
