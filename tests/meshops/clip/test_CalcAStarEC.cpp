// Shortest paths over nodes on mesh edges, and their use where no plane traces a segment.

#include <gtest/gtest.h>

#include "geometry/CQNLMeshEdges.h"
#include "meshops/clip/CQNLCalcAStarEC.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "tests/meshops/CurveOnMeshChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Averages the three corners, which puts the point strictly inside a non-degenerate triangle and
// so off its edges. It zeroes c first because callers pass uninitialised arrays.
void Centre(const CObjTriMesh& m, int t, float* c)
{
    for (int a = 0; a < 3; ++a)
        c[a] = 0;
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = m.m_Points[m.m_Triangles[t].v[k]];
        c[0] += p.x / 3, c[1] += p.y / 3, c[2] += p.z / 3;
    }
}

// Each test gets its own fresh sheet, so a test may append to a copy or run Init again without
// affecting the others.
class CalcAStarEC : public testing::Test {
protected:
    void SetUp() override
    {
        MeshTestApp();
        MakeSheet(sheet, 6, 6);
    }
    CObjTriMesh sheet;
};

} // namespace

TEST_F(CalcAStarEC, NodesSitAtTheirEdgeParametersAndTheLogFollowsVerbose)
{
    // The edge ids of this single triangle are 0 to 2. Edge 0 runs from (0, 0) to (1, 0), so the x
    // of a node there equals its parameter along the edge.
    CObjTriMesh one;
    AddTestPoint(one, 0, 0, 0), AddTestPoint(one, 1, 0, 0), AddTestPoint(one, 0, 1, 0);
    AddTestTriangle(one, 0, 1, 2);
    struct Case {
        int n;
        std::vector<float> xOnEdge0;
    };
    // The spacing depends on the count: three nodes reach out to 0.05 and 0.95, while two sit at
    // the thirds. Only n = 3 runs verbose, so the same loop also checks that the other cases log
    // nothing. With three edges, n = 3 gives 9 vertices in the log.
    for (const Case& c : {Case{3, {0.05f, 0.5f, 0.95f}}, Case{1, {0.5f}}, Case{2, {1 / 3.0f, 2 / 3.0f}}}) {
        CMonitorLogCapture log;
        CQNLCalcAStarEC astar;
        astar.Init(&one, c.n, c.n == 3);
        EXPECT_EQ(log.Has("Init: " + std::to_string(3 * c.n) + " vertices\n"), c.n == 3);
        // Start and goal in one triangle: start, one node, goal.
        const float s[3] = {0.2f, 0.2f, 0}, g[3] = {0.3f, 0.3f, 0};
        CObjPtCloud path;
        ASSERT_EQ(astar.Search(0, s, 0, g, &path), 0);
        ASSERT_EQ(path.GetNumPoints(), 3);
        // State -1 marks the free end positions, while a node carries the id of its edge, triangle
        // * 3 + edge.
        EXPECT_EQ(path.m_Points[0].state, -1);
        EXPECT_EQ(path.m_Points[2].state, -1);
        const CQNLPt& node = path.m_Points[1];
        ASSERT_GE(node.state, 0);
        EXPECT_LT(curve_checks::DistanceToEdge(one, node, node.state), 1e-6);
        // Only on edge 0 can x be compared with the parameters. With n = 1 the way over (0.5, 0.5)
        // on edge 1 is shorter, about 0.71 against 0.79 over (0.5, 0), and then only the distance
        // to the edge is checked.
        if (node.state == 0) {
            bool listed = false;
            for (float x : c.xOnEdge0)
                listed |= std::abs(node.x - x) < 1e-6;
            EXPECT_TRUE(listed) << node.x;
        }
        EXPECT_EQ(log.Has("Path contains 3 vertices\n"), c.n == 3);
        EXPECT_EQ(log.Has("A* Main"), c.n == 3);
    }
}

TEST_F(CalcAStarEC, PathsCrossSharedEdgesAndFailWithoutNodesOrConnection)
{
    CQNLCalcAStarEC astar;
    astar.Init(&sheet, 3, false);
    const int a = 0, b = sheet.GetNumTriangles() - 1;
    float ca[3], cb[3];
    Centre(sheet, a, ca), Centre(sheet, b, cb);
    CObjPtCloud path;
    ASSERT_EQ(astar.Search(a, ca, b, cb, &path), 0);
    astar.Reset();
    // Two ends and at least two nodes, otherwise the loop over node pairs below would check
    // nothing.
    ASSERT_GE(path.GetNumPoints(), 4);
    // The ends have state -1, which names no edge, so they must go before the edge check.
    CObjPtCloud inner; // the path without its two end positions
    inner.m_Points.assign(path.m_Points.begin() + 1, path.m_Points.end() - 1);
    curve_checks::ExpectPointsOnTheirEdges(sheet, inner, 1e-5);
    // Consecutive edge nodes share a triangle, so the path is a chain over the mesh.
    CQNLClipMesh clip;
    for (int i = 1; i + 2 < path.GetNumPoints(); ++i) {
        // Copies, because SharedTriangle takes its ids by reference and rewrites them into the
        // frame of the triangle it finds.
        int p = path.m_Points[i].state, q = path.m_Points[i + 1].state;
        EXPECT_GE(clip.SharedTriangle(&sheet, p, q), 0) << i;
    }
    // Not much longer than the straight line on a flat sheet.
    double length = 0;
    for (int i = 0; i + 1 < path.GetNumPoints(); ++i) {
        const CQNLPt &p = path.m_Points[i], &q = path.m_Points[i + 1];
        length += std::hypot(q.x - p.x, q.y - p.y);
    }
    // The nodes are fixed points on the edges, so the path zigzags a little; a tenth of extra
    // length allows for that.
    EXPECT_LT(length, 1.1 * std::hypot(cb[0] - ca[0], cb[1] - ca[1]));

    // No nodes at all, or start and goal in separate parts: -1 and the output untouched.
    CObjPtCloud none;
    astar.Init(&sheet, 0, false);
    EXPECT_EQ(astar.Search(a, ca, b, cb, &none), -1);
    // The far sheet is appended to a copy and shares no edge with the first, so no chain of nodes
    // leads to its last triangle. Both failing searches write to the same cloud, and the count at
    // the end covers them together.
    CObjTriMesh two = sheet;
    CObjTriMesh far;
    MakeSheet(far, 2, 2, 1.0f, 0.0f, 100.0f, 100.0f);
    two.Append(&far);
    float cf[3];
    Centre(two, two.GetNumTriangles() - 1, cf);
    astar.Init(&two, 3, false);
    EXPECT_EQ(astar.Search(a, ca, two.GetNumTriangles() - 1, cf, &none), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST_F(CalcAStarEC, ALineAlongEdgesThroughVerticesProjectsWithoutAGap)
{
    CObjTriMesh grid;
    MakeSheet(grid, 20, 20);
    // A closed square whose sides run on mesh edges and whose corners are mesh vertices.
    CObjPtCloud square, projected;
    // The first corner is repeated so that s + 1 stays valid on the last side. The order is
    // counter-clockwise, which makes the enclosed patch the inner mesh of the split.
    const float corners[5][2] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    // i stops at 19 because the next side adds the shared corner, so the 80 points hold no
    // duplicates. They are 0.5 apart: on the first side i = 10 gives x = 10, a mesh vertex, and i
    // = 11 gives 10.5, the middle of an edge.
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 20; ++i) {
            CQNLPt p{};
            p.x = corners[s][0] + (corners[s + 1][0] - corners[s][0]) * i / 20.0f;
            p.y = corners[s][1] + (corners[s + 1][1] - corners[s][1]) * i / 20.0f;
            p.z = 0.5f;
            square.m_Points.push_back(p);
        }
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&square, true, &grid, &projected, 2.0f), 0);
    // Starts at -1 so that a 0 afterwards must come from CheckPolyline.
    int holes = -1;
    EXPECT_EQ(clip.CheckPolyline(&grid, &projected, holes), 0);
    EXPECT_EQ(holes, 0);
    CObjTriMesh inner, outer;
    CObjPtCloud again;
    ASSERT_EQ(clip.SplitMesh(&grid, &square, true, &inner, &outer, &again, -1, -1, 2.0f), 0);
    // Each crossed triangle becomes three, a gain of two, and a closed curve crosses as many
    // triangles as it has points. A curve of 80 points would turn 800 triangles into 960, shared
    // out between the two parts.
    EXPECT_EQ(inner.GetNumTriangles() + outer.GetNumTriangles(), grid.GetNumTriangles() + 2 * again.GetNumPoints());
    for (const CQNLPt& p : inner.m_Points) {
        // The sides lie at 5 and 15; the margin of 1.1 leaves room for a curve that runs about one
        // cell beside them.
        EXPECT_GT(p.x, 3.9f);
        EXPECT_LT(p.x, 16.1f);
    }
}
