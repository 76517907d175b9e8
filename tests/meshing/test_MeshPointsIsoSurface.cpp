// Iso-surface meshing of unstructured clouds: the face test, a planar patch as one sheet with
// shared edge vertices, and clouds that give no surface.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"

namespace {

// n x n points 0.5 apart in the plane z = 0.1 x, slightly jittered.
CObjPtCloud Patch(int n)
{
    CObjPtCloud cloud;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            CQNLPt p;
            p.x = 0.5f * i + 0.05f * std::sin(1.3f * i + 2.1f * j);
            p.y = 0.5f * j + 0.05f * std::cos(1.7f * i + 0.9f * j);
            p.z = 0.1f * p.x;
            cloud.AddPoint(p);
        }
    cloud.CalcBoundingBox();
    return cloud;
}

} // namespace

TEST(MeshPointsIsoSurface, FaceCarriesSurfaceOnlyAcrossAJumpOfAtMostACubeDiagonal)
{
    CObjPtCloud cloud = Patch(4);
    CObjTriMesh mesh;
    CQNLMeshPoints mesher;
    // The face test reads the cube size of the last run: one with cube 1.
    mesher.CalcIsoSurface(&cloud, &mesh, 1.4f, 1.75f, 1.5f, 1.0f, 0.5f);
    struct Case {
        float v[4];
        bool known[4];
        bool surface;
    };
    const Case cases[] = {
        {{-0.2f, -0.3f, 1.9f, 2.0f}, {true, true, true, true}, false}, // 2.1 > sqrt 3
        {{-0.2f, -0.3f, 1.5f, 2.0f}, {true, true, true, true}, true},  // 1.7
        {{0.2f, 0.3f, 0.5f, 0.1f}, {true, true, true, true}, false},   // one side only
        {{-0.2f, -0.3f, -0.5f, -0.1f}, {true, true, true, true}, false},
        {{-0.2f, 0.3f, 0.5f, 0.1f}, {true, true, false, true}, false},  // a corner without value
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesher.IsSurfaceFace(c.v, c.known), c.surface) << c.v[0] << " " << c.v[2];
}

TEST(MeshPointsIsoSurface, PlanarPatchGivesOneSheetWithSharedEdgeVertices)
{
    CObjPtCloud cloud = Patch(16);
    const float d = cloud.GetAvgPointDistance();
    CObjTriMesh mesh;
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLMeshPoints().CalcIsoSurface(&cloud, &mesh, 2.8f * d, 3.5f * d, 3.0f * d, 1.2f * d, 0.5f), 0);
    ASSERT_GT(mesh.GetNumTriangles(), 100);
    EXPECT_TRUE(log.Has("Invalid normals: 0\n")) << log.Text();
    // No two vertices at one place: the cubes around an edge share its vertex.
    std::set<std::tuple<float, float, float>> positions;
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_TRUE(positions.insert({p.x, p.y, p.z}).second) << p.x << " " << p.y << " " << p.z;
    // One sheet: every triangle reaches every other through shared edges, and no edge has more
    // than two triangles.
    std::map<std::pair<int, int>, std::vector<int>> edges;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = mesh.m_Triangles[t].v[k], b = mesh.m_Triangles[t].v[(k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(t);
        }
    std::vector<std::vector<int>> next(mesh.GetNumTriangles());
    for (const auto& [edge, tris] : edges) {
        EXPECT_LE(tris.size(), 2u);
        if (tris.size() == 2) {
            next[tris[0]].push_back(tris[1]);
            next[tris[1]].push_back(tris[0]);
        }
    }
    std::vector<bool> seen(mesh.GetNumTriangles(), false);
    std::vector<int> stack = {0};
    seen[0] = true;
    int reached = 0;
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        ++reached;
        for (int u : next[t])
            if (!seen[u]) {
                seen[u] = true;
                stack.push_back(u);
            }
    }
    EXPECT_EQ(reached, mesh.GetNumTriangles());
    // The sheet lies on the plane z = 0.1 x.
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_NEAR(p.z, 0.1f * p.x, 0.1f * d);
}

TEST(MeshPointsIsoSurface, CloudsWithoutTangentPlanesOrSeedsGiveNoSurface)
{
    // Two points: no plane fit anywhere.
    CObjPtCloud pair;
    for (float x : {0.0f, 1.0f}) {
        CQNLPt p;
        p.x = x;
        pair.AddPoint(p);
    }
    pair.CalcBoundingBox();
    CObjTriMesh mesh;
    CMonitorLogCapture log;
    EXPECT_EQ(CQNLMeshPoints().CalcIsoSurface(&pair, &mesh, 2.8f, 3.5f, 3.0f, 1.2f, 0.5f), -1);
    EXPECT_TRUE(log.Has("Invalid normals: 2\n")) << log.Text();
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    // A projection radius too small for any node: no seed cube.
    CObjPtCloud patch = Patch(6);
    EXPECT_EQ(CQNLMeshPoints().CalcIsoSurface(&patch, &mesh, 1.4f, 1.75f, 1e-4f, 1.0f, 0.5f), -1);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
}

namespace {

// 21 lone points 10 apart along x, normals -z, one island of surface each. The first point
// lies sqrt(3) above z = 0, so the grid (the box widened by sqrt(3) x cube 1) starts at z = 0
// and has nodes on every whole z; the others lie at z = 2, on a layer of nodes.
struct IslandCloud {
    static constexpr int kPoints = 21;
    static constexpr float kLift = 1.7320508f;
    CQNLMeshPoints mesher;
    CObjTriMesh mesh;
    int result = 0;

    IslandCloud()
    {
        for (int i = 0; i < kPoints; ++i) {
            CQNLPt p;
            p.x = 10.0f * i + 0.5f;
            p.y = kLift;
            p.z = i == 0 ? kLift : 2.0f;
            p.nx = 0.0f;
            p.ny = 0.0f;
            p.nz = -1.0f;
            mesher.m_Cloud.AddPoint(p);
        }
        mesher.m_Cloud.m_bHasNormals = true;
        mesher.m_Cloud.CalcBoundingBox();
        result = mesher.BuildTriangles(&mesh, 1.0f, 2.0f);
    }
    // The mesh vertices within 3 of point i along x.
    std::vector<CQNLPt> Near(int i) const
    {
        std::vector<CQNLPt> near;
        for (const CQNLPt& p : mesh.m_Points)
            if (std::fabs(p.x - (10.0f * i + 0.5f)) < 3.0f)
                near.push_back(p);
        return near;
    }
};

} // namespace

TEST(MeshPointsIsoSurface, TwentySeedsOnTwentyOnePointsSampleTheFirstTwenty)
{
    IslandCloud islands;
    ASSERT_EQ(islands.result, 0);
    // Sample s is point 21 / 21 x s: points 0 ... 19 seed their islands, point 20 is never
    // sampled and, cut off from the others, stays without surface.
    for (int i = 0; i < IslandCloud::kPoints; ++i)
        EXPECT_EQ(islands.Near(i).empty(), i == 20) << "point " << i;
}

TEST(MeshPointsIsoSurface, ANodeOnItsTangentPlaneIsPushedHalfAPercentOfTheCubeOffIt)
{
    IslandCloud islands;
    ASSERT_EQ(islands.result, 0);
    // The nodes at z = 2 have distance exactly 0, stored as +0.005; those at z = 3 have -1. The
    // surface therefore crosses the edges between them at 2 + 0.005 / 1.005, not on the nodes.
    const float expected = 2.0f + 0.005f / 1.005f;
    for (int i = 1; i < 20; ++i) {
        const std::vector<CQNLPt> near = islands.Near(i);
        ASSERT_FALSE(near.empty()) << "point " << i;
        for (const CQNLPt& p : near)
            EXPECT_NEAR(p.z, expected, 1e-4f) << "point " << i;
    }
}
