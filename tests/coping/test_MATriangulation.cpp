// Closing mesh borders with best-weight patches and the one routine that appends a patch to
// its host.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "coping/CVorlo_MATriangulation.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A flat sheet of n x n unit squares without the two triangles of square (i, j): an outer
// border of 4 n points and a square hole of 4 points.
void MakeSheetWithSquareHole(CObjTriMesh& mesh, int n, int i, int j)
{
    MakeSheet(mesh, n, n);
    const size_t square = static_cast<size_t>(j * n + i);
    mesh.m_Triangles[2 * square].flag = -1;
    mesh.m_Triangles[2 * square + 1].flag = -1;
    mesh.DeleteMarkedTriangles();
    mesh.CalcNormals();
}

// An icosphere with the triangles around some vertices removed: one hole per vertex, larger
// holes where the fans of neighbouring vertices were taken together.
void MakeSphereWithHoles(CObjTriMesh& mesh, const std::vector<std::vector<int>>& holes)
{
    MakeIcosphere(mesh, 3, 10.0f);
    for (const std::vector<int>& vertices : holes)
        for (CQNLMeshTri& t : mesh.m_Triangles)
            for (int v : vertices)
                if (t.v[0] == v || t.v[1] == v || t.v[2] == v)
                    t.flag = -1;
    mesh.DeleteMarkedTriangles();
    mesh.CalcNormals();
}

int BorderCount(CObjTriMesh& mesh)
{
    mesh.BuildEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&mesh, borders);
    const int count = static_cast<int>(borders.size());
    for (CObjPtCloud* b : borders)
        delete b;
    return count;
}

int BorderVertex(const CObjTriMesh& mesh, const CQNLPt& p)
{
    return mesh.m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3];
}

} // namespace

TEST(MATriangulation, PlanarSquareHoleTakesTwoTrianglesAlongTheFirstSplit)
{
    CObjTriMesh sheet;
    MakeSheetWithSquareHole(sheet, 3, 1, 1);
    // The hole's border in the order the triangulation sees it.
    CVorlo_MATriangulation probe;
    CObjTriMesh copy = sheet;
    ASSERT_EQ(probe.FindBorders(&copy), 2);
    const CObjPtCloud* hole = probe.GetBorders()[0].m_pBorder;
    ASSERT_EQ(hole->GetNumPoints(), 4);
    const int v1 = BorderVertex(copy, hole->m_Points[1]), v3 = BorderVertex(copy, hole->m_Points[3]);

    CVorlo_MATriangulation triangulation;
    CObjTriMesh filled;
    EXPECT_EQ(triangulation.FillBorders(&sheet, &filled, -1, 1), 0);
    ASSERT_EQ(filled.GetNumTriangles(), sheet.GetNumTriangles() + 2);
    EXPECT_EQ(filled.GetNumPoints(), sheet.GetNumPoints()) << "no new vertex";
    // Both diagonals tie on angle and area: the smallest split (point 1) wins, so the two
    // triangles share the diagonal from border point 1 to border point 3.
    std::set<int> a(filled.m_Triangles[filled.m_Triangles.size() - 2].v, filled.m_Triangles[filled.m_Triangles.size() - 2].v + 3);
    std::set<int> b(filled.m_Triangles.back().v, filled.m_Triangles.back().v + 3);
    std::vector<int> shared;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
    EXPECT_EQ(shared, (std::vector<int>{std::min(v1, v3), std::max(v1, v3)}));
    for (size_t t = filled.m_Triangles.size() - 2; t < filled.m_Triangles.size(); ++t) {
        EXPECT_EQ(filled.m_Triangles[t].flag, 0) << "the triangles carry the index of the smaller hole";
        EXPECT_FLOAT_EQ(filled.m_Triangles[t].nz, 1.0f) << "oriented as the sheet";
    }
    const EdgeCensus census = CountEdges(filled);
    EXPECT_EQ(census.open, 12) << "only the outer border stays open";
    EXPECT_EQ(census.inconsistent, 0);
}

TEST(MATriangulation, ClosesEveryHoleOfASphereConsistentlyOrKeepsTheLargestOpen)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 10.0f);
    // Two neighbouring vertices far from the others make the largest hole.
    const CQNLMeshTri pair = sphere.m_Triangles[900];
    MakeSphereWithHoles(sphere, {{0}, {pair.v[0], pair.v[1]}, {100}});
    ASSERT_EQ(BorderCount(sphere), 3);
    CVorlo_MATriangulation triangulation;
    CObjTriMesh all;
    EXPECT_EQ(triangulation.FillBorders(&sphere, &all, -1, 0), 0);
    const EdgeCensus closed = CountEdges(all);
    EXPECT_EQ(closed.open + closed.inconsistent + closed.nonManifold, 0);
    EXPECT_EQ(all.GetNumPoints(), sphere.GetNumPoints());
    EXPECT_EQ(all.m_Triangles.back().flag, -2) << "the largest border's patch";

    CObjTriMesh margin;
    EXPECT_EQ(triangulation.FillBorders(&sphere, &margin, -1, 1), 0);
    EXPECT_EQ(BorderCount(margin), 1);
    const EdgeCensus open = CountEdges(margin);
    EXPECT_EQ(open.inconsistent + open.nonManifold, 0);
    // The two-fan hole is the largest: it stays open (its border has 8 points).
    EXPECT_EQ(open.open, 8);

    // A limit of 5 points leaves every hole alone: nothing is considered.
    CObjTriMesh limited;
    EXPECT_EQ(triangulation.FillBorders(&sphere, &limited, 5, 1), 0);
    EXPECT_EQ(limited.GetNumTriangles(), sphere.GetNumTriangles());
}

TEST(MATriangulation, BorderOfThreeHundredPointsIsConsideredAndReportedOpen)
{
    CObjTriMesh sheet;
    MakeSheetWithSquareHole(sheet, 75, 10, 10);
    CMonitorLogCapture log;
    CVorlo_MATriangulation triangulation;
    CObjTriMesh out;
    EXPECT_EQ(triangulation.FillBorders(&sheet, &out, -1, 0), 1) << "one considered border stayed open";
    EXPECT_TRUE(log.Has("MA triangulation: calculated 1/2 patches")) << log.Text();
    EXPECT_TRUE(log.Has("MA triangulation: border 1 with 300 points left open")) << log.Text();
    EXPECT_EQ(out.GetNumTriangles(), sheet.GetNumTriangles() + 2);
    // With the limit at 300 the outer border is not considered at all.
    EXPECT_EQ(triangulation.FillBorders(&sheet, &out, 300, 0), 0);
}

TEST(MATriangulation, ClosedMeshIsCopiedWithOneLineOfItsOwn)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2);
    CMonitorLogCapture log;
    CVorlo_MATriangulation triangulation;
    CObjTriMesh out;
    EXPECT_EQ(triangulation.FillBorders(&sphere, &out, -1, 1), 0);
    EXPECT_TRUE(SameMesh(out, sphere));
    EXPECT_TRUE(log.Has("MA triangulation: calculated 0/0 patches")) << log.Text();
    size_t lines = 0;
    for (size_t at = log.Text().find("MA triangulation"); at != std::string::npos;
         at = log.Text().find("MA triangulation", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log.Text();
}

TEST(MATriangulation, AppendPatchMeshMapsBorderStatesAndCopiesNewPointsOnce)
{
    CObjTriMesh host;
    MakeSheet(host, 1, 1);
    // Host triangles: (0, 1, 3) and (0, 3, 2).
    CObjTriMesh patch;
    const auto point = [&](float x, int state) {
        CQNLPt p;
        p.x = x;
        p.state = state;
        patch.AddPoint(p);
    };
    point(0, 3 * 0 + 1); // host vertex 1
    point(5, -1);        // new, used twice
    point(6, -1);        // new, never used
    point(0, 3 * 1 + 2); // host vertex 2
    point(0, 3 * 9 + 0); // names no host triangle: treated as new
    AddTestTriangle(patch, 0, 1, 3);
    AddTestTriangle(patch, 3, 1, 4);
    patch.m_nScanId = 7;
    CVorlo_MATriangulation::AppendPatchMesh(&host, &patch);
    ASSERT_EQ(host.GetNumPoints(), 6);
    EXPECT_FLOAT_EQ(host.m_Points[4].x, 5.0f);
    ASSERT_EQ(host.GetNumTriangles(), 4);
    const CQNLMeshTri& first = host.m_Triangles[2];
    const CQNLMeshTri& second = host.m_Triangles[3];
    EXPECT_EQ((std::vector<int>{first.v[0], first.v[1], first.v[2]}), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ((std::vector<int>{second.v[0], second.v[1], second.v[2]}), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(first.flag, 7);
    EXPECT_EQ(second.flag, 7);
    EXPECT_EQ(patch.m_Points[1].state, 4) << "the patch learns the new index";
    EXPECT_EQ(patch.m_Points[2].state, -1) << "an unused point is not copied";
}

TEST(MATriangulation, RealScansCloseTheirHolesAndKeepTheMargin)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_gap_16k.ply", "lower_full_16k.ply"}) {
        SCOPED_TRACE(file);
        CObjTriMesh scan;
        ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath(std::string("dental/") + file), &scan), 0);
        scan.BuildEdges();
        std::vector<CObjPtCloud*> borders;
        CQNLMeshFunc().GetBorders(&scan, borders);
        ASSERT_GE(borders.size(), 1u);
        size_t largest = 0, large = 0;
        for (size_t i = 0; i < borders.size(); ++i)
            if (borders[i]->GetNumPoints() > borders[largest]->GetNumPoints())
                largest = i;
        for (size_t i = 0; i < borders.size(); ++i)
            large += i != largest && borders[i]->GetNumPoints() >= CVorlo_MATriangulation::kMaxBorderPoints;
        const int marginPoints = borders[largest]->GetNumPoints();
        for (CObjPtCloud* b : borders)
            delete b;
        const EdgeCensus before = CountEdges(scan);

        CVorlo_MATriangulation triangulation;
        CObjTriMesh closed;
        EXPECT_EQ(triangulation.FillBorders(&scan, &closed, -1, 1), static_cast<int>(large));
        EXPECT_EQ(BorderCount(closed), static_cast<int>(1 + large));
        const EdgeCensus after = CountEdges(closed);
        EXPECT_EQ(after.inconsistent, before.inconsistent) << "patches follow the scan's orientation";
        EXPECT_GE(after.open, marginPoints) << "the margin stays open";
        EXPECT_EQ(closed.GetNumPoints(), scan.GetNumPoints());
    }
}
