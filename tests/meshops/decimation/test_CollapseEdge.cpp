// Short-edge collapse: the length limit, the three collapse kinds, the border marks, thin
// border triangles, marked mode, passes, bad input, and the mesh checks on real scans.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Index of the sheet node (i, j) of a sheet nx squares wide.
int Node(int nx, int i, int j) { return j * (nx + 1) + i; }

// The result's point at the position, or -1.
int FindPoint(const CObjTriMesh& mesh, float x, float y)
{
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        if (std::fabs(mesh.m_Points[i].x - x) < 1e-6f && std::fabs(mesh.m_Points[i].y - y) < 1e-6f)
            return i;
    return -1;
}

void ExpectOnlyBorderAndInnerStates(const CObjTriMesh& mesh)
{
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_TRUE(p.state == 4 || p.state == 5) << p.state;
}

// Multi-edges, single-vertex connections and degenerate triangles of a mesh (edges built).
int MeshDefects(CObjTriMesh& mesh)
{
    mesh.BuildEdges();
    CQNLMeshFunc f;
    CObjPtCloud multi, svc, degenerate;
    std::string r;
    f.CheckMultiNeighbourEdges(r, &multi, &mesh);
    f.CheckSingleVertexConnections(r, &svc, &mesh);
    f.CheckDegeneratedTriangles(r, &degenerate, &mesh);
    return multi.GetNumPoints() + svc.GetNumPoints() + degenerate.GetNumPoints();
}

TEST(CollapseEdge, EdgeAsLongAsTheLimitCollapsesToItsMidpoint)
{
    // Inner node (1, 1) of a 3 x 3 sheet moved to x = 1.75: its edge to (2, 1) is 0.25 long.
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3);
    sheet.m_Points[Node(3, 1, 1)].x = 1.75f;
    struct Case {
        float length;
        int collapses;
    } cases[] = {{0.25f, 1}, {0.2499f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CObjTriMesh out;
        CMonitorLogCapture log;
        ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &out, c.length, false, -1), 0);
        EXPECT_EQ(out.GetNumTriangles(), sheet.GetNumTriangles() - 2 * c.collapses);
        EXPECT_EQ(out.GetNumPoints(), sheet.GetNumPoints() - c.collapses);
        EXPECT_EQ(FindPoint(out, 1.875f, 1.0f) >= 0, c.collapses == 1);
        EXPECT_TRUE(log.Has("0: collapses: " + std::to_string(c.collapses) + "\n"));
        // A pass without collapses ends the passes.
        EXPECT_EQ(log.Has("1: collapses: 0\n"), c.collapses == 1);
        EXPECT_FALSE(log.Has("2: collapses"));
        ExpectOnlyBorderAndInnerStates(out);
        EXPECT_EQ(out.m_Points[FindPoint(out, 0.0f, 0.0f)].state, 4);
    }
}

TEST(CollapseEdge, BorderModeKeepsBorderVertices)
{
    // 4 x 4 sheet: inner node (1, 1) moved next to border node (1, 0); border node (3, 0)
    // moved next to border node (2, 0); inner node (2, 2) next to inner node (3, 2).
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    sheet.m_Points[Node(4, 1, 1)].y = 0.25f;
    sheet.m_Points[Node(4, 3, 0)].x = 2.25f;
    sheet.m_Points[Node(4, 2, 2)].x = 2.75f;
    CObjTriMesh out;
    ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &out, 0.3f, true, -1), 0);
    EXPECT_EQ(out.GetNumPoints(), sheet.GetNumPoints() - 2) << "the inner-inner edge stays";
    EXPECT_LT(FindPoint(out, 1.0f, 0.25f), 0);
    const int kept = FindPoint(out, 1.0f, 0.0f);
    ASSERT_GE(kept, 0) << "the border end keeps its place";
    EXPECT_EQ(out.m_Points[kept].state, 4);
    const int mid = FindPoint(out, 2.125f, 0.0f);
    ASSERT_GE(mid, 0) << "two border ends meet at the midpoint";
    EXPECT_EQ(out.m_Points[mid].state, 4);
    EXPECT_GE(FindPoint(out, 2.75f, 2.0f), 0);
    ExpectOnlyBorderAndInnerStates(out);

    // Without border mode the inner-inner edge goes too, to its midpoint.
    ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &out, 0.3f, false, -1), 0);
    EXPECT_GE(FindPoint(out, 2.875f, 2.0f), 0);
}

TEST(CollapseEdge, ThinBorderTriangleIsRemovedInBorderMode)
{
    // A flat triangle hangs under the bottom border of a 3 x 1 sheet: height 0.05.
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 1);
    const int tip = AddTestPoint(sheet, 1.5f, -0.05f, 0.0f);
    AddTestTriangle(sheet, Node(3, 2, 0), Node(3, 1, 0), tip);
    sheet.CalcNormals();
    CObjTriMesh out;
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &out, 0.1f, true, -1), 0);
    EXPECT_EQ(out.GetNumTriangles(), 6);
    EXPECT_LT(FindPoint(out, 1.5f, -0.05f), 0);
    EXPECT_TRUE(log.Has("deleted 1/")) << log.Text();
    // Without border mode nothing is that short: the triangle stays.
    ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &out, 0.1f, false, -1), 0);
    EXPECT_EQ(out.GetNumTriangles(), 7);
}

TEST(CollapseEdge, MarkedModeCollapsesOnlyAtListedPointsAndNeverMovesFixedOnes)
{
    // Two short inner edges in a 4 x 4 sheet: (1, 1)-(2, 1) and (2, 3)-(3, 3) after moving.
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    sheet.m_Points[Node(4, 1, 1)].x = 1.75f;
    sheet.m_Points[Node(4, 2, 3)].x = 2.75f;
    std::vector<CQNLPt*> collapse = {&sheet.m_Points[Node(4, 1, 1)], &sheet.m_Points[Node(4, 2, 3)]};
    std::vector<CQNLPt*> fixed = {&sheet.m_Points[Node(4, 3, 3)]};
    CObjTriMesh out;
    ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdgesMarked(&sheet, &out, 0.3f, collapse, fixed, -1), 0);
    EXPECT_EQ(out.GetNumPoints(), sheet.GetNumPoints() - 1);
    EXPECT_GE(FindPoint(out, 1.875f, 1.0f), 0);
    EXPECT_GE(FindPoint(out, 3.0f, 3.0f), 0) << "the fixed point stays";
    EXPECT_GE(FindPoint(out, 2.75f, 3.0f), 0);
    ExpectOnlyBorderAndInnerStates(out);
}

TEST(CollapseEdge, InPlaceAndBadInput)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3);
    sheet.m_Points[Node(3, 1, 1)].x = 1.75f;
    const int points = sheet.GetNumPoints();
    ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &sheet, 0.25f, false, 100), 0);
    EXPECT_EQ(sheet.GetNumPoints(), points - 1);
    EXPECT_NE(sheet.GetEdges(), nullptr);

    CObjTriMesh empty, nan, out;
    MakeSheet(nan, 2, 2);
    nan.m_Points[3].y = std::numeric_limits<float>::quiet_NaN();
    MakeCube(out);
    for (CObjTriMesh* source : {&empty, &nan})
        EXPECT_EQ(CQNLCollapseEdge().CollapseShortEdges(source, &out, 0.5f, true, -1), -1);
    EXPECT_EQ(CQNLCollapseEdge().CollapseShortEdges(&sheet, &out, std::nanf(""), false, -1), -1);
    EXPECT_EQ(out.GetNumTriangles(), 12) << "the destination stays as it was";
}

class CollapseOnScans : public ::testing::TestWithParam<const char*> {};

TEST_P(CollapseOnScans, ResultPassesTheMeshChecks)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan(GetParam());
    ASSERT_NE(scan, nullptr);
    CObjTriMesh source = *scan;
    const int before = MeshDefects(source);
    const float length = 0.5f * source.GetAverageEdgeLength();
    for (bool border : {false, true}) {
        SCOPED_TRACE(border);
        CObjTriMesh out;
        ASSERT_EQ(CQNLCollapseEdge().CollapseShortEdges(&source, &out, length, border, -1), 0);
        EXPECT_LT(out.GetNumTriangles(), source.GetNumTriangles());
        EXPECT_LE(MeshDefects(out), before) << "no new multi-edges, single-vertex connections or degenerate triangles";
        ExpectOnlyBorderAndInnerStates(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Dental, CollapseOnScans,
                         ::testing::Values("lower_full_16k.stl", "upper_gap_16k.ply", "upper_ios_100k.stl"));

} // namespace
