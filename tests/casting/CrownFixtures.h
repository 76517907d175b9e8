#pragma once
// Fixtures of the crown tests: a prepared stump built in code (a cylinder wall with a round cap,
// open at its margin), circles, a labelled library tooth written into a test "SurfData.bin",
// and a primary crown cut from a real scan by its tooth label.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLZipArchive.h"
#include "tests/casting/CastingMeshes.h"

// The surface of revolution of a profile of (r, z) points about the z axis, `around` vertices a
// profile point, closed by a pole vertex at (0, 0, poleZ) after the last profile point: two
// triangles between neighbouring profile points, oriented outwards for a profile that runs up
// the wall and in towards the pole. Vertex j of profile point k is k x around + j. Normals and
// box are left to the caller.
inline void RevolveProfile(CObjTriMesh& mesh, const std::vector<std::array<float, 2>>& profile, int around, float poleZ)
{
    for (const auto& [r, z] : profile)
        for (int j = 0; j < around; ++j) {
            const double a = 2.0 * std::numbers::pi * j / around;
            AddTestPoint(mesh, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), z);
        }
    const int pole = AddTestPoint(mesh, 0.0f, 0.0f, poleZ);
    const int rings = static_cast<int>(profile.size());
    for (int k = 0; k + 1 < rings; ++k)
        for (int j = 0; j < around; ++j) {
            const int a = k * around + j, b = k * around + (j + 1) % around;
            const int c = (k + 1) * around + (j + 1) % around, d = (k + 1) * around + j;
            AddTestTriangle(mesh, a, b, c);
            AddTestTriangle(mesh, a, c, d);
        }
    for (int j = 0; j < around; ++j)
        AddTestTriangle(mesh, (rings - 1) * around + j, (rings - 1) * around + (j + 1) % around, pole);
}

// A stump of the radius: wall from z0 up to z0 + height, a quarter-round cap above, about
// `spacing` between rings and around them; open at z0 (its border, the margin), outward normals.
inline void MakeStump(CObjTriMesh& mesh, float radius = 3.0f, float height = 4.0f, float z0 = 0.0f,
                      float spacing = 0.2f)
{
    mesh.Clear();
    const int around = std::max(12, static_cast<int>(std::lround(2.0 * std::numbers::pi * radius / spacing)));
    std::vector<std::array<float, 2>> profile; // (r, z)
    const int wallRings = std::max(1, static_cast<int>(std::lround(height / spacing)));
    for (int k = 0; k <= wallRings; ++k)
        profile.push_back({radius, z0 + height * static_cast<float>(k) / static_cast<float>(wallRings)});
    const int capRings = std::max(2, static_cast<int>(std::lround(std::numbers::pi / 2 * radius / spacing)));
    for (int k = 1; k < capRings; ++k) {
        const double phi = std::numbers::pi / 2 * k / capRings;
        profile.push_back({static_cast<float>(radius * std::cos(phi)), static_cast<float>(z0 + height + radius * std::sin(phi))});
    }
    RevolveProfile(mesh, profile, around, z0 + height + radius);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// A horizontal circle of n points about (cx, cy) at height z, counter-clockwise seen from +Z
// unless clockwise is set.
inline void MakeCircle(CObjPtCloud& line, float r, float z, int n, bool clockwise = false, float cx = 0.0f,
                       float cy = 0.0f)
{
    line.Clear();
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -2.0 : 2.0) * std::numbers::pi * i / n;
        CQNLPt p;
        p.x = cx + static_cast<float>(r * std::cos(a));
        p.y = cy + static_cast<float>(r * std::sin(a));
        p.z = z;
        line.AddPoint(p);
    }
    line.CalcBoundingBox();
}

// The labels of a library tooth: cusp bits 0x20 ... 0x400, face bits 0x800 (lingual), 0x1000
// (mesial), 0x2000 (distal), 0x4000 (labial), 0x8000 (occlusal), and the part code (face bit
// shifted right by 10) beside a face bit.
inline int ToothLabel(float x, float y, float nz)
{
    if (nz > 0.6f) {
        const int quadrant = (x > 0 ? 1 : 0) + (y > 0 ? 2 : 0);
        return 0x8000 | (0x20 << quadrant);
    }
    const int face = std::fabs(x) > std::fabs(y) ? (x > 0 ? 0x1000 : 0x2000) : (y > 0 ? 0x4000 : 0x800);
    return face | face >> 10;
}

// The first triangle of the crown all three of whose corners pass the test; -1 for none.
template <class Test>
int TriangleWhere(const CObjTriMesh& crown, Test test)
{
    for (int t = 0; t < crown.GetNumTriangles(); ++t) {
        bool all = true;
        for (int v : crown.m_Triangles[static_cast<size_t>(t)].v)
            all = all && test(crown.m_Points[static_cast<size_t>(v)]);
        if (all)
            return t;
    }
    return -1;
}

// True when both meshes hold the same vertex positions in the same order.
inline bool SamePoints(const CObjTriMesh& a, const CObjTriMesh& b)
{
    if (a.m_Points.size() != b.m_Points.size())
        return false;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        if (a.m_Points[i].x != b.m_Points[i].x || a.m_Points[i].y != b.m_Points[i].y || a.m_Points[i].z != b.m_Points[i].z)
            return false;
    return true;
}

// A library tooth: a closed ellipsoid of the semi-axes about the origin, its vertices labelled
// by ToothLabel, every triangle's flag odd (part of the tooth's surface).
inline void MakeLibraryTooth(CObjTriMesh& tooth, float a, float b, float c)
{
    MakeIcosphere(tooth, 4, 1.0f);
    for (CQNLPt& p : tooth.m_Points) {
        p.state = ToothLabel(p.x, p.y, p.z);
        p.x *= a;
        p.y *= b;
        p.z *= c;
    }
    for (CQNLMeshTri& t : tooth.m_Triangles)
        t.flag = 1;
    tooth.DropDerivedData();
    tooth.CalcNormals();
    tooth.CalcBoundingBox();
}

// The ".lit" record of a library tooth: counts, positions, states, index triples, flags.
inline std::vector<unsigned char> LitRecord(const CObjTriMesh& tooth)
{
    std::vector<unsigned char> b;
    auto put = [&b](const void* v) {
        const auto* c = static_cast<const unsigned char*>(v);
        b.insert(b.end(), c, c + 4);
    };
    const int np = tooth.GetNumPoints(), nt = tooth.GetNumTriangles();
    put(&np);
    put(&nt);
    for (const CQNLPt& p : tooth.m_Points) {
        put(&p.x);
        put(&p.y);
        put(&p.z);
    }
    for (const CQNLPt& p : tooth.m_Points)
        put(&p.state);
    for (const CQNLMeshTri& t : tooth.m_Triangles)
        for (int v : t.v)
            put(&v);
    for (const CQNLMeshTri& t : tooth.m_Triangles)
        put(&t.flag);
    return b;
}

// Writes the library archive "SurfData.bin" into the folder with the entries.
inline bool WriteLibraryArchive(const std::filesystem::path& folder, const std::string& password,
                                const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries)
{
    CQNLZipWriter zip;
    if (!zip.Create((folder / "SurfData.bin").string(), password))
        return false;
    for (const auto& [name, bytes] : entries)
        if (!zip.AddEntry(name, bytes.data(), bytes.size()))
            return false;
    return zip.Close();
}

// The largest part of the scan's triangles whose corners all have the label colour; false when
// fewer than 100 triangles have it.
inline bool ToothRegion(CObjTriMesh& model, int colour, CObjTriMesh& region)
{
    std::vector<CQNLMeshTri*> picked;
    for (CQNLMeshTri& t : model.m_Triangles)
        if (model.m_Points[static_cast<size_t>(t.v[0])].colour == colour &&
            model.m_Points[static_cast<size_t>(t.v[1])].colour == colour &&
            model.m_Points[static_cast<size_t>(t.v[2])].colour == colour)
            picked.push_back(&t);
    if (picked.size() < 100)
        return false;
    model.ExtractTriangles(picked, &region);
    CQNLMeshFunc meshFunc;
    meshFunc.RemoveSmallParts(&region, &region, -1);
    region.CalcNormals();
    region.CalcBoundingBox();
    return true;
}

// A primary crown from the lower scan: the scan turned so that the tooth of the given label
// colour looks up (+Z), and as the margin line the tooth's section with a level plane just above
// its gum line. False when the scan cannot be read or too little of the tooth stands above it.
inline bool LowerScanTooth(int colour, CObjTriMesh& model, CObjPtCloud& margin)
{
    if (!ReadDentalScan("lower_full_16k.ply", model))
        return false;
    CObjTriMesh region;
    if (!ToothRegion(model, colour, region))
        return false;
    CQNLMeshFunc meshFunc;
    // The tooth's mean normal becomes +Z, about the region's centre.
    double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
    for (int t = 0; t < region.GetNumTriangles(); ++t) {
        const CQNLMeshTri& tri = region.m_Triangles[static_cast<size_t>(t)];
        const CQNLPt &a = region.m_Points[static_cast<size_t>(tri.v[0])], &b = region.m_Points[static_cast<size_t>(tri.v[1])],
                     &d = region.m_Points[static_cast<size_t>(tri.v[2])];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
        n[0] += u[1] * v[2] - u[2] * v[1];
        n[1] += u[2] * v[0] - u[0] * v[2];
        n[2] += u[0] * v[1] - u[1] * v[0];
    }
    for (const CQNLPt& p : region.m_Points) {
        c[0] += p.x / region.GetNumPoints();
        c[1] += p.y / region.GetNumPoints();
        c[2] += p.z / region.GetNumPoints();
    }
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float from[3] = {static_cast<float>(n[0] / l), static_cast<float>(n[1] / l), static_cast<float>(n[2] / l)};
    const float to[3] = {0, 0, 1}, centre[3] = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    const float origin[3] = {0, 0, 0};
    float R[9], T[3];
    CQNLMathCore().TransformFromDirections(centre, origin, from, to, R, T, false);
    meshFunc.TransformMesh(&model, &model, R, T);
    meshFunc.TransformMesh(&region, &region, R, T);
    model.CalcNormals();
    model.CalcBoundingBox();
    region.CalcBoundingBox();
    // The margin: the tooth cut by a level plane just above its highest gum point, so that the
    // crown is cut off at a planar margin as a prepared stump is.
    CObjPtCloud gum;
    if (meshFunc.GetLongestBorder(&region, &gum) != 0)
        return false;
    float top = -1e9f, highestGum = -1e9f;
    for (const CQNLPt& p : region.m_Points)
        top = std::max(top, p.z);
    for (const CQNLPt& p : gum.m_Points)
        highestGum = std::max(highestGum, p.z);
    const float level[3] = {0, 0, highestGum + 0.2f}, up[3] = {0, 0, 1};
    if (top - level[2] < 2.0f)
        return false;
    CObjTriMesh crown;
    meshFunc.CutMeshByPlane(&region, level, up, &crown);
    margin.Clear();
    return meshFunc.GetLongestBorder(&crown, &margin) == 0 && margin.GetNumPoints() > 20;
}

// The tooth colour of the lower scan used by the tests: the tooth standing highest (3.5 mm)
// above its gum line.
constexpr int kLowerToothColour = 0xFFA500;
