#pragma once
// Small surfaces for the area elements: a gently curved palate-like dome and circular borders
// drawn on it, and a library archive of texture tiles in a program folder of the test's own.

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "casting/archive/CCastIO.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLZipArchive.h"
#include "tests/support/TriMeshFixtures.h"

inline float DomeZ(float x, float y) { return 0.02f * (x * x + y * y); }

// A 20 mm palate-like sheet: z = DomeZ over [-10, 10]^2, 0.5 mm squares.
inline void MakeDome(CObjTriMesh& mesh)
{
    MakeSheet(mesh, 40, 40, 0.5f, 0.0f, -10, -10);
    for (CQNLPt& p : mesh.m_Points)
        p.z = DomeZ(p.x, p.y);
    mesh.CalcBoundingBox();
    mesh.BuildEdges();
    mesh.CalcNormals();
}

// A circle of the radius about (cx, cy) on the dome, 90 points, counter-clockwise or not.
inline void MakeDomeBorder(CObjPtCloud& border, float radius, bool counterClockwise, float cx = 0.0f,
                           float cy = 0.0f)
{
    for (int i = 0; i < 90; ++i) {
        const float phi = (counterClockwise ? 1 : -1) * 2.0f * std::numbers::pi_v<float> * i / 90;
        CQNLPt p;
        p.x = cx + radius * std::cos(phi);
        p.y = cy + radius * std::sin(phi);
        p.z = DomeZ(p.x, p.y);
        p.nz = 1;
        border.AddPoint(p);
    }
    border.CalcBoundingBox();
}

// The surface area of a mesh (mm^2).
inline double MeshArea(const CObjTriMesh& m)
{
    double a = 0;
    for (const CQNLMeshTri& t : m.m_Triangles) {
        const CQNLPt &p = m.m_Points[t.v[0]], &q = m.m_Points[t.v[1]], &r = m.m_Points[t.v[2]];
        const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
        const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
        a += 0.5 * std::sqrt(std::pow(uy * vz - uz * vy, 2) + std::pow(uz * vx - ux * vz, 2) +
                             std::pow(ux * vy - uy * vx, 2));
    }
    return a;
}

// The ".ois" bytes of a mesh: vertex and triangle counts, the vertices, the triangles.
inline std::vector<unsigned char> OisBytes(const CObjTriMesh& mesh)
{
    std::vector<unsigned char> b;
    auto put = [&b](const void* v) {
        const auto* c = static_cast<const unsigned char*>(v);
        b.insert(b.end(), c, c + 4);
    };
    const int32_t counts[2] = {static_cast<int32_t>(mesh.m_Points.size()), static_cast<int32_t>(mesh.m_Triangles.size())};
    put(&counts[0]);
    put(&counts[1]);
    for (const CQNLPt& p : mesh.m_Points)
        for (const float c : {p.x, p.y, p.z})
            put(&c);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (const int v : t.v) {
            const int32_t i = v;
            put(&i);
        }
    return b;
}

// A relief tile over [0, 2] x [0, 2]: z = 0.05 (1 + sin(pi x)) (0 .. 0.1 mm).
inline void MakeReliefTile(CObjTriMesh& tile)
{
    MakeSheet(tile, 20, 20, 0.1f, 0.0f, 0.0f, 0.0f);
    for (CQNLPt& p : tile.m_Points)
        p.z = 0.05f * (1.0f + std::sin(std::numbers::pi_v<float> * p.x));
    tile.CalcBoundingBox();
}

// Writes "SurfData.bin" with the named meshes into the folder (with the default password).
inline bool WriteLibraryArchive(const std::filesystem::path& folder,
                                const std::vector<std::pair<std::string, const CObjTriMesh*>>& parts)
{
    CQNLZipWriter zip;
    if (!zip.Create((folder / "SurfData.bin").string(), CCastIO::kDefaultLibraryPassword))
        return false;
    for (const auto& [name, mesh] : parts) {
        const std::vector<unsigned char> bytes = OisBytes(*mesh);
        if (!zip.AddEntry(name, bytes.data(), bytes.size()))
            return false;
    }
    return zip.Close();
}

// The x-y points laid onto the surface: each on the first triangle met by a vertical ray from
// far below (or above), with that triangle's normal; a control point every 20 points. Points
// whose ray misses are left out.
inline CObjPtCloud LaidOn(CObjTriMesh& surface, const std::vector<std::array<float, 2>>& xy, bool fromBelow)
{
    surface.CalcBoundingBox();
    surface.UpdateMeshGrid(3 * surface.GetAverageEdgeLength());
    const float dir[3] = {0, 0, fromBelow ? 1.0f : -1.0f};
    CObjPtCloud line;
    for (size_t i = 0; i < xy.size(); ++i) {
        const float from[3] = {xy[i][0], xy[i][1], fromBelow ? -100.0f : 100.0f};
        int triangle = -1;
        float hit[3];
        surface.GetMeshGrid()->FirstHitOnRay(from, dir, triangle, hit);
        if (triangle < 0)
            continue;
        const CQNLMeshTri& t = surface.m_Triangles[static_cast<size_t>(triangle)];
        CQNLPt p;
        p.x = hit[0], p.y = hit[1], p.z = hit[2];
        p.nx = t.nx, p.ny = t.ny, p.nz = t.nz;
        p.state = i % 20 == 0 ? 0 : -1;
        line.AddPoint(p);
    }
    line.CalcBoundingBox();
    return line;
}
// Paths in x-y, a point every 0.25 mm: a rectangle and a circle (closed, the first point not
// repeated) and a segment (both ends; its own step when given).
inline std::vector<std::array<float, 2>> RectanglePath(float x0, float y0, float x1, float y1)
{
    std::vector<std::array<float, 2>> xy;
    const std::array<float, 2> corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int k = 0; k < 4; ++k) {
        const auto& a = corners[k];
        const auto& b = corners[k + 1];
        const int n = static_cast<int>(std::hypot(b[0] - a[0], b[1] - a[1]) / 0.25f);
        for (int i = 0; i < n; ++i)
            xy.push_back({a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n});
    }
    return xy;
}
inline std::vector<std::array<float, 2>> CirclePath(float cx, float cy, float r)
{
    std::vector<std::array<float, 2>> xy;
    const int n = static_cast<int>(2 * std::numbers::pi * r / 0.25);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        xy.push_back({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
    }
    return xy;
}
inline std::vector<std::array<float, 2>> SegmentPath(float x0, float y0, float x1, float y1, float step = 0.25f)
{
    std::vector<std::array<float, 2>> xy;
    const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / step);
    for (int i = 0; i <= n; ++i)
        xy.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
    return xy;
}
