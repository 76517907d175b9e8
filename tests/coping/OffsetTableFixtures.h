#pragma once
// A dome-shaped coping shape mesh for the offset table tests: an open shape grid of R rings by
// M meridians on the upper half of a sphere around the origin (ring 0 the pole, the last ring
// the equator as margin), meshed as a stump, outward normals.
#include <cmath>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace tablefixtures {

inline void MakeDomeShape(CObjTriMesh& mesh, int rings, int meridians, float radius)
{
    CObjPtCloud grid, border;
    for (int r = 0; r < rings; ++r) {
        const float theta = 1.5707963f * static_cast<float>(r) / static_cast<float>(rings - 1);
        for (int m = 0; m < meridians; ++m) {
            const float a = 6.2831853f * static_cast<float>(m) / static_cast<float>(meridians);
            CQNLPt p;
            p.x = radius * std::sin(theta) * std::cos(a);
            p.y = radius * std::sin(theta) * std::sin(a);
            p.z = radius * std::cos(theta);
            grid.AddPoint(p);
        }
    }
    vorlo::SetGridSize(&grid, meridians, rings);
    grid.CalcBoundingBox();
    CVorlo_Tools tools;
    mesh.Clear();
    tools.MeshStump(&grid, &mesh, &border);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// A transition curve point at (meridian u, ring v); exact when both are whole numbers.
inline CQNLPt CurvePoint(float u, float v)
{
    CQNLPt p;
    p.nx = u;
    p.ny = v;
    p.nz = (u == std::floor(u) && v == std::floor(v)) ? 1.0f : -1.0f;
    return p;
}

} // namespace tablefixtures
