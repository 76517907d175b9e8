/*
 * Brings a slice point's normal into a permitted range of directions around the one facing the
 * axis.
 */
#include "prepline/PLSliceNormals.h"

#include <algorithm>
#include <cmath>

#include "core/model/CQNLPt.h"

void PLClampSliceNormal(CQNLPt& p, float up, float down)
{
    float nx = p.nx, ny = p.ny;
    const float length = std::sqrt(nx * nx + ny * ny);
    if (length < 0.9f || length > 1.1f) {
        p.nx = -1.0f;
        p.ny = 0.0f;
        p.nz = 0.0f;
        return;
    }
    if (nx > 0.0f) {
        nx = -nx;
        ny = -ny;
    }
    // Lengths up to 1.1 are accepted, so ny can exceed 1 and needs the clamp before asin.
    const float a = std::asin(std::clamp(ny, -1.0f, 1.0f));
    if (a > up) {
        nx = -std::cos(up);
        ny = std::sin(up);
    } else if (a < -down) {
        nx = -std::cos(down);
        ny = -std::sin(down);
    }
    p.nx = nx;
    p.ny = ny;
    p.nz = 0.0f;
}
