#pragma once
// Meshes and rings of the shape build tests: a flat sheet, a roof with a sharp ridge, points
// with an upward normal, rings from point lists and circles.
#include <cmath>
#include <vector>

#include "coping/CVorlo_Shaping.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace ringfixtures {

using CRing = CVorlo_Shaping::CRing;

// Edge topology and search grid, as the ring operations need them.
inline void PrepareMesh(CObjTriMesh& mesh)
{
    mesh.BuildEdges();
    mesh.BuildMeshGrid(0.5f * mesh.GetAverageEdgeLength());
}

// A 10 x 10 mm sheet at z = 0 around the origin, ready for the ring operations.
inline void MakeFlatMesh(CObjTriMesh& mesh)
{
    MakeSheet(mesh, 10, 10, 1.0f, 0.0f, -5.0f, -5.0f);
    PrepareMesh(mesh);
}

// A roof: two planes at 45 degrees falling away from the ridge x = 0 (z = -|x|), 8 x 8 mm,
// squares of the spacing (8 / spacing a whole number) split into two triangles each.
inline void MakeRoof(CObjTriMesh& roof, float spacing = 1.0f)
{
    roof.Clear();
    const int cells = static_cast<int>(std::lround(8.0f / spacing));
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = -4.0f + spacing * static_cast<float>(i);
            AddTestPoint(roof, x, -4.0f + spacing * static_cast<float>(j), -std::fabs(x));
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i;
            AddTestTriangle(roof, a, a + 1, a + cells + 2);
            AddTestTriangle(roof, a, a + cells + 2, a + cells + 1);
        }
    roof.CalcBoundingBox();
    roof.CalcNormals();
    PrepareMesh(roof);
}

inline CQNLPt At(float x, float y, float z = 0.0f)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.nz = 1.0f;
    return p;
}

inline float Dist(const CQNLPt& a, const float* b)
{
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}

inline CRing RingOf(const std::vector<CQNLPt>& points, CObjTriMesh* mesh = nullptr)
{
    CRing ring(static_cast<int>(points.size()), mesh);
    ring.m_Points.m_Points = points;
    return ring;
}

inline std::vector<CQNLPt> Circle(int n, float r)
{
    std::vector<CQNLPt> points;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        points.push_back(At(r * std::cos(a), r * std::sin(a)));
    }
    return points;
}

} // namespace ringfixtures
