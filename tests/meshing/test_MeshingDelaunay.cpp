// Local Delaunay meshing: the tangent-plane tests, the umbrella scan, the triangles a point
// owns, the removal of repeated directed edges, and whole clouds (a wavy sheet, the kitten).

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "meshing/CQNLMeshingDelaunay.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/KittenCloud.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

CQNLPt P(float x, float y, float z = 0, int state = 0)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.nz = 1;
    p.state = state;
    return p;
}

// A gently waved sheet of n x n points, 0.5 apart, jittered so that no four points lie on a
// circle, with its normals.
CObjPtCloud Sheet(int n)
{
    CObjPtCloud cloud;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = 0.5f * i + 0.07f * std::sin(1.7f * i + 2.3f * j);
            const float y = 0.5f * j + 0.07f * std::cos(2.9f * i + 1.1f * j);
            const float z = 0.3f * std::sin(0.3f * x);
            CQNLPt p = P(x, y, z, i * n + j);
            const float slope = 0.09f * std::cos(0.3f * x);
            const float len = std::sqrt(1 + slope * slope);
            p.nx = -slope / len;
            p.nz = 1 / len;
            cloud.AddPoint(p);
        }
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    return cloud;
}

// Counts of every directed and undirected edge.
void ExpectManifoldEdges(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> directed, undirected;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            ASSERT_NE(a, b);
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    for (const auto& [edge, count] : directed)
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    for (const auto& [edge, count] : undirected)
        EXPECT_LE(count, 2) << edge.first << "-" << edge.second;
}

} // namespace

TEST(MeshingDelaunay, DelaunayNeighbourTest)
{
    struct Case {
        CQNLPt a, b, c;
        bool stays;
    };
    const Case cases[] = {
        {P(1, -1), P(0.5f, 0), P(1, 1), true},  // inside the circle through origin, A and C
        {P(1, -1), P(3, 0), P(1, 1), false},    // outside it
        {P(1, -1), P(-1, 0), P(1, 1), true},    // the centre lies behind the origin
        {P(1, 0), P(0, 5), P(-1, 0), true},     // A, origin and C collinear: parallel bisectors
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQNLMeshingDelaunay::IsDelaunayNeighbour(c.a, c.b, c.c), c.stays) << c.b.x << " " << c.b.y;
}

TEST(MeshingDelaunay, UmbrellaOfARingAndNoneWithAGapOrTooCloseNeighbours)
{
    const CQNLPt centre = P(0, 0);
    // A hexagon ring plus a far point behind one of its edges that the scan removes.
    std::vector<CQNLPt> cloud = {centre};
    for (int k = 0; k < 6; ++k) {
        const double a = k * std::numbers::pi / 3 + 0.05;
        cloud.push_back(P(float(std::cos(a)) * (1 + 0.01f * k), float(std::sin(a)) * (1 + 0.01f * k)));
    }
    cloud.push_back(P(2.2f, 0.6f));
    cloud.push_back(P(0.001f, 0.001f)); // closer than sqrt(1e-5): ignored
    std::vector<CQNLPt*> neighbours;
    for (CQNLPt& p : cloud)
        neighbours.push_back(&p);
    std::vector<CQNLPt> local;
    CQNLMeshingDelaunay::ProjectNeighbours(cloud[0], neighbours, cloud.data(), local);
    ASSERT_EQ(local.size(), 7u);
    EXPECT_EQ(local[0].state, 1); // the nearest neighbour first
    EXPECT_NEAR(local[0].y, 0.0f, 1e-6f);
    CQNLMeshingDelaunay::SortByAngle(local);
    std::vector<int> umbrella;
    CQNLMeshingDelaunay::FindUmbrella(local, umbrella);
    EXPECT_EQ(umbrella, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Only the right half: a gap of more than 180 degrees, no umbrella.
    std::vector<CQNLPt> half = {centre, P(1, -0.9f), P(1.1f, 0.1f), P(0.8f, 1)};
    neighbours.clear();
    for (CQNLPt& p : half)
        neighbours.push_back(&p);
    CQNLMeshingDelaunay::ProjectNeighbours(half[0], neighbours, half.data(), local);
    CQNLMeshingDelaunay::SortByAngle(local);
    CQNLMeshingDelaunay::FindUmbrella(local, umbrella);
    EXPECT_TRUE(umbrella.empty());
}

TEST(MeshingDelaunay, TrianglesUpToTheLargestAngleLimitAreBuilt)
{
    for (const auto& [degrees, kept] : {std::pair{170.0, true}, std::pair{171.0, false}, std::pair{100.0, true}}) {
        const double a = degrees * std::numbers::pi / 180;
        const std::vector<CQNLPt> points = {P(0, 0), P(1, 0), P(float(std::cos(a)), float(std::sin(a)))};
        CQNLMeshingDelaunay::CUmbrellas umbrellas;
        umbrellas.Reset(3);
        umbrellas.Add(0, {1, 2});
        std::vector<CQNLMeshTri> out;
        CQNLMeshingDelaunay::BuildTriangles(umbrellas, points, 0, out);
        EXPECT_EQ(out.size(), kept ? 2u : 0u) << degrees;
    }
}

TEST(MeshingDelaunay, TheLaterOfTwoTrianglesOnOneDirectedEdgeGoes)
{
    CMonitorLogCapture log;
    const std::vector<CQNLPt> points = {P(0, 0), P(1, 0), P(0, 1), P(0, -1)};
    std::vector<CQNLMeshTri> triangles(3);
    const int v[3][3] = {{2, 1, 0}, {0, 1, 3}, {0, 1, 2}};
    for (int t = 0; t < 3; ++t)
        std::copy(v[t], v[t] + 3, triangles[t].v);
    CQNLMeshingDelaunay mesher;
    EXPECT_EQ(mesher.DeleteMultiEdges(triangles, 4, points), 1);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0].v[0], 2);
    EXPECT_EQ(triangles[1].v[2], 3);
    EXPECT_TRUE(log.Has("collision: tri 2 with tri 1 at edge (0,1)\n")) << log.Text();
    EXPECT_TRUE(log.Has("Multi-Edges: deleted 1/3 triangles\n"));
}

TEST(MeshingDelaunay, SheetBecomesAManifoldMeshIndependentOfTheThreadCount)
{
    CObjPtCloud source = Sheet(20);
    const int threads = omp_get_max_threads();
    CObjTriMesh reference;
    omp_set_num_threads(1);
    {
        CObjPtCloud cloud(source);
        ASSERT_EQ(CQNLMeshingDelaunay().Mesh(&cloud, 4 * cloud.GetAvgPointDistance(), &reference), 0);
    }
    // Nearly two triangles per point; every vertex is a cloud point in first-use order.
    EXPECT_GT(reference.GetNumTriangles(), 2 * 18 * 18 * 9 / 10);
    ExpectManifoldEdges(reference);
    std::vector<bool> seen(reference.m_Points.size(), false);
    int next = 0;
    for (const CQNLMeshTri& t : reference.m_Triangles)
        for (int v : t.v)
            if (!seen[v]) {
                EXPECT_EQ(v, next++);
                seen[v] = true;
            }
    for (const CQNLPt& p : reference.m_Points) {
        const CQNLPt& q = source.m_Points[p.state];
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.nx, q.nx);
    }
    for (int n : {2, 3, 7}) {
        omp_set_num_threads(n);
        CObjPtCloud cloud(source);
        CObjTriMesh mesh;
        ASSERT_EQ(CQNLMeshingDelaunay().Mesh(&cloud, 4 * cloud.GetAvgPointDistance(), &mesh), 0);
        ASSERT_EQ(mesh.GetNumTriangles(), reference.GetNumTriangles()) << n;
        for (int t = 0; t < mesh.GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(mesh.m_Triangles[t].v[k], reference.m_Triangles[t].v[k]);
    }
    omp_set_num_threads(threads);
}

TEST(MeshingDelaunay, CloudWithoutNormalsOrWithoutUmbrellas)
{
    CMonitorLogCapture log;
    CObjPtCloud bare = Sheet(5);
    bare.m_bHasNormals = false;
    CObjTriMesh mesh;
    EXPECT_EQ(CQNLMeshingDelaunay().Mesh(&bare, 2.0f, &mesh), -1);
    EXPECT_TRUE(log.Has("No normals!\n"));
    // Points too far apart for any neighbour: an empty mesh, and success.
    CObjPtCloud sparse = Sheet(4);
    EXPECT_EQ(CQNLMeshingDelaunay().Mesh(&sparse, 0.1f, &mesh), 0);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
}

TEST(MeshingDelaunay, KittenIsMeshedOnItsPoints)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "the shared scans are not available";
    CObjPtCloud kitten;
    ASSERT_TRUE(LoadKittenCloud(kitten));
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMeshingDelaunay().Mesh(&kitten, 4 * kitten.GetAvgPointDistance(), &mesh), 0);
    // A closed scan: close to two triangles per point, every point used.
    EXPECT_GT(mesh.GetNumTriangles(), 17 * kitten.GetNumPoints() / 10);
    EXPECT_GT(mesh.GetNumPoints(), 95 * kitten.GetNumPoints() / 100);
    ExpectManifoldEdges(mesh);
}
