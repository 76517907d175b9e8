// Best-weight triangulation of border polygons and the band between two closed polylines.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/CCancelException.h"
#include "meshing/CQNLMWTriangulation.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/meshing/MeshingChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"

using namespace fixtures;
using namespace meshing_checks;

namespace {

// A closed saddle-shaped border of n points (not planar), normals pointing outwards.
void Saddle(CObjPtCloud& border, int n, float r = 5.0f)
{
    Circle(border, n, r);
    // The height runs through two full waves around the border. With n = 24, point 3 gets sin(pi /
    // 2) and lies at 0.8, point 9 gets sin(3 pi / 2) and lies at -0.8.
    for (size_t i = 0; i < border.m_Points.size(); ++i)
        border.m_Points[i].z = 0.8f * static_cast<float>(std::sin(2.0 * 2.0 * kPi * i / n));
}

// A triangulation of a closed border of n points: n - 2 triangles, every border edge used once
// against the border's order (or with it), every inner edge twice.
void ExpectBorderTriangulation(const CObjTriMesh& mesh, int n, bool withBorder)
{
    // The edge checks below treat mesh vertex i as border point i, so the mesh must hold the n
    // border points and no extra ones. A failed ASSERT leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(mesh.GetNumPoints(), n);
    ASSERT_EQ(mesh.GetNumTriangles(), n - 2);
    ASSERT_TRUE(CornersValid(mesh));
    const auto directed = DirectedEdges(mesh);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // The last edge wraps round: for n = 24 and i = 23 it is 23->0 with the border or 0->23
        // against it. A triangle wound the wrong way gives the other direction, and the lookup
        // misses it.
        const std::pair<int, int> edge = withBorder ? std::make_pair(i, j) : std::make_pair(j, i);
        const auto it = directed.find(edge);
        EXPECT_TRUE(it != directed.end() && it->second == 1) << "border edge " << i;
    }
    for (const auto& [edge, count] : Edges(mesh)) {
        // Keys hold the smaller index first, so the closing edge appears as 0 and n - 1 and needs
        // its own test. The counts add up: 24 points give 22 triangles with 66 sides, which are 24
        // border edges once and 21 inner edges twice.
        const bool border = (edge.second - edge.first == 1) || (edge.first == 0 && edge.second == n - 1);
        EXPECT_EQ(count, border ? 1 : 2) << edge.first << "-" << edge.second;
    }
}

} // namespace

TEST(MWTriangulation, ThreePointsGiveOneReversedTriangle)
{
    CObjPtCloud border;
    SetPoints(border, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMWTriangulation().Triangulate(&border, &mesh, 7), 0);
    // Three points leave no apex to choose, so the corners can be compared exactly: last, apex,
    // first. The thinning test below reads its triangles in the same order.
    ASSERT_EQ(mesh.GetNumTriangles(), 1);
    EXPECT_EQ(mesh.m_Triangles[0].v[0], 2);
    EXPECT_EQ(mesh.m_Triangles[0].v[1], 1);
    EXPECT_EQ(mesh.m_Triangles[0].v[2], 0);
    // Stored normal of the corners in the written order: (0,1,0)-(1,0,0)-(0,0,0) turns to -z.
    EXPECT_NEAR(mesh.m_Triangles[0].nz, -1.0f, 1e-6f);
}

TEST(MWTriangulation, RefusalsAreLoggedAndLeaveTheMeshEmpty)
{
    // Modes 0 and 8 lie just outside the range 1 to 7 that the next test runs through. They come
    // with enough points, and the short border comes with a valid mode, so each row has a single
    // reason to be refused.
    struct Case {
        int points;
        int mode;
        const char* line;
    } cases[] = {{5, 0, "Mode = 0!\n"}, {5, 8, "Mode = 8!\n"}, {2, 7, "Border has 2 points!\n"}};
    for (const Case& c : cases) {
        CMonitorLogCapture log;
        CObjPtCloud border;
        Circle(border, c.points, 1.0f);
        CObjTriMesh mesh;
        EXPECT_EQ(CQNLMWTriangulation().Triangulate(&border, &mesh, c.mode), -1) << c.line;
        EXPECT_TRUE(log.Has(c.line)) << log.Text();
        EXPECT_EQ(mesh.GetNumPoints(), 0);
    }
    CObjPtCloud two;
    SetPoints(two, {{0, 0, 0}, {1, 0, 0}});
    CObjTriMesh mesh;
    const float up[3] = {0, 0, 1};
    EXPECT_EQ(CQNLMWTriangulation().TriangulateParallel(&two, up, &mesh), -1);
}

TEST(MWTriangulation, EveryModeTriangulatesANonPlanarBorder)
{
    for (int mode = 1; mode <= 7; ++mode) {
        CMonitorLogCapture log;
        CObjPtCloud border;
        Saddle(border, 24);
        CObjTriMesh mesh;
        ASSERT_EQ(CQNLMWTriangulation().Triangulate(&border, &mesh, mode), 0) << mode;
        SCOPED_TRACE(mode);
        ExpectBorderTriangulation(mesh, 24, false);
        EXPECT_TRUE(log.Has("Best-Weight-Triangulation: ")) << log.Text();
        EXPECT_TRUE(log.Has("Mode = " + std::to_string(mode) + ", penalty = ")) << log.Text();
    }
}

TEST(MWTriangulation, SplitPointsAreThinnedByTheStep)
{
    // With a divisor of 100 a border of 200 points tries every third apex (200 / 100 + 1):
    // every apex chosen lies 1, 4, 7 ... after its sub-polygon's first point.
    CObjPtCloud border;
    Saddle(border, 200, 20.0f);
    CObjTriMesh mesh;
    CQNLMWTriangulation tri;
    tri.m_nStepDivisor = 100;
    ASSERT_EQ(tri.Triangulate(&border, &mesh, 1), 0);
    ExpectBorderTriangulation(mesh, 200, false);
    // Corners are stored as last, apex, first, so v[1] - v[2] - 1 counts the points skipped before
    // the apex. With v[2] = 10 the apex 14 gives 3 and passes, while 12 gives 1 and fails.
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        EXPECT_EQ((t.v[1] - t.v[2] - 1) % 3, 0) << t.v[0] << " " << t.v[1] << " " << t.v[2];
    // The default divisor tries all of them on the same border.
    CObjTriMesh all;
    ASSERT_EQ(CQNLMWTriangulation().Triangulate(&border, &all, 1), 0);
    // One apex off the pattern is enough to show that the divisor, and not the shape of the
    // border, caused it.
    bool other = false;
    for (const CQNLMeshTri& t : all.m_Triangles)
        other = other || (t.v[1] - t.v[2] - 1) % 3 != 0;
    EXPECT_TRUE(other);
}

TEST(MWTriangulation, EscapeCancelsAndLeavesTheMeshAsItWas)
{
    // The headless UI is a shared object, so it is reset before use and again at the end;
    // otherwise the cancel setting could reach a later test.
    HeadlessUI().Reset();
    HeadlessUI().m_CancelAfterPumps = 3;
    CObjPtCloud border;
    Saddle(border, 40);
    CObjTriMesh mesh;
    CQNLMWTriangulation tri;
    tri.m_bReportProgress = 1;
    tri.m_nProgressTotal = 39;
    EXPECT_THROW(tri.Triangulate(&border, &mesh, 7), CCancelException);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    EXPECT_FALSE(HeadlessUI().m_Progress.empty());
    HeadlessUI().Reset();
    // Without the report nothing asks for ESC.
    CQNLMWTriangulation quiet;
    HeadlessUI().m_CancelAfterPumps = 0;
    EXPECT_EQ(quiet.Triangulate(&border, &mesh, 7), 0);
    HeadlessUI().Reset();
}

TEST(MWTriangulation, ProgressCountsTheGapsOfTheWholePolygon)
{
    HeadlessUI().Reset();
    CObjPtCloud border;
    Saddle(border, 30);
    CObjTriMesh mesh;
    CQNLMWTriangulation tri;
    tri.m_bReportProgress = 1;
    // The total is twice the 29 steps that 30 points take, so the bar must stop half way: 29 *
    // 1000 / 58 = 500. The total is thus used as the caller set it and not replaced by the
    // border's own count.
    tri.m_nProgressTotal = 58;
    ASSERT_EQ(tri.Triangulate(&border, &mesh, 7), 0);
    EXPECT_EQ(tri.m_nProgressDone, 29);
    ASSERT_FALSE(HeadlessUI().m_Progress.empty());
    EXPECT_EQ(HeadlessUI().m_Progress.back(), 29 * 1000 / 58);
    HeadlessUI().Reset();
}

TEST(MWTriangulation, DirectedTriangulationRunsWithTheBorderAndKeepsNormalsTrue)
{
    CObjPtCloud border;
    Circle(border, 12, 3.0f);
    CQNLMathCore math;
    // The direction steers which triangles are chosen, not how they are wound: for both signs they
    // must run with the border.
    for (float dz : {1.0f, -1.0f}) {
        const float direction[3] = {0, 0, dz};
        CObjTriMesh mesh;
        ASSERT_EQ(CQNLMWTriangulation().TriangulateParallel(&border, direction, &mesh), 0);
        SCOPED_TRACE(dz);
        ExpectBorderTriangulation(mesh, 12, true);
        for (const CQNLMeshTri& t : mesh.m_Triangles) {
            float n[3];
            // Recomputing the normal from the stored corners catches a triangle whose corners were
            // swapped without turning its normal.
            mesh.CalcNormal(&mesh.m_Points[t.v[0]].x, &mesh.m_Points[t.v[1]].x, &mesh.m_Points[t.v[2]].x, n);
            EXPECT_NEAR(n[0], t.nx, 1e-5f);
            EXPECT_NEAR(n[1], t.ny, 1e-5f);
            EXPECT_NEAR(n[2], t.nz, 1e-5f);
        }
        // Traced for 12 points: the span 0 to 11 takes apex 1 and gives 0, 1, 11; the remaining
        // span 1 to 11 takes apex 2, and so on down to 9, 10, 11.
        if (dz < 0) {
            // Every triangle is refused alike: the smallest apex wins every choice, which makes
            // a fan around the last point.
            for (const CQNLMeshTri& t : mesh.m_Triangles)
                EXPECT_TRUE(t.v[0] == 11 || t.v[1] == 11 || t.v[2] == 11);
        }
    }
}

TEST(MWBand, CirclesOfFourAndSixPointsGiveTenTriangles)
{
    CMonitorLogCapture log;
    CObjPtCloud outer;
    CObjPtCloud inner;
    Circle(outer, 4, 2.0f);
    Circle(inner, 6, 1.0f);
    CQNLMWTriangulation tri;
    CObjPtCloud half1;
    CObjPtCloud half2;
    tri.SplitBetweenPolylines(&outer, &inner, &half1, &half2);
    // The band is cut twice from one line to the other, and the ends of both cuts belong to both
    // halves. So 4 + 6 points plus 4 repeated ones make 14, seven per half, and each half gives 5
    // triangles.
    EXPECT_EQ(half1.GetNumPoints(), 7);
    EXPECT_EQ(half2.GetNumPoints(), 7);
    EXPECT_TRUE(log.Has("Nearest points: ")) << log.Text();
    for (const CObjPtCloud* half : {&half1, &half2})
        for (const CQNLPt& p : half->m_Points)
            EXPECT_TRUE(p.state >= 0 && p.state < 10);

    CObjTriMesh mesh;
    ASSERT_EQ(tri.MeshBetweenPolylines(&outer, &inner, &mesh), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 10);
    EXPECT_EQ(mesh.GetNumTriangles(), 10);
    EXPECT_TRUE(CornersValid(mesh));
    // Vertex k of line 2 is vertex 4 + k.
    EXPECT_FLOAT_EQ(mesh.m_Points[4].x, inner.m_Points[0].x);
    // A closed band: every edge of both lines once, every rung twice.
    for (const auto& [edge, count] : Edges(mesh)) {
        const bool onLine1 = edge.second < 4 && (edge.second - edge.first == 1 || (edge.first == 0 && edge.second == 3));
        const bool onLine2 = edge.first >= 4 && (edge.second - edge.first == 1 || (edge.first == 4 && edge.second == 9));
        EXPECT_EQ(count, onLine1 || onLine2 ? 1 : 2) << edge.first << "-" << edge.second;
    }
}

TEST(MWBand, LinesOfTwoPointsAreRefused)
{
    CObjPtCloud a;
    CObjPtCloud b;
    SetPoints(a, {{0, 0, 0}, {1, 0, 0}});
    Circle(b, 6, 1.0f);
    CObjTriMesh mesh;
    EXPECT_EQ(CQNLMWTriangulation().MeshBetweenPolylines(&a, &b, &mesh), -1);
    EXPECT_EQ(CQNLMWTriangulation().MeshBetweenPolylines(&b, &a, &mesh), -1);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
}

TEST(MWBand, SectionContourOfALowerJawAndItsOffset)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan("lower_full_16k.ply");
    ASSERT_NE(scan, nullptr);
    CObjTriMesh mesh(*scan);
    CObjPtCloud contour;
    float normal[3];
    sections::ClosedContour(mesh, contour, normal);
    ASSERT_GE(contour.GetNumPoints(), 30);
    CObjPtCloud offset;
    const float move[3] = {normal[0], normal[1], normal[2]};
    sections::Shrunk(contour, 0.9f, move, offset);
    // A coarser second line, so the two lines differ in point count.
    CObjPtCloud coarse;
    for (size_t i = 0; i < offset.m_Points.size(); i += 2)
        coarse.AddPoint(offset.m_Points[i]);
    const int a = contour.GetNumPoints();
    const int b = coarse.GetNumPoints();
    CObjTriMesh band;
    ASSERT_EQ(CQNLMWTriangulation().MeshBetweenPolylines(&contour, &coarse, &band), 0);
    EXPECT_EQ(band.GetNumPoints(), a + b);
    // Each triangle of the band stands on one edge of one line, so lines of 30 and 15 points would
    // give 45 triangles.
    EXPECT_EQ(band.GetNumTriangles(), a + b);
    EXPECT_TRUE(CornersValid(band));
    const auto edges = Edges(band);
    for (int k = 0; k < a; ++k) {
        const int l = (k + 1) % a;
        // Keys hold the smaller index first; min and max turn the closing edge from a - 1 to 0
        // into the key 0, a - 1.
        const auto it = edges.find({std::min(k, l), std::max(k, l)});
        EXPECT_TRUE(it != edges.end() && it->second == 1) << k;
    }
}
