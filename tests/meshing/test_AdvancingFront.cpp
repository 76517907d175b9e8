// The advancing-front core: seeds, the candidate search and its tests, the front order and the
// removal of a part, on small clouds built in code.

#include <gtest/gtest.h>

#include "AdvancingFront.h"
#include "tests/support/MeshEdgeCensus.h"

using namespace front_fixtures;

TEST(AdvancingFront, ThreePointsGrowOneTriangleWhoseFrontEdgesFindNoCandidate)
{
    CObjPtCloud cloud;
    MakeCloud(cloud, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0.4f, 0.9f, 0)});
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    Bind(mesher, cloud, mesh, 2.0f);
    EXPECT_EQ(mesher.GrowPart(0), 0);
    ASSERT_EQ(mesh.GetNumTriangles(), 1);
    ASSERT_EQ(mesh.GetNumPoints(), 3);
    // The seed triangle's three front edges are the reverses of its own edges; none found a
    // third point, and the finished part hands every vertex back to its work point.
    const CQNLMeshTri& t = mesh.m_Triangles[0];
    for (int k = 0; k < 3; ++k) {
        const int a = mesh.m_Points[t.v[k]].state, b = mesh.m_Points[t.v[(k + 1) % 3]].state;
        const CQNLMeshing::CEdges::EdgeRecord* front = mesher.m_Edges.FindRecord(b, a);
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->candidate, -1);
        EXPECT_EQ(front->triangle, ~0);
        EXPECT_EQ(front->angle, 180);
    }
    for (const CQNLPt& p : cloud.m_Points)
        EXPECT_EQ(p.state, -2);
    EXPECT_TRUE(mesher.m_Edges.FrontEmpty());
}

TEST(AdvancingFront, SeedWithoutNeighbourIsUsedUpButOneWithoutThirdPointStaysFree)
{
    CObjPtCloud cloud;
    // Point 0 alone; points 1 and 2 a pair without a third point within the radius.
    MakeCloud(cloud, {Pt(0, 0, 0), Pt(10, 0, 0), Pt(10.5f, 0, 0)});
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    Bind(mesher, cloud, mesh, 1.0f);
    int p, q, k0, k1, k2;
    EXPECT_EQ(mesher.FindSeedTriangle(0, p, q, k0, k1, k2), -1);
    EXPECT_EQ(cloud.m_Points[0].state, -2);
    EXPECT_EQ(mesher.FindSeedTriangle(1, p, q, k0, k1, k2), -1);
    EXPECT_EQ(cloud.m_Points[1].state, -1);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
}

TEST(AdvancingFront, UseNormalsTurnsASeedWhoseThirdPointFacesAway)
{
    CObjPtCloud cloud;
    // (s, p, q) would face +z; the points' normals say -z.
    MakeCloud(cloud, {Pt(0, 0, 0, 0, 0, -1), Pt(1, 0, 0, 0, 0, -1), Pt(0.5f, 0.8f, 0, 0, 0, -1)});
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    Bind(mesher, cloud, mesh, 2.0f);
    mesher.m_bUseNormals = 1;
    mesher.m_fNormalThreshold = 0.2f;
    mesher.GrowPart(0);
    ASSERT_EQ(mesh.GetNumTriangles(), 1);
    EXPECT_LT(mesh.m_Triangles[0].nz, -0.99f);
}

// The front edge 0->1 along x with its triangle behind at y < 0 (normal +z); the candidate 3
// lies in front, tilted up by 45 degrees.
struct CSphereCase {
    const char* name;
    float offset; // position of the fourth point: centre + offset (inside) or on the sphere
    bool onSphere;
    int expected; // candidate, or -1
};

TEST(AdvancingFront, PointStrictlyInsideTheCircumsphereBlocksTheCandidate)
{
    const CSphereCase cases[] = {{"inside", 0.1f, false, -1}, {"on the sphere", 0.0f, true, 3}, {"none", 0, false, 3}};
    for (const CSphereCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Circumcircle of (0,0,0), (1,0,0), (0.5,0.5,0.5): centre (0.5, 0.125, 0.125), radius^2
        // 0.28125; (0.5, 0.5, -0.25) lies on its sphere. The fourth point's normal (turned like
        // the candidate triangle) keeps it out of the choice but not out of the sphere test.
        const float n = 0.70710678f;
        std::vector<CQNLPt> pts = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0.5f, -1, 0), Pt(0.5f, 0.5f, 0.5f)};
        if (c.onSphere)
            pts.push_back(Pt(0.5f, 0.5f, -0.25f, 0, -n, n));
        else if (c.offset > 0)
            pts.push_back(Pt(0.5f, 0.125f + c.offset, 0.125f, 0, -n, n));
        CObjPtCloud cloud;
        MakeCloud(cloud, pts);
        CObjTriMesh mesh;
        CQNLMeshing mesher;
        Bind(mesher, cloud, mesh, 2.0f);
        mesher.m_bUseNormals = 1;
        mesher.m_fNormalThreshold = 0.8f;
        const float nb[3] = {0, 0, 1};
        EXPECT_EQ(mesher.FindCandidate(0, 1, nb), c.expected);
    }
}

TEST(AdvancingFront, OnlyTheBestPointIsValidated)
{
    // The widest point 3 breaks the maximum angle at vertex 0; point 2 would pass but is not
    // tried.
    CObjPtCloud cloud;
    MakeCloud(cloud, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0.5f, 2.0f, 0), Pt(-0.3f, 0.3f, 0)});
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    Bind(mesher, cloud, mesh, 3.0f, 1.5f);
    const float nb[3] = {0, 0, 1};
    EXPECT_EQ(mesher.FindCandidate(0, 1, nb), -1);
    cloud.m_Points[3].x = 0.2f;
    cloud.CalcBoundingBox();
    cloud.BuildGrid(1.0f);
    EXPECT_EQ(mesher.FindCandidate(0, 1, nb), 3);
}

TEST(AdvancingFront, EqualAngleKeysGoByFromThenTo)
{
    CObjPtCloud cloud;
    MakeCloud(cloud, std::vector<CQNLPt>(6, Pt(0, 0, 0)));
    for (CQNLPt& p : cloud.m_Points)
        p.state = -1;
    CObjTriMesh mesh;
    CQNLMeshing::CEdges edges;
    edges.Init(&cloud, &mesh);
    const float n[3] = {0, 0, 1};
    // Claiming a->b queues b->a with angle 180 (no candidate).
    edges.AddHalfEdge(3, 1, n, -1, 0);
    edges.AddHalfEdge(4, 0, n, -1, 1);
    edges.AddHalfEdge(2, 0, n, -1, 2);
    edges.AddHalfEdge(5, 1, n, -1, 3);
    const int expected[4][2] = {{0, 2}, {0, 4}, {1, 3}, {1, 5}};
    for (const auto& e : expected) {
        CQNLMeshing::CEdges::FrontKey key{};
        ASSERT_TRUE(edges.PopFront(key));
        EXPECT_EQ(key.from, e[0]);
        EXPECT_EQ(key.to, e[1]);
        EXPECT_EQ(key.angle, 180);
    }
    EXPECT_TRUE(edges.FrontEmpty());
}

TEST(AdvancingFront, TruncateRestoresTheOlderFrontEdgeAndDropsTheRemovedRecords)
{
    CObjPtCloud cloud;
    MakeCloud(cloud, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0.5f, 0.8f, 0), Pt(0.5f, -0.8f, 0)});
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    Bind(mesher, cloud, mesh, 2.0f);
    CQNLMeshing::CEdges& edges = mesher.m_Edges;
    edges.AddSeedTriangle(0, 1, 2, -1, -1, -1, 0);
    mesher.AddMeshTriangle(0, 1, 2);
    // A later triangle on the front edge 1->0.
    edges.ClearTriangleList();
    edges.AddFrontTriangle(1, 0, 3, -1, -1, 1);
    mesher.AddMeshTriangle(1, 0, 3);
    ASSERT_EQ(edges.FindRecord(1, 0)->triangle, 1);
    ASSERT_NE(edges.FindRecord(0, 3), nullptr);
    cloud.m_Points[3].state = -2;

    mesher.TruncateMesh(3, 1);
    EXPECT_EQ(mesh.GetNumTriangles(), 1);
    EXPECT_EQ(mesh.GetNumPoints(), 3);
    const CQNLMeshing::CEdges::EdgeRecord* restored = edges.FindRecord(1, 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->candidate, -1);
    EXPECT_EQ(restored->triangle, ~0);
    EXPECT_EQ(edges.FindRecord(0, 3), nullptr);
    EXPECT_EQ(edges.FindRecord(3, 1), nullptr);
    // The seed triangle's own edges are untouched and the removed point stays used up.
    EXPECT_EQ(edges.FindRecord(0, 1)->triangle, 0);
    EXPECT_EQ(cloud.m_Points[3].state, -2);
}

TEST(AdvancingFront, GrowingAJitteredGridCoversItWithoutOverlap)
{
    CObjPtCloud cloud;
    AddGrid(cloud, 12, 9, 1.0f);
    CObjTriMesh mesh;
    CQNLMeshing mesher;
    Bind(mesher, cloud, mesh, 4.0f * cloud.GetAvgPointDistance());
    mesher.GrowPart(0);
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(mesh.GetNumPoints(), 12 * 9);
    // Closed umbrellas never take another triangle: the area stays that of the grid's hull.
    EXPECT_LT(Area(mesh), 11.0 * 8.0 * 1.05);
    EXPECT_GT(Area(mesh), 11.0 * 8.0 * 0.9);
}
