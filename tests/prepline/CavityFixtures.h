#pragma once
// A synthetic inlay cavity opening towards +z: a height field on a square of side 10 mm with a
// flat floor of side 2 x kFloorHalf at depth kFloorDepth, walls sloping up over 0.5 mm and a
// flat rim at height 0 around them.

#include <algorithm>
#include <cmath>
#include <random>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace cavity_fixtures {

constexpr float kFloorHalf = 2.0f;
constexpr float kFloorDepth = -2.0f;

inline float CavityHeight(float x, float y, float depth)
{
    const float d = std::max(std::fabs(x), std::fabs(y)) - kFloorHalf; // > 0 beyond the floor
    if (d <= 0.0f)
        return depth;
    return d >= 0.5f ? 0.0f : depth * (1.0f - d / 0.5f);
}

// The cavity as a grid mesh of the spacing (depth 0 gives a flat sheet), normals up.
inline void MakeCavityMesh(CObjTriMesh& mesh, float spacing = 0.1f, float depth = kFloorDepth)
{
    const int n = static_cast<int>(std::lround(10.0f / spacing));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            CQNLPt p;
            p.x = -5.0f + i * spacing + 0.013f; // off the symmetry lines of the probes
            p.y = -5.0f + j * spacing + 0.007f;
            p.z = CavityHeight(p.x, p.y, depth);
            mesh.AddPoint(p);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + n + 1;
            CQNLMeshTri t, u;
            t.v[0] = a;
            t.v[1] = b;
            t.v[2] = b + 1;
            u.v[0] = a;
            u.v[1] = b + 1;
            u.v[2] = a + 1;
            mesh.AddTriangle(t);
            mesh.AddTriangle(u);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// The cavity's grid points as a cloud, moved sideways by up to a fifth of the spacing (a scan
// is never a regular grid), heights on the cavity.
inline void MakeCavityCloud(CObjPtCloud& cloud, float spacing = 0.1f, float depth = kFloorDepth)
{
    CObjTriMesh mesh;
    MakeCavityMesh(mesh, spacing, depth);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-0.2f * spacing, 0.2f * spacing);
    for (CQNLPt p : mesh.m_Points) {
        p.x += jitter(random);
        p.y += jitter(random);
        p.z = CavityHeight(p.x, p.y, depth);
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
}

} // namespace cavity_fixtures
