#pragma once
// Meshes and rings of the shape build tests: a flat sheet, a roof with a sharp ridge, bent
// sheets (a bend, a slot), points
// with an upward normal, rings from point lists and circles.
#include <array>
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

// A sheet swept along y (-1.5 .. 1.5, rows 0.1 apart) from a profile of (x, z) points, two
// triangles between neighbouring profile points and rows; the normals point to the left of
// the profile's run (seen with +y away from the viewer), ready for the ring operations.
inline void MakeProfileSheet(CObjTriMesh& sheet, const std::vector<std::array<float, 2>>& profile)
{
    sheet.Clear();
    const int n = static_cast<int>(profile.size());
    for (int j = 0; j <= 30; ++j)
        for (const auto& [x, z] : profile)
            AddTestPoint(sheet, x, -1.5f + 0.1f * static_cast<float>(j), z);
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            AddTestTriangle(sheet, a, a + 1, a + n + 1);
            AddTestTriangle(sheet, a, a + n + 1, a + n);
        }
    sheet.CalcBoundingBox();
    sheet.CalcNormals();
    PrepareMesh(sheet);
}

// A bent sheet: a wall in the plane x = 0 from z = 3 down to the bend at z = 0, then a flange
// on z = 0 out to x = 1.2, squares of 0.1; the normals face the inside of the bend (+x on
// the wall, +z on the flange).
inline void MakeBend(CObjTriMesh& bend)
{
    std::vector<std::array<float, 2>> profile;
    for (int i = 0; i <= 30; ++i)
        profile.push_back({0.0f, 3.0f - 0.1f * static_cast<float>(i)});
    for (int i = 1; i <= 12; ++i)
        profile.push_back({0.1f * static_cast<float>(i), 0.0f});
    MakeProfileSheet(bend, profile);
}

// A flat sheet on z = 0 from x = -1.5 to 1.5 with a slot 0.2 wide and 0.5 deep along y at
// x = 0, profile points 0.1 apart; normals +z on the flat.
inline void MakeSlot(CObjTriMesh& slot)
{
    std::vector<std::array<float, 2>> profile;
    for (int i = 0; i <= 14; ++i)
        profile.push_back({-1.5f + 0.1f * static_cast<float>(i), 0.0f});
    for (int i = 1; i <= 5; ++i)
        profile.push_back({-0.1f, -0.1f * static_cast<float>(i)});
    profile.push_back({0.0f, -0.5f});
    for (int i = 0; i <= 5; ++i)
        profile.push_back({0.1f, -0.5f + 0.1f * static_cast<float>(i)});
    for (int i = 1; i <= 14; ++i)
        profile.push_back({0.1f + 0.1f * static_cast<float>(i), 0.0f});
    MakeProfileSheet(slot, profile);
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
