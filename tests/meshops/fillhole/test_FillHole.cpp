// Automatic hole filling: size limits (area and border length, equal kept, negative any),
// islands, closed meshes, flags of the appended patches, watertight results on a sphere and
// on real scans, and the same result on any thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <omp.h>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/EdgesAsBuilt.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Gives the tests the hole list.
class Probe : public CQNLFillHole {
public:
    using CQNLFillHole2::m_Holes;
};

} // namespace

TEST(FillHole, SizeLimitsIslandsAndFlags)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 10.0f);
    // Two holes of different sizes: one vertex fan, and the fans of two neighbouring vertices.
    const CQNLMeshTri& t = sphere.m_Triangles[300];
    PunchHoles(sphere, {sphere.m_Triangles[10].v[0], t.v[0], t.v[1]});
    Probe probe;
    ASSERT_EQ(probe.FindHoles(&sphere, -1.0f, true), 2);
    const float small = probe.m_Holes[0].m_fSize, large = probe.m_Holes[1].m_fSize;
    ASSERT_LT(small, large);
    const int triangles = sphere.GetNumTriangles();

    struct Case {
        float limit;
        bool area;
        int openAfter; // open edges left
    };
    const int smallBorder = probe.m_Holes[0].m_pBoundary->GetNumPoints();
    const int largeBorder = probe.m_Holes[1].m_pBoundary->GetNumPoints();
    const Case cases[] = {
        {small, true, largeBorder},                          // equal to the maximum: filled
        {std::nextafter(small, 0.0f), true, smallBorder + largeBorder}, // just below: none
        {large, true, 0},
        {-1.0f, true, 0},                                    // negative: every hole
        {std::nextafter(probe.m_Holes[0].m_fSize, 0.0f), false, smallBorder + largeBorder},
    };
    for (const Case& c : cases) {
        CObjTriMesh out;
        CQNLFillHole filler;
        ASSERT_EQ(filler.FillHoles(&sphere, &out, c.area, c.limit, false), 0);
        const EdgeCensus e = CountEdges(out);
        EXPECT_EQ(e.open, c.openAfter) << c.limit;
        EXPECT_EQ(e.nonManifold, 0);
        EXPECT_EQ(e.inconsistent, 0);
    }
    // Border length: the small hole's perimeter keeps only it.
    {
        Probe lengths;
        ASSERT_EQ(lengths.FindHoles(&sphere, -1.0f, false), 2);
        CObjTriMesh out;
        CQNLFillHole filler;
        ASSERT_EQ(filler.FillHoles(&sphere, &out, false, lengths.m_Holes[0].m_fSize, false), 0);
        EXPECT_EQ(CountEdges(out).open, largeBorder);
    }

    // Flags of the appended triangles: the hole index, -2 for the last hole.
    CObjTriMesh all;
    for (CQNLMeshTri& tri : sphere.m_Triangles)
        tri.flag = 7;
    CQNLFillHole filler;
    ASSERT_EQ(filler.FillHoles(&sphere, &all, true, -1.0f, false), 0);
    int zero = 0, last = 0;
    for (int i = triangles; i < all.GetNumTriangles(); ++i) {
        zero += all.m_Triangles[i].flag == 0;
        last += all.m_Triangles[i].flag == -2;
    }
    EXPECT_GT(zero, 0);
    EXPECT_GT(last, 0);
    EXPECT_EQ(zero + last, all.GetNumTriangles() - triangles);
    // Fairing keeps the patches near the sphere.
    for (const CQNLPt& p : all.m_Points)
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 10.0f, 0.3f);

    // A free triangle is an island, not a hole; a closed mesh comes back identical.
    CObjTriMesh closed;
    MakeIcosphere(closed, 2, 3.0f);
    CObjTriMesh withIsland = closed;
    const int a = AddTestPoint(withIsland, 10, 0, 0), b = AddTestPoint(withIsland, 11, 0, 0),
              c = AddTestPoint(withIsland, 10, 1, 0);
    AddTestTriangle(withIsland, a, b, c);
    CMonitorLogCapture log;
    CObjTriMesh out;
    CQNLFillHole islands;
    ASSERT_EQ(islands.FillHoles(&withIsland, &out, true, -1.0f, false), 0);
    EXPECT_TRUE(log.Has("Deleted 1/1 islands and degenerated holes\n"));
    EXPECT_TRUE(SameMesh(out, withIsland));
    CQNLFillHole none;
    ASSERT_EQ(none.FillHoles(&closed, &out, true, 10.0f, false), 0);
    EXPECT_TRUE(SameMesh(out, closed));
}

TEST(FillHole, RealScansAreClosedTheSameOnAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    // The sphere with a hole closes completely.
    CObjTriMesh sphere;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("general/sphereWithHole.stl"), &sphere), 0);
    ASSERT_GT(CountEdges(sphere).open, 0);
    CObjTriMesh closedSphere;
    ASSERT_EQ(CQNLFillHole().FillHoles(&sphere, &closedSphere, true, -1.0f, false), 0);
    EXPECT_EQ(CountEdges(closedSphere).open, 0);
    EXPECT_EQ(CountEdges(closedSphere).nonManifold, 0);

    // The gap scan with punched holes: the small holes close, the open base stays.
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), &scan), 0);
    const EdgeCensus original = CountEdges(scan);
    PunchHoles(scan, {scan.m_Triangles[4000].v[0], scan.m_Triangles[9000].v[1], scan.m_Triangles[13000].v[2]});
    CObjTriMesh one, many;
    const int was = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(CQNLFillHole().FillHoles(&scan, &one, true, 10.0f, false), 0);
    omp_set_num_threads(8);
    ASSERT_EQ(CQNLFillHole().FillHoles(&scan, &many, true, 10.0f, false), 0);
    omp_set_num_threads(was);
    EXPECT_TRUE(SameMesh(one, many));
    const EdgeCensus after = CountEdges(one);
    EXPECT_EQ(after.open, original.open);
    EXPECT_LE(after.nonManifold, original.nonManifold);
    EXPECT_LE(after.inconsistent, original.inconsistent);
}

TEST(FillHole, InPlaceFillingLeavesMarkedBordersOpen)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 10.0f);
    // Hole A is punched and marked as a border that must stay open; hole B comes afterwards.
    PunchHoles(sphere, {sphere.m_Triangles[10].v[0]});
    sphere.UpdateEdges();
    const int openA = CountEdges(sphere).open;
    ASSERT_GT(openA, 0);
    CQNLRefineMesh().MarkBorderVertices(&sphere);
    int marked = 0;
    for (const CQNLPt& p : sphere.m_Points)
        marked += p.state == -1;
    EXPECT_EQ(marked, openA) << "one loop: as many border vertices as open edges";
    PunchHoles(sphere, {sphere.m_Triangles[600].v[1]});
    sphere.UpdateEdges();
    ASSERT_GT(CountEdges(sphere).open, openA);

    CQNLFillHole probe;
    EXPECT_EQ(probe.FindUnmarkedHoles(&sphere), 1);
    CQNLFillHole filler;
    ASSERT_EQ(filler.FillHolesInPlace(&sphere), 0);
    const EdgeCensus e = CountEdges(sphere);
    EXPECT_EQ(e.open, openA);
    EXPECT_EQ(e.nonManifold, 0);
    EXPECT_EQ(e.inconsistent, 0);
}

TEST(FillHole, PunchedIntraoralScanClosesWithoutCrossingPatches)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    // Edges of patches (triangles appended after the first `own`) that pierce the surface.
    auto patchCrossings = [](CObjTriMesh& mesh, int own) {
        CObjPtCloud crossings;
        EXPECT_GE(CQNLMeshFunc().FindSelfIntersections(&mesh, &crossings), 0);
        return std::count_if(crossings.m_Points.begin(), crossings.m_Points.end(),
                             [own](const CQNLPt& p) { return p.state / 3 >= own; });
    };
    // The scan's own small holes, filled without punching, are the baseline: one of them lies
    // in a knot of self-intersecting scan triangles.
    CObjTriMesh base;
    ASSERT_EQ(CQNLFillHole().FillHoles(&scan, &base, true, 10.0f, false), 0);
    const EdgeCensus baseline = CountEdges(base);
    const long baseCrossings = patchCrossings(base, scan.GetNumTriangles());

    PunchHoles(scan, VerticesAwayFromBorder(scan, 3));
    ASSERT_GT(CountEdges(scan).open, baseline.open);
    const int triangles = scan.GetNumTriangles();
    CObjTriMesh filled;
    ASSERT_EQ(CQNLFillHole().FillHoles(&scan, &filled, true, 10.0f, false), 0);
    const EdgeCensus after = CountEdges(filled);
    EXPECT_EQ(after.open, baseline.open) << "the punched holes close, the open base stays";
    EXPECT_EQ(after.nonManifold, baseline.nonManifold);
    EXPECT_EQ(after.inconsistent, baseline.inconsistent);
    ASSERT_GT(filled.GetNumTriangles(), triangles);
    EXPECT_EQ(patchCrossings(filled, triangles), baseCrossings) << "a patch of a punched hole crosses the surface";
}

TEST(FillHole, EdgesKeptThroughMergeAndSplitEqualABuildOnARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    PunchHoles(scan, VerticesAwayFromBorder(scan, 6));
    // The patches appended: the host's edges extended over them.
    CObjTriMesh merged = scan;
    CQNLFillHole filler;
    ASSERT_GT(filler.FindHoles(&merged, 10.0f, true), 0);
    const CQNLMeshEdges* edges = merged.GetEdges();
    int built = 0;
    ASSERT_EQ(filler.FillHolesParallel(built, 1), 0);
    ASSERT_GT(built, 0);
    EXPECT_EQ(merged.GetEdges(), edges);
    ExpectEdgesAsBuilt(merged);
    // The single vertex connections split in place: the edges brought up to the moved corners.
    const int points = merged.GetNumPoints();
    ASSERT_EQ(CQNLMeshFunc().RemoveSingleVertexConnections(&merged, &merged), 0);
    EXPECT_GT(merged.GetNumPoints(), points) << "the scan has connections to split";
    EXPECT_EQ(merged.GetEdges(), edges);
    ExpectEdgesAsBuilt(merged);
    // The whole call in place ends with edges equal to a build.
    ASSERT_EQ(CQNLFillHole().FillHoles(&scan, &scan, true, 10.0f, false), 0);
    ExpectEdgesAsBuilt(scan);
}
