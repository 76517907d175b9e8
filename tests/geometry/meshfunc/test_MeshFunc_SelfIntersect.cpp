// The mesh toolbox's self-intersection test and deviated-normal check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include <string>

#include "core/math/CQNLMathCore.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Two triangles of one mesh; the second is given by its corners.
void MakeTrianglePair(CObjTriMesh& mesh, const float (&second)[3][3])
{
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 4, 0, 0);
    AddTestPoint(mesh, 0, 4, 0);
    for (const auto& p : second)
        AddTestPoint(mesh, p[0], p[1], p[2]);
    AddTestTriangle(mesh, 0, 1, 2);
    AddTestTriangle(mesh, 3, 4, 5);
    mesh.CalcBoundingBox();
}

// Whether the segment from A to B crosses triangle (P, Q, R), by brute force.
bool SegmentCrossesTriangle(const CQNLPt& A, const CQNLPt& B, const CQNLPt& P, const CQNLPt& Q,
                            const CQNLPt& R)
{
    CQNLMathCore math;
    const float a[3] = {A.x, A.y, A.z}, b[3] = {B.x, B.y, B.z};
    const float p[3] = {P.x, P.y, P.z}, q[3] = {Q.x, Q.y, Q.z}, r[3] = {R.x, R.y, R.z};
    float hit[3];
    int code = -1;
    return math.IntersectSegmentTriangle(a, b, p, q, r, hit, &code);
}

// Number of (edge, triangle) crossings the test should report: every edge once (an inner
// edge from the triangle where it runs upwards) against every triangle not using its ends.
int BruteForceCrossings(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    int count = 0;
    const int n = mesh.GetNumTriangles();
    for (int t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const int c = mesh.m_Triangles[t].v[k], d = mesh.m_Triangles[t].v[(k + 1) % 3];
            if (d < c && mesh.GetEdges()->GetNeighbourIndex(t, k) >= 0)
                continue;
            for (const CQNLMeshTri& o : mesh.m_Triangles) {
                if (o.v[0] == c || o.v[1] == c || o.v[2] == c || o.v[0] == d || o.v[1] == d || o.v[2] == d)
                    continue;
                count += SegmentCrossesTriangle(mesh.m_Points[c], mesh.m_Points[d], mesh.m_Points[o.v[0]],
                                                mesh.m_Points[o.v[1]], mesh.m_Points[o.v[2]]);
            }
        }
    return count;
}

TEST(MeshFuncSelfIntersect, ClosedSphereHasNone)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    CQNLMeshFunc func;
    EXPECT_EQ(func.FindSelfIntersections(&sphere, nullptr), 0);
    CObjPtCloud points;
    EXPECT_EQ(func.FindSelfIntersections(&sphere, &points), 0);
    EXPECT_EQ(points.GetNumPoints(), 0);
}

TEST(MeshFuncSelfIntersect, CrossingAndTouchingTriangles)
{
    MeshTestApp();
    struct Case {
        const char* name;
        float second[3][3];
        bool crossing;
    };
    const Case cases[] = {
        // Stands upright through the first triangle's interior.
        {"crossing", {{1, 1, -1}, {1.5f, 1, 1}, {1, 1.5f, 1}}, true},
        // Above the first triangle, nowhere touching it.
        {"apart above", {{1, 1, 0.5f}, {2, 1, 1}, {1, 2, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh mesh;
        MakeTrianglePair(mesh, c.second);
        CQNLMeshFunc func;
        EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), c.crossing ? 1 : 0);
        CObjPtCloud points;
        const int n = func.FindSelfIntersections(&mesh, &points);
        EXPECT_EQ(n, points.GetNumPoints());
        if (!c.crossing) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_GE(n, 1);
        // Every point lies on the edge its state names and in the plane z = 0 or on the
        // second triangle's plane, i.e. it is the piercing point of that edge.
        for (const CQNLPt& p : points.m_Points) {
            ASSERT_GE(p.state, 0);
            ASSERT_LT(p.state, 6);
            const CQNLMeshTri& t = mesh.m_Triangles[p.state / 3];
            const CQNLPt& a = mesh.m_Points[t.v[p.state % 3]];
            const CQNLPt& b = mesh.m_Points[t.v[(p.state % 3 + 1) % 3]];
            const float ab = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            const float ap = std::hypot(p.x - a.x, p.y - a.y, p.z - a.z);
            const float pb = std::hypot(b.x - p.x, b.y - p.y, b.z - p.z);
            EXPECT_NEAR(ap + pb, ab, 1e-4f);
            EXPECT_EQ(p.nx, 0.0f);
            EXPECT_EQ(p.colour, 0xC0C0C0);
        }
    }
}

TEST(MeshFuncSelfIntersect, SharedVertexIsNoIntersection)
{
    MeshTestApp();
    // Two triangles fanning out from one shared vertex in different planes.
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 4, 0, 0);
    AddTestPoint(mesh, 0, 4, 0);
    AddTestPoint(mesh, 0, 0, 4);
    AddTestPoint(mesh, -4, 1, 1);
    AddTestTriangle(mesh, 0, 1, 2);
    AddTestTriangle(mesh, 0, 3, 4);
    mesh.CalcBoundingBox();
    CQNLMeshFunc func;
    CObjPtCloud points;
    EXPECT_EQ(func.FindSelfIntersections(&mesh, &points), 0);
    EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), 0);
}

// Two overlapping spheres (parallel path, several work blocks): every crossing found, in
// triangle order, the same on a second run.
TEST(MeshFuncSelfIntersect, OverlappingSpheresMatchBruteForce)
{
    MeshTestApp();
    CObjTriMesh mesh, other;
    MakeIcosphere(mesh, 3, 5.0f);
    MakeIcosphere(other, 3, 4.0f, {3.1f, 0.7f, 0.3f});
    mesh.Append(&other);
    mesh.CalcBoundingBox();
    CQNLMeshFunc func;
    CObjPtCloud points, again;
    const int n = func.FindSelfIntersections(&mesh, &points);
    EXPECT_EQ(n, BruteForceCrossings(mesh));
    EXPECT_GT(n, 20);
    for (int i = 1; i < n; ++i)
        ASSERT_LE(points.m_Points[i - 1].state, points.m_Points[i].state) << i;
    EXPECT_EQ(func.FindSelfIntersections(&mesh, &again), n);
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(points.m_Points[i].x == again.m_Points[i].x && points.m_Points[i].state == again.m_Points[i].state);
    EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), 1);
}

// A mesh keeps the search grid of its first test; its points then moved through the vector (as
// the mends of a coping move them) put triangles where the kept grid does not list them: the
// test finds their crossings, as on the mesh checked afresh.
TEST(MeshFuncSelfIntersect, CrossingsOfPointsMovedSinceTheLastTestAreFound)
{
    MeshTestApp();
    CQNLMeshFunc func;
    {
        SCOPED_TRACE("a triangle lowered onto an upright one");
        CObjTriMesh mesh;
        MakeTrianglePair(mesh, {{1, 1, -1}, {1.5f, 1, 1}, {1, 1.5f, 1}});
        for (int i = 0; i < 3; ++i)
            mesh.m_Points[i].z = 10.0f;
        ASSERT_EQ(func.FindSelfIntersections(&mesh, nullptr), 0);
        ASSERT_NE(mesh.GetMeshGrid(), nullptr) << "the grid is kept";
        for (int i = 0; i < 3; ++i)
            mesh.m_Points[i].z = 0.0f;
        EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), 1);
        CObjPtCloud points;
        EXPECT_EQ(func.FindSelfIntersections(&mesh, &points), BruteForceCrossings(mesh));
        EXPECT_GT(points.GetNumPoints(), 0);
    }
    {
        SCOPED_TRACE("a sphere moved into another (several work blocks)");
        CObjTriMesh mesh, other;
        MakeIcosphere(mesh, 3, 5.0f);
        MakeIcosphere(other, 3, 4.0f, {12.0f, 0.7f, 0.3f});
        mesh.Append(&other);
        const int first = mesh.GetNumPoints() - other.GetNumPoints();
        ASSERT_EQ(func.FindSelfIntersections(&mesh, nullptr), 0);
        for (int i = first; i < mesh.GetNumPoints(); ++i)
            mesh.m_Points[i].x -= 8.9f;
        CObjPtCloud points, afresh;
        const int n = func.FindSelfIntersections(&mesh, &points);
        CObjTriMesh copy(mesh);
        EXPECT_EQ(n, func.FindSelfIntersections(&copy, &afresh));
        EXPECT_EQ(n, BruteForceCrossings(mesh));
        EXPECT_GT(n, 20);
    }
}

TEST(MeshFuncSelfIntersect, EmptyMeshAndAppendedOutput)
{
    MeshTestApp();
    CObjTriMesh empty;
    CQNLMeshFunc func;
    CObjPtCloud points;
    points.AddPoint(CQNLPt{});
    EXPECT_EQ(func.FindSelfIntersections(&empty, &points), 1); // the point held before
    EXPECT_EQ(func.FindSelfIntersections(&empty, nullptr), 0);
}

TEST(MeshFuncDeviatedNormals, SmoothSphereAndFold)
{
    MeshTestApp();
    CQNLMeshFunc func;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2);
    CObjPtCloud none;
    EXPECT_EQ(func.CheckDeviatedNormals(&none, &sphere), "Edges at Deviated Normals: 0");
    EXPECT_EQ(none.GetNumPoints(), 0);

    // Two triangles on the edge 0-1, the second folded back onto the first's side.
    CObjTriMesh fold;
    AddTestPoint(fold, 0, 0, 0);
    AddTestPoint(fold, 2, 0, 0);
    AddTestPoint(fold, 1, 1, 0);
    AddTestPoint(fold, 1, 1, 0.2f);
    AddTestTriangle(fold, 0, 1, 2);
    AddTestTriangle(fold, 1, 0, 3);
    CObjPtCloud edge;
    EXPECT_EQ(func.CheckDeviatedNormals(&edge, &fold), "Edges at Deviated Normals: 1");
    ASSERT_EQ(edge.GetNumPoints(), 2);
    EXPECT_EQ(edge.m_Points[0].x + edge.m_Points[1].x, 2.0f);
}

// The same count over a grid: each edge is tested against the triangles whose boxes share a cell
// of the grid with the edge's box (cells of twice the mean edge length).
int GridCrossings(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    const float cell = 2.0f * mesh.GetAverageEdgeLength();
    float box[6];
    mesh.CalcBoundingBox();
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    int n[3];
    for (int a = 0; a < 3; ++a)
        n[a] = static_cast<int>((box[2 * a + 1] - box[2 * a]) / cell) + 1;
    const auto cellOf = [&](float v, int a) { return std::clamp(static_cast<int>((v - box[2 * a]) / cell), 0, n[a] - 1); };
    std::map<long long, std::vector<int>> cells;
    const auto key = [&](int i, int j, int k) { return (static_cast<long long>(k) * n[1] + j) * n[0] + i; };
    const auto span = [&](const std::vector<int>& corners, int lo[3], int hi[3]) {
        for (int a = 0; a < 3; ++a) {
            float mn = 1e30f, mx = -1e30f;
            for (int v : corners) {
                const float c = (&mesh.m_Points[static_cast<size_t>(v)].x)[a];
                mn = std::min(mn, c);
                mx = std::max(mx, c);
            }
            lo[a] = cellOf(mn, a);
            hi[a] = cellOf(mx, a);
        }
    };
    const int count = mesh.GetNumTriangles();
    for (int t = 0; t < count; ++t) {
        const CQNLMeshTri& T = mesh.m_Triangles[static_cast<size_t>(t)];
        int lo[3], hi[3];
        span({T.v[0], T.v[1], T.v[2]}, lo, hi);
        for (int k = lo[2]; k <= hi[2]; ++k)
            for (int j = lo[1]; j <= hi[1]; ++j)
                for (int i = lo[0]; i <= hi[0]; ++i)
                    cells[key(i, j, k)].push_back(t);
    }
    int crossings = 0;
    std::vector<int> near;
    for (int t = 0; t < count; ++t)
        for (int e = 0; e < 3; ++e) {
            const int c = mesh.m_Triangles[static_cast<size_t>(t)].v[e];
            const int d = mesh.m_Triangles[static_cast<size_t>(t)].v[(e + 1) % 3];
            if (d < c && mesh.GetEdges()->GetNeighbourIndex(t, e) >= 0)
                continue;
            int lo[3], hi[3];
            span({c, d}, lo, hi);
            near.clear();
            for (int k = lo[2]; k <= hi[2]; ++k)
                for (int j = lo[1]; j <= hi[1]; ++j)
                    for (int i = lo[0]; i <= hi[0]; ++i)
                        if (auto it = cells.find(key(i, j, k)); it != cells.end())
                            near.insert(near.end(), it->second.begin(), it->second.end());
            std::sort(near.begin(), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
            for (int o : near) {
                const CQNLMeshTri& O = mesh.m_Triangles[static_cast<size_t>(o)];
                if (O.v[0] == c || O.v[1] == c || O.v[2] == c || O.v[0] == d || O.v[1] == d || O.v[2] == d)
                    continue;
                crossings += SegmentCrossesTriangle(mesh.m_Points[static_cast<size_t>(c)],
                                                    mesh.m_Points[static_cast<size_t>(d)], mesh.m_Points[static_cast<size_t>(O.v[0])],
                                                    mesh.m_Points[static_cast<size_t>(O.v[1])], mesh.m_Points[static_cast<size_t>(O.v[2])]);
            }
        }
    return crossings;
}

class SelfIntersectScans : public ::testing::TestWithParam<const char*> {};

} // namespace

// Every dental scan: the count that Check Intersections reports is the number of crossings an
// independent search over a grid finds (52 and 54 on the two files of one upper scan, 33 on
// another, 0 on the rest when this test was written), in triangle order.
TEST_P(SelfIntersectScans, CountMatchesAGridSearch)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    const CObjTriMesh* read = sections::Scan(GetParam());
    ASSERT_NE(read, nullptr) << GetParam();
    CObjTriMesh scan = *read;
    CQNLMeshFunc func;
    CObjPtCloud points;
    const int n = func.FindSelfIntersections(&scan, &points);
    RecordProperty("intersections", n);
    EXPECT_EQ(n, GridCrossings(scan));
    EXPECT_EQ(func.FindSelfIntersections(&scan, nullptr), n > 0 ? 1 : 0);
    for (int i = 1; i < n; ++i)
        ASSERT_LE(points.m_Points[i - 1].state, points.m_Points[i].state) << i;
}

INSTANTIATE_TEST_SUITE_P(Dental, SelfIntersectScans, ::testing::ValuesIn(sections::kDentalScans),
                         sections::ScanTestName);
