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

// Appends one ring of the grid: M points on the circle of the radius at height z.
inline void AddRing(CObjPtCloud& grid, int meridians, float radius, float z)
{
    for (int m = 0; m < meridians; ++m) {
        const float a = 6.2831853f * static_cast<float>(m) / static_cast<float>(meridians);
        CQNLPt p;
        p.x = radius * std::cos(a);
        p.y = radius * std::sin(a);
        p.z = z;
        grid.AddPoint(p);
    }
}

// Gives the grid its size word and meshes it as a stump into mesh, normals computed.
inline void MeshAsStump(CObjPtCloud& grid, int meridians, int rings, CObjTriMesh& mesh)
{
    CObjPtCloud border;
    vorlo::SetGridSize(&grid, meridians, rings);
    grid.CalcBoundingBox();
    CVorlo_Tools tools;
    mesh.Clear();
    tools.MeshStump(&grid, &mesh, &border);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

inline void MakeDomeShape(CObjTriMesh& mesh, int rings, int meridians, float radius)
{
    CObjPtCloud grid;
    for (int r = 0; r < rings; ++r) {
        const float theta = 1.5707963f * static_cast<float>(r) / static_cast<float>(rings - 1);
        AddRing(grid, meridians, radius * std::sin(theta), radius * std::cos(theta));
    }
    MeshAsStump(grid, meridians, rings, mesh);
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

// A tooth-like open shape: a spherical cap of capRings rings (radius r, pole at height h + r)
// on a vertical cylinder wall of wallRings rings down to the margin at height 0.
inline void MakeCrownShape(CObjTriMesh& mesh, int meridians, int capRings, int wallRings, float r, float h)
{
    CObjPtCloud grid;
    const int rings = 1 + capRings + wallRings;
    for (int ring = 0; ring < rings; ++ring) {
        float radius, z;
        if (ring <= capRings) {
            const float theta = 1.5707963f * static_cast<float>(ring) / static_cast<float>(capRings);
            radius = r * std::sin(theta);
            z = h + r * std::cos(theta);
        } else {
            radius = r;
            z = h * (1.0f - static_cast<float>(ring - capRings) / static_cast<float>(wallRings));
        }
        AddRing(grid, meridians, radius, z);
    }
    MeshAsStump(grid, meridians, rings, mesh);
}

} // namespace tablefixtures
