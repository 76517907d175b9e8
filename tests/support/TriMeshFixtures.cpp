/*
 * Fills a CObjTriMesh with simple shapes for tests and keeps one document and application for the
 * whole process. The builders clear the mesh, add the points before the triangles that index them,
 * and finish with the bounding box and normals. MakeBox is the exception in that it stretches the
 * result of MakeCube. Corner order decides which way a triangle faces, so the index tables and
 * loops must keep their winding.
 */
#include "tests/support/TriMeshFixtures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "platform/CQNLAppContext.h"

namespace {

// The context holds the addresses of doc and app, so it is declared after them and installed only
// once all three exist.
struct TestAppContext {
    CQNLDoc doc;
    CQNLApp app;
    CQNLFixedAppContext context{&doc, nullptr, &app};
    TestAppContext() { SetQnlAppContext(&context); }
};

// The instance is created on the first call and never deleted, so references handed out stay valid
// until the process ends.
TestAppContext& Context()
{
    // Other fixtures of the same process install contexts of their own: the mesh tests' document
    // and program come back whenever a test asks for them.
    static TestAppContext* instance = new TestAppContext;
    SetQnlAppContext(&instance->context);
    return *instance;
}

} // namespace

CQNLDoc& MeshTestDocument()
{
    return Context().doc;
}

CQNLApp& MeshTestApp()
{
    return Context().app;
}

int AddTestPoint(CObjTriMesh& mesh, float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    mesh.AddPoint(p);
    // Index of the point just appended, ready to be used as a triangle corner.
    return mesh.GetNumPoints() - 1;
}

void AddTestTriangle(CObjTriMesh& mesh, int a, int b, int c, int flag)
{
    CQNLMeshTri t;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.flag = flag;
    mesh.AddTriangle(t);
    // The triangle must be stored first: its normal is computed by index and written into the
    // stored copy, starting at nx.
    mesh.CalcTriangleNormal(mesh.GetNumTriangles() - 1, &mesh.m_Triangles.back().nx);
}

void MakeCube(CObjTriMesh& mesh, float s)
{
    mesh.Clear();
    // The bits of i choose the corner: 1 for x, 2 for y, 4 for z, so point 5 is (s, 0, s).
    for (int i = 0; i < 8; ++i)
        AddTestPoint(mesh, (i & 1) ? s : 0, (i & 2) ? s : 0, (i & 4) ? s : 0);
    // Two triangles per face, counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        // Both halves share the diagonal f[0] to f[2] and keep the face's winding.
        AddTestTriangle(mesh, f[0], f[1], f[2]);
        AddTestTriangle(mesh, f[0], f[2], f[3]);
    }
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}

void MakeIcosphere(CObjTriMesh& mesh, int subdivisions, float radius, std::array<float, 3> centre)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<std::array<double, 3>> v = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                                            {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                                            {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7}, {9, 8, 1}};
    auto unit = [](std::array<double, 3> a) {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return std::array<double, 3>{a[0] / l, a[1] / l, a[2] / l};
    };
    for (auto& p : v)
        p = unit(p);
    for (int s = 0; s < subdivisions; ++s) {
        // Midpoints of this round by edge, smaller index first, so two triangles sharing an edge
        // get the same new point and the surface stays closed. One round turns 12 points and 30
        // edges into 42 points.
        std::map<std::pair<int, int>, int> mid;
        auto middle = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            // The midpoint of a chord lies inside the sphere, so it is pushed out to unit length.
            v.push_back(unit({(v[a][0] + v[b][0]) / 2, (v[a][1] + v[b][1]) / 2, (v[a][2] + v[b][2]) / 2}));
            return mid[key] = static_cast<int>(v.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& t : f) {
            const int a = middle(t[0], t[1]), b = middle(t[1], t[2]), c = middle(t[2], t[0]);
            // Three corner triangles and the middle one, all wound like their parent.
            next.push_back({t[0], a, c});
            next.push_back({t[1], b, a});
            next.push_back({t[2], c, b});
            next.push_back({a, b, c});
        }
        f.swap(next);
    }
    mesh.Clear();
    for (const auto& p : v)
        AddTestPoint(mesh, static_cast<float>(centre[0] + radius * p[0]), static_cast<float>(centre[1] + radius * p[1]),
                     static_cast<float>(centre[2] + radius * p[2]));
    for (const auto& t : f)
        AddTestTriangle(mesh, t[0], t[1], t[2]);
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}

void MakeBox(CObjTriMesh& mesh, float x0, float y0, float z0, float x1, float y1, float z1)
{
    MakeCube(mesh, 1.0f);
    // Maps 0 to the lower bound and 1 to the upper; with x0 = 2 and x1 = 5, x becomes 2 or 5. Each
    // upper bound must exceed its lower one, or the winding turns inward.
    for (CQNLPt& p : mesh.m_Points) {
        p.x = x0 + p.x * (x1 - x0);
        p.y = y0 + p.y * (y1 - y0);
        p.z = z0 + p.z * (z1 - z0);
    }
    mesh.CalcBoundingBox();
    // The points were moved directly, after MakeCube had already computed normals for the unit
    // cube.
    mesh.DropDerivedData();
    mesh.CalcNormals();
}

void MakeSliverFan(CObjTriMesh& mesh, int n, float radius, float gap)
{
    mesh.Clear();
    AddTestPoint(mesh, 0, 0, 0);
    // Angle in radians whose arc at the radius is gap long: gap 0.01 at radius 10 gives 0.001.
    const double step = double(gap) / radius;
    for (int i = 0; i <= n; ++i)
        AddTestPoint(mesh, static_cast<float>(radius * std::cos(i * step)), static_cast<float>(radius * std::sin(i * step)),
                     0);
    // The centre is point 0 and the rim is points 1 to n + 1, so i + 1 stays in range.
    for (int i = 1; i <= n; ++i)
        AddTestTriangle(mesh, 0, i, i + 1);
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}

void MakeSheet(CObjTriMesh& mesh, int nx, int ny, float spacing, float z, float x0, float y0)
{
    mesh.Clear();
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            AddTestPoint(mesh, x0 + i * spacing, y0 + j * spacing, z);
    // Rows hold nx + 1 points: with nx = 2, id(1, 1) is 4.
    auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            AddTestTriangle(mesh, id(i, j), id(i + 1, j), id(i + 1, j + 1));
            AddTestTriangle(mesh, id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}
