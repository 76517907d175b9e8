// Shape grids, their meshing into shape and connector meshes, addressing a shape mesh by ring
// and meridian, and the ".asc" shape file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/ShapeGridFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"

using shapefixtures::MakeGrid;

TEST(ShapeGrid, WordHoldsMeridiansLowAndRingsHigh)
{
    EXPECT_EQ(vorlo::GridSizeWord(36, 20), 36 + (20 << 16));
    CObjPtCloud grid;
    for (auto [m, r] : {std::pair{36, 20}, std::pair{1, 65535}, std::pair{65535, 1}, std::pair{300, 40000}}) {
        ASSERT_TRUE(vorlo::SetGridSize(&grid, m, r)) << m << " " << r;
        EXPECT_EQ(vorlo::GridMeridians(grid.m_nScanId), m);
        EXPECT_EQ(vorlo::GridRings(grid.m_nScanId), r);
    }
    grid.m_nScanId = 7;
    for (auto [m, r] : {std::pair{65536, 2}, std::pair{4, 65536}, std::pair{-1, 3}}) {
        EXPECT_FALSE(vorlo::SetGridSize(&grid, m, r)) << m << " " << r;
        EXPECT_EQ(grid.m_nScanId, 7) << "a refused size leaves the word alone";
    }
}

TEST(ShapeMeshing, OpenGridGivesPoleFanBandsAndMarginCompanion)
{
    CObjPtCloud grid, border;
    MakeGrid(grid, 3, 4, false);
    CObjTriMesh mesh;
    CVorlo_Tools tools;
    ASSERT_FALSE(tools.IsClosedShape(&grid));
    ASSERT_EQ(tools.MeshShape(&grid, &mesh, &border), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 9);
    EXPECT_EQ(mesh.GetNumTriangles(), 12);
    EXPECT_EQ(mesh.m_nScanId, grid.m_nScanId);
    // The margin stays open (one border of M edges), the rest is a consistent surface.
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.open, 4);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(census.nonManifold, 0);
    // Every triangle faces away from the axis, outwards like the pole fan.
    for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
        float c[3];
        mesh.GetTriangleCenter(t, c);
        const CQNLMeshTri& tri = mesh.m_Triangles[static_cast<size_t>(t)];
        EXPECT_GT(tri.nx * c[0] + tri.ny * c[1], 0.0f) << t;
    }
    // States: (ring << 16) | meridian, vertex 1 + (r - 1) M + j.
    EXPECT_EQ(mesh.m_Points[0].state, 0);
    EXPECT_EQ(mesh.m_Points[1 + 1 * 4 + 3].state, (2 << 16) | 3);
    ASSERT_EQ(border.GetNumPoints(), 5);
    EXPECT_EQ(border.m_nScanId, 0);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(border.m_Points[static_cast<size_t>(1 + j)].state, (2 << 16) | j);
}

TEST(ShapeMeshing, ClosedGridGivesTwoFansAndPoleCompanion)
{
    CObjPtCloud grid, border;
    MakeGrid(grid, 3, 4, true);
    CObjTriMesh mesh;
    CVorlo_Tools tools;
    ASSERT_TRUE(tools.IsClosedShape(&grid));
    ASSERT_EQ(tools.MeshShape(&grid, &mesh, &border), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 6);
    EXPECT_EQ(mesh.GetNumTriangles(), 8);
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.open + census.inconsistent + census.nonManifold, 0) << "a pontic mesh is closed";
    ASSERT_EQ(border.GetNumPoints(), 2);
    EXPECT_EQ(border.m_nScanId, 1);
    EXPECT_EQ(border.m_Points[0].state, 4) << "the top pole copy carries M";
    EXPECT_FLOAT_EQ(border.m_Points[1].z, -2.0f);

    // A longer closed grid: rings 1 .. R - 2 in bands, still closed and consistent.
    MakeGrid(grid, 7, 12, true);
    CObjTriMesh longer;
    border.Clear();
    ASSERT_EQ(tools.MeshShape(&grid, &longer, &border), 0);
    EXPECT_EQ(longer.GetNumPoints(), 2 + 5 * 12);
    EXPECT_EQ(longer.GetNumTriangles(), 2 * 12 + 2 * 12 * 4);
    const EdgeCensus closed = CountEdges(longer);
    EXPECT_EQ(closed.open + closed.inconsistent + closed.nonManifold, 0);
}

TEST(ShapeMeshing, ClosedTestNeedsMoreThanATenthOfThePointDistance)
{
    // The last ring's opposite points lie exactly 0.1 average distances apart: still closed;
    // a little more opens the shape.
    CObjPtCloud grid;
    MakeGrid(grid, 4, 4, true);
    const float d = 0.1f * grid.GetAvgPointDistance();
    const size_t n = grid.m_Points.size();
    CVorlo_Tools tools;
    grid.m_Points[n - 2].x = d;
    EXPECT_TRUE(tools.IsClosedShape(&grid));
    grid.m_Points[n - 2].x = d * 1.01f;
    EXPECT_FALSE(tools.IsClosedShape(&grid));
}

TEST(ShapeMeshing, GridsThatDoNotMatchTheirWordAreRefused)
{
    CVorlo_Tools tools;
    CObjPtCloud grid, border;
    CObjTriMesh mesh;
    MakeGrid(grid, 3, 4, false);
    grid.m_Points.pop_back();
    EXPECT_EQ(tools.MeshStump(&grid, &mesh, &border), -1);
    MakeGrid(grid, 1, 4, false);
    EXPECT_EQ(tools.MeshStump(&grid, &mesh, &border), -1) << "one ring has no band";
    MakeGrid(grid, 2, 4, true);
    EXPECT_EQ(tools.MeshPontic(&grid, &mesh, &border), -1) << "a pontic needs three rings";
    grid.m_nScanId = 0;
    EXPECT_EQ(tools.MeshConnector(&grid, &mesh), -1);
    EXPECT_EQ(mesh.GetNumPoints() + mesh.GetNumTriangles() + border.GetNumPoints(), 0);
}

TEST(ShapeMeshing, ConnectorIsATubeOpenAtBothEnds)
{
    CObjPtCloud grid;
    MakeGrid(grid, 4, 6, false);
    // Make all rings full circles of the same radius: a cylinder.
    for (size_t i = 0; i < grid.m_Points.size(); ++i) {
        const float a = 6.2831853f * static_cast<float>(i % 6) / 6.0f;
        grid.m_Points[i].x = std::cos(a);
        grid.m_Points[i].y = std::sin(a);
    }
    CObjTriMesh mesh;
    mesh.AddPoint(CQNLPt{});
    CVorlo_Tools tools;
    ASSERT_EQ(tools.MeshConnector(&grid, &mesh), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 24) << "the mesh is cleared first";
    EXPECT_EQ(mesh.GetNumTriangles(), 2 * 6 * 3);
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.open, 12);
    EXPECT_EQ(census.inconsistent + census.nonManifold, 0);
    // Meridian j of band k owns triangles 2 M k + 2 j and 2 M k + 2 j + 1.
    const CQNLMeshTri& t = mesh.m_Triangles[static_cast<size_t>(2 * 6 * 1 + 2 * 5)];
    EXPECT_EQ(t.v[0], 6 + 5);
    EXPECT_EQ(t.v[1], 12 + 5);
    EXPECT_EQ(t.v[2], 6);
}

TEST(ShapeMeshing, VerticesAndMeridiansAreAddressedByRing)
{
    CVorlo_Tools tools;
    CObjPtCloud grid, border;
    CObjTriMesh open, closed;
    MakeGrid(grid, 5, 6, false);
    ASSERT_EQ(tools.MeshShape(&grid, &open, &border), 0);
    MakeGrid(grid, 5, 6, true);
    border.Clear();
    ASSERT_EQ(tools.MeshShape(&grid, &closed, &border), 0);
    EXPECT_FALSE(tools.IsClosedShapeMesh(&open));
    EXPECT_TRUE(tools.IsClosedShapeMesh(&closed));

    struct Case {
        const CObjTriMesh* mesh;
        int ring, meridian, closedFlag, expected;
    };
    const Case cases[] = {
        {&open, 0, 3, 0, 0},      {&open, 2, 1, 0, 1 + 6 + 1}, {&open, 4, 8, 0, 1 + 18 + 2},
        {&open, 5, 0, 0, -1},     {&open, -1, 0, 0, -1},       {&closed, 4, 2, 1, closed.GetNumPoints() - 1},
        {&closed, 4, 2, 0, -1},   {&closed, 3, 2, 1, 1 + 12 + 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools.GetShapeVertexIndex(c.mesh, c.ring, c.meridian, c.closedFlag), c.expected)
            << c.ring << "/" << c.meridian << "/" << c.closedFlag;
    EXPECT_EQ(tools.GetShapeVertex(&open, 5, 0, 0), nullptr);
    EXPECT_EQ(tools.GetShapeVertex(&open, 1, 6, 0), &open.m_Points[1]) << "meridians are taken modulo M";

    // A meridian of the open mesh runs from the pole down its ring points; on the closed mesh
    // it ends at the bottom pole.
    CObjPtCloud meridian;
    ASSERT_EQ(tools.GetMeridian(&open, 2, &meridian, 0), 0);
    ASSERT_EQ(meridian.GetNumPoints(), 5);
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(meridian.m_Points[static_cast<size_t>(r)].state, (r << 16) | 2);
    std::vector<CQNLPt*> points;
    ASSERT_EQ(tools.GetMeridianPoints(&closed, 2, points, 1), 0);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.back(), &closed.m_Points.back());
    CObjTriMesh empty;
    EXPECT_EQ(tools.GetMeridian(&empty, 0, &meridian, 0), -1);

    // A scan id claiming a larger grid than the points hold (a mesh that is no shape grid, up to
    // the word's largest counts) gives no meridian and leaves the output alone; one ring more is
    // refused as an open grid (the closed grid's last point is the bottom pole, which exists).
    const int m = vorlo::GridMeridians(open.m_nScanId), r = vorlo::GridRings(open.m_nScanId);
    const int savedId = open.m_nScanId;
    struct Claim {
        int meridians, rings, closedFlag;
    };
    const int most = vorlo::kMaxGridCount;
    for (const Claim& c : {Claim{m, r + 1, 0}, Claim{most, most, 0}, Claim{most, most, 1}, Claim{m, most, 1}}) {
        ASSERT_TRUE(vorlo::SetGridSize(&open, c.meridians, c.rings));
        meridian.Clear();
        EXPECT_EQ(tools.GetMeridian(&open, 2, &meridian, c.closedFlag), -1) << c.meridians << " x " << c.rings;
        EXPECT_EQ(meridian.GetNumPoints(), 0);
    }
    open.m_nScanId = savedId;
}

TEST(ShapeFile, AscHoldsCountsThenOnePointPerLineWithCrLf)
{
    CObjPtCloud grid;
    MakeGrid(grid, 20, 36, false);
    grid.m_Points[37].x = 1.5f;
    const std::filesystem::path folder = TestTempDir("shape-file");
    const std::filesystem::path path = folder / "shape.asc";
    CVorlo_Tools tools;
    ASSERT_EQ(tools.WriteShapeFile(path, &grid), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lines = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lines;
            crlf += i > 0 && text[i - 1] == '\r';
        }
    EXPECT_EQ(lines, 721u);
    EXPECT_EQ(crlf, lines) << "every line ends in CR LF";
    EXPECT_EQ(text.rfind("36 20\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n1.500000 "), std::string::npos) << "point 37 with six decimals";
    EXPECT_FALSE(std::filesystem::exists(folder / "shape.asc.tmp"));

    // An unwritable place: -1 and no file.
    EXPECT_EQ(tools.WriteShapeFile(folder / "shape.asc" / "inner.asc", &grid), -1);
}

TEST(ShapeRing, HoldsOnePointTangentAndFlagPerMeridianAndCopiesByValue)
{
    CVorlo_Shaping::CRing empty;
    EXPECT_EQ(empty.GetNumPoints(), 0);
    EXPECT_TRUE(empty.m_Tangents.empty());
    EXPECT_TRUE(empty.m_Flags.empty());

    CObjTriMesh mesh;
    CVorlo_Shaping::CRing ring(5, &mesh);
    ASSERT_EQ(ring.GetNumPoints(), 5);
    EXPECT_EQ(ring.m_Tangents, std::vector<float>(15, 0.0f));
    EXPECT_EQ(ring.m_Flags, std::vector<int>(5, 0));
    EXPECT_EQ(ring.m_Points.m_Points[4].colour, 0xC0C0C0);
    ring.m_Points.m_Points[2].x = 3.0f;
    ring.m_Flags[2] = CVorlo_Shaping::kRepairPoint;
    std::vector<CVorlo_Shaping::CRing> rings{ring};
    rings.push_back(ring);
    ring.m_Flags[2] = 0;
    EXPECT_EQ(rings[1].m_Flags[2], CVorlo_Shaping::kRepairPoint) << "a copy owns its values";
    EXPECT_FLOAT_EQ(rings[1].m_Points.m_Points[2].x, 3.0f);
    EXPECT_EQ(rings[1].m_pMesh, &mesh);
}

TEST(ShapeRing, UnionBoxDiagonalSpansBothObjects)
{
    CObjPtCloud a, b;
    a.SetBoundingBox(0, 1, 0, 2, 0, 1);
    b.SetBoundingBox(-2, -1, 0, 1, 3, 4);
    // x from -2 to 1, y from 0 to 2, z from 0 to 4.
    EXPECT_FLOAT_EQ(CVorlo_Shaping::UnionBoxDiagonal(&a, &b), std::sqrt(29.0f));
    EXPECT_FLOAT_EQ(CVorlo_Shaping::UnionBoxDiagonal(&a, &a), std::sqrt(6.0f));
}
