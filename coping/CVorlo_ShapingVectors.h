#pragma once
// Unit vectors of the shape build, which skips a step wherever a direction has no length, and
// the index along its closed rings.
#include <cmath>

#include "geometry/QnlVec3.h"

namespace vorlo {

// Unit vector from a to b; false (out then undefined) for coinciding points.
inline bool UnitFromTo(const float* a, const float* b, float* out)
{
    Vec3Sub(b, a, out);
    const float len = std::sqrt(Vec3Dot(out, out));
    if (len == 0.0f)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] /= len;
    return true;
}

// The index i of a closed ring of n points, wrapped into 0 .. n - 1 (i may be negative).
inline int Wrap(int i, int n)
{
    return ((i % n) + n) % n;
}

} // namespace vorlo
