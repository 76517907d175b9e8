#pragma once
// Points of a sphere about the origin (Fibonacci spiral) with outward unit normals and weight
// 100, for the meshing and hole-filling tests; the predicate picks the points kept.

#include <cmath>

#include "objects/CObjPtCloud.h"

namespace fixtures {

template <class Keep>
void MakeSphereCloud(CObjPtCloud& cloud, float radius, int count, Keep keep)
{
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i) {
        const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float r = std::sqrt(1.0f - z * z), a = golden * static_cast<float>(i);
        CQNLPt p;
        p.nx = r * std::cos(a), p.ny = r * std::sin(a), p.nz = z;
        p.x = radius * p.nx, p.y = radius * p.ny, p.z = radius * p.nz;
        p.state = 100;
        if (keep(p))
            cloud.AddPoint(p);
    }
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
}

inline void MakeSphereCloud(CObjPtCloud& cloud, float radius, int count)
{
    MakeSphereCloud(cloud, radius, count, [](const CQNLPt&) { return true; });
}

} // namespace fixtures
