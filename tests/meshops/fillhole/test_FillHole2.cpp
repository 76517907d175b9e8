// Hole filling by best-weight triangulation: closing holes watertight and consistently
// oriented, the area and boundary limits, smoothing and fairing of refined patches, merging,
// degenerate input, and the scan-import pattern on a real scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/meshops/fillhole/HoleFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

double TotalArea(const CObjTriMesh& mesh, int fromTriangle = 0)
{
    CQNLMathCore math;
    double area = 0.0;
    for (size_t i = static_cast<size_t>(fromTriangle); i < mesh.m_Triangles.size(); ++i) {
        const CQNLMeshTri& t = mesh.m_Triangles[i];
        area += math.TriangleArea(&mesh.m_Points[t.v[0]].x, &mesh.m_Points[t.v[1]].x, &mesh.m_Points[t.v[2]].x);
    }
    return area;
}

// Cube [0, 1]^3 without its bottom face (z = 0): one four-point hole of area 1.
void MakeOpenCube(CObjTriMesh& mesh)
{
    MakeCube(mesh);
    CutTriangles(mesh, [](const float* c) { return c[2] == 0.0f; });
}

// The shared 16k upper scan (open base) with the fans of the first vertices of the listed
// triangles and the single triangles punched out.
bool ReadScanWithHoles(CObjTriMesh& scan, const std::vector<int>& fans, const std::vector<int>& singles)
{
    if (CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), &scan) != 0)
        return false;
    std::vector<int> centres;
    for (int f : fans)
        centres.push_back(scan.m_Triangles[static_cast<size_t>(f)].v[0]);
    for (CQNLMeshTri& t : scan.m_Triangles) {
        t.flag = 0;
        for (int v : t.v)
            if (std::find(centres.begin(), centres.end(), v) != centres.end())
                t.flag = -1;
    }
    for (int t : singles)
        scan.m_Triangles[static_cast<size_t>(t)].flag = -1;
    scan.DeleteMarkedTriangles();
    return true;
}

// Neighbour and vertex-triangle entries in which the edge lists of two meshes with the same
// triangles differ; -1 when the second has no current edge list.
int DifferingEdgeEntries(const CObjTriMesh& a, const CObjTriMesh& b)
{
    const CQNLMeshEdges* e1 = a.GetEdges();
    const CQNLMeshEdges* e2 = b.GetEdges();
    if (!e1 || !e2 || !e2->MatchesMesh())
        return -1;
    int differing = 0;
    for (int t = 0; t < a.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            differing += e1->GetNeighbourIndex(t, k) != e2->GetNeighbourIndex(t, k) ? 1 : 0;
    for (int v = 0; v < a.GetNumPoints(); ++v) {
        const int *r1, *r2;
        const int n1 = e1->GetVertexTriangleIndices(v, r1), n2 = e2->GetVertexTriangleIndices(v, r2);
        differing += n1 != n2 || !std::equal(r1, r1 + n1, r2) ? 1 : 0;
    }
    return differing;
}

// Gives the tests the hole list and the internal steps.
class TestFiller : public CQNLFillHole2 {
public:
    using CQNLFillHole2::m_Holes;
};

}  // namespace

TEST(FillHole2, ClosesAnOpenCubeWatertightAndConsistent)
{
    CObjTriMesh open, closed;
    MakeOpenCube(open);
    ASSERT_EQ(CountEdges(open).open, 4);
    CQNLFillHole2 filler;
    ASSERT_EQ(filler.FillAllHoles(&open, &closed, 10.0f), 0);
    // The edge list is as a rebuild gives it; the crease data is left to the next drawing.
    CObjTriMesh inPlaceWithCreases(open);
    inPlaceWithCreases.CalcNormals();
    ASSERT_TRUE(inPlaceWithCreases.m_bCreaseValid);
    ASSERT_EQ(CQNLFillHole2().FillAllHoles(&inPlaceWithCreases, &inPlaceWithCreases, 10.0f), 0);
    EXPECT_FALSE(inPlaceWithCreases.m_bCreaseValid);
    CObjTriMesh rebuilt(closed);
    rebuilt.BuildEdges();
    EXPECT_EQ(DifferingEdgeEntries(rebuilt, closed), 0);
    const EdgeCensus census = CountEdges(closed);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(closed.GetNumTriangles(), 12);
    EXPECT_EQ(closed.GetNumPoints(), 8);
    EXPECT_NEAR(CQNLMeshFunc().Volume(&closed), 1.0f, 1e-5f);   // outward, like the cube
    // The only (hence last) hole's triangles carry -2; the source is untouched.
    EXPECT_EQ(closed.m_Triangles[10].flag, -2);
    EXPECT_EQ(closed.m_Triangles[11].flag, -2);
    EXPECT_EQ(CountEdges(open).open, 4);

    // A triangle repeating a vertex is dropped by the clean-up after the first pass, which
    // then looks for holes again; the result is the same closed cube.
    AddTestTriangle(open, 6, 6, 7);
    CQNLFillHole2 again;
    CMonitorLogCapture log;
    ASSERT_EQ(again.FillAllHoles(&open, &open, 10.0f), 0);
    EXPECT_NE(log.Text().find("Pass II, Holes: 0"), std::string::npos) << log.Text();
    EXPECT_EQ(open.GetNumTriangles(), 12);
    const EdgeCensus inPlace = CountEdges(open);
    EXPECT_EQ(inPlace.open + inPlace.inconsistent + inPlace.nonManifold, 0);
}

TEST(FillHole2, EscLeavesTheMeshAsItWasAndDropsThePatchesAlreadyBuilt)
{
    // Two holes (top and bottom): ESC at the first hole, or at the second after the first
    // patch was built; into a copy and in place.
    for (int pumps : {1, 2})
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::to_string(pumps) + (inPlace ? " in place" : " into a copy"));
            CObjTriMesh open, out;
            MakeCube(open);
            CutTriangles(open, [](const float* c) { return c[2] == 0.0f || c[2] == 1.0f; });
            const int triangles = open.GetNumTriangles();
            CScriptedEsc esc(pumps);
            TestFiller filler;
            CObjTriMesh* dst = inPlace ? &open : &out;
            EXPECT_EQ(filler.FillAllHoles(&open, dst, 10.0f), -2);
            EXPECT_EQ(open.GetNumTriangles(), triangles);
            EXPECT_EQ(dst->GetNumTriangles(), triangles) << "the copy holds no patch";
            EXPECT_EQ(CountEdges(*dst).open, 8);
            ASSERT_EQ(filler.m_Holes.size(), 2u);
            for (const auto& hole : filler.m_Holes)
                EXPECT_EQ(hole.m_pPatch, nullptr);
            EXPECT_EQ(esc.m_UI.m_Progress.back(), 0);
        }
}

TEST(FillHole2, AreaLimitIsStrictAndClosedMeshesStayUnchanged)
{
    CObjTriMesh open;
    MakeOpenCube(open);
    TestFiller probe;
    ASSERT_EQ(probe.FindHoles(&open), 1);
    const float area = probe.m_Holes[0].m_fSize;
    EXPECT_NEAR(area, 1.0f, 0.1f);

    struct Case {
        float limit;
        int openEdges;
    } cases[] = {{area, 4}, {std::nextafter(area, 100.0f), 0}, {0.5f * area, 4}, {-1.0f, 4}};
    for (const Case& c : cases) {
        CObjTriMesh out;
        CQNLFillHole2 filler;
        ASSERT_EQ(filler.FillAllHoles(&open, &out, c.limit), 0);
        EXPECT_EQ(CountEdges(out).open, c.openEdges) << "limit " << c.limit;
    }

    // A closed mesh, filled in place, keeps every point and triangle.
    CObjTriMesh sphere, before;
    MakeIcosphere(sphere, 2);
    before = sphere;
    CQNLFillHole2 filler;
    EXPECT_EQ(filler.FindHoles(&sphere), 0);
    ASSERT_EQ(filler.FillAllHoles(&sphere, &sphere, 1000.0f), 0);
    ASSERT_EQ(sphere.GetNumTriangles(), before.GetNumTriangles());
    ASSERT_EQ(sphere.GetNumPoints(), before.GetNumPoints());
    for (int i = 0; i < sphere.GetNumTriangles(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(sphere.m_Triangles[i].v[k], before.m_Triangles[i].v[k]);
    for (int i = 0; i < sphere.GetNumPoints(); ++i)
        EXPECT_EQ(sphere.m_Points[i].x, before.m_Points[i].x);
}

TEST(FillHole2, DegenerateInputFailsWithoutHarm)
{
    CQNLFillHole2 filler;
    EXPECT_EQ(filler.FillHole(0, -1, 1), -1);                  // nothing found yet
    EXPECT_EQ(filler.FillAllHoles(nullptr, nullptr, 10.0f), -1);
    CObjTriMesh empty;
    EXPECT_EQ(filler.FindHoles(&empty), 0);
    EXPECT_EQ(filler.FindHoles(nullptr), 0);
    EXPECT_EQ(filler.FillAllHoles(&empty, &empty, 10.0f), 0);
    EXPECT_EQ(empty.GetNumTriangles(), 0);

    CObjTriMesh open;
    MakeOpenCube(open);
    TestFiller probe;
    ASSERT_EQ(probe.FindHoles(&open), 1);
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(probe.FillHole(index, -1, 1), -1);
        EXPECT_EQ(probe.GetHoleBoundary(index), nullptr);
        EXPECT_EQ(probe.GetHolePatch(index), nullptr);
    }
    // A point limit refuses boundaries of that many points or more.
    EXPECT_EQ(probe.FillHole(0, 4, 1), -1);
    EXPECT_EQ(probe.GetHolePatch(0), nullptr);
    // A boundary cut to two points cannot be triangulated; the host stays as it was.
    probe.m_Holes[0].m_pBoundary->m_Points.resize(2);
    EXPECT_EQ(probe.FillHole(0, -1, 1), -1);
    EXPECT_EQ(probe.GetHolePatch(0), nullptr);
    EXPECT_EQ(open.GetNumTriangles(), 10);
}

TEST(FillHole2, FreeTrianglesAreNoHolesAndThreePointHolesGetOneTriangle)
{
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 1);
    // Remove one triangle (a three-point hole) and add a free triangle far away.
    const CQNLMeshTri removed = mesh.m_Triangles[5];
    mesh.m_Triangles.erase(mesh.m_Triangles.begin() + 5);
    const int a = AddTestPoint(mesh, 10, 0, 0), b = AddTestPoint(mesh, 11, 0, 0), c = AddTestPoint(mesh, 10, 1, 0);
    AddTestTriangle(mesh, a, b, c);
    const int triangles = mesh.GetNumTriangles();

    CQNLFillHole2 filler;
    filler.m_fRefineFactor = -1.0f;
    ASSERT_EQ(filler.FindHoles(&mesh), 1);
    EXPECT_EQ(filler.GetHoleBoundary(0)->GetNumPoints(), 3);
    ASSERT_EQ(filler.FillHole(0, -1, 0), 0);
    const CObjTriMesh* patch = filler.GetHolePatch(0);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->GetNumTriangles(), 1);
    EXPECT_EQ(patch->GetNumPoints(), 3);
    EXPECT_EQ(patch->m_Triangles[0].v[0], 2);
    EXPECT_EQ(patch->m_Triangles[0].v[1], 1);
    EXPECT_EQ(patch->m_Triangles[0].v[2], 0);
    EXPECT_EQ(patch->m_nScanId, -2);
    EXPECT_EQ(mesh.GetNumTriangles(), triangles);              // not merged yet

    // Merging twice appends the patch once; it closes the removed triangle's corners.
    filler.MergeAllPatches();
    filler.MergeAllPatches();
    ASSERT_EQ(mesh.GetNumTriangles(), triangles + 1);
    std::array<int, 3> got = {mesh.m_Triangles.back().v[0], mesh.m_Triangles.back().v[1], mesh.m_Triangles.back().v[2]};
    std::array<int, 3> want = {removed.v[0], removed.v[1], removed.v[2]};
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_EQ(census.open, 3);                                  // the free triangle's outline
    EXPECT_EQ(census.inconsistent, 0);
}

TEST(FillHole2, FlatHolesAreTiledExactlyAndRefinedInTheirPlane)
{
    // An L-shaped hole of 6 unit squares in a flat sheet: its rim has collinear runs and a
    // reflex corner, so a wrong triangle would leave the hole or lie on a line.
    auto makeSheet = [](CObjTriMesh& sheet) {
        MakeSheet(sheet, 8, 8, 1.0f);
        CutTriangles(sheet, [](const float* c) {
            const bool column = c[0] > 2 && c[0] < 3 && c[1] > 2 && c[1] < 6;
            const bool foot = c[0] > 3 && c[0] < 5 && c[1] > 2 && c[1] < 3;
            return column || foot;
        });
    };
    for (float factor : {-1.0f, 0.4f}) {
        CObjTriMesh sheet;
        makeSheet(sheet);
        const int before = sheet.GetNumTriangles(), points = sheet.GetNumPoints();
        CQNLFillHole2 filler;
        filler.m_fRefineFactor = factor;
        ASSERT_EQ(filler.FindHoles(&sheet), 2);                 // the hole, then the outline
        EXPECT_EQ(filler.GetHoleBoundary(0)->GetNumPoints(), 14);
        EXPECT_EQ(filler.GetHoleBoundary(1)->GetNumPoints(), 32);
        ASSERT_EQ(filler.FillHole(0, -1, 1), 0);
        EXPECT_NEAR(TotalArea(sheet, before), 6.0, 1e-4) << factor;
        CQNLMathCore math;
        for (int i = before; i < sheet.GetNumTriangles(); ++i) {
            const CQNLMeshTri& t = sheet.m_Triangles[i];
            EXPECT_GT(math.TriangleArea(&sheet.m_Points[t.v[0]].x, &sheet.m_Points[t.v[1]].x, &sheet.m_Points[t.v[2]].x), 1e-3f);
            EXPECT_GT(t.nz, 0.99f);
        }
        for (const CQNLPt& p : sheet.m_Points)
            EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        const EdgeCensus census = CountEdges(sheet);
        EXPECT_EQ(census.open, 32) << factor;
        EXPECT_EQ(census.inconsistent + census.nonManifold, 0);
        if (factor < 0)
            EXPECT_EQ(sheet.GetNumPoints(), points);
        else
            EXPECT_GT(sheet.GetNumPoints(), points);              // refined: new inner points
    }
}

TEST(FillHole2, CurvedHolesAreFairedTowardsTheSurface)
{
    // A cap cut from a sphere of radius 10 (rim at z ~ 8.9): the faired patch's new points lie
    // close to the sphere, the single smoothing step leaves them well inside it, and the bare
    // triangulation adds none.
    struct Case {
        bool smoothOnly;
        float refine;
        float minRadius, maxRadius;
    } cases[] = {{false, 1.5f, 9.6f, 10.1f}, {true, 1.5f, 8.5f, 9.9f}, {false, -1.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        CObjTriMesh sphere;
        MakeIcosphere(sphere, 3, 10.0f);
        CutTriangles(sphere, [](const float* p) { return p[2] > 8.5f; });
        const int points = sphere.GetNumPoints();

        CQNLFillHole2 filler;
        filler.m_bSmoothingOnly = c.smoothOnly;
        filler.m_fRefineFactor = c.refine;
        ASSERT_EQ(filler.FindHoles(&sphere), 1);
        ASSERT_EQ(filler.FillHole(0, -1, 1), 0);
        const EdgeCensus census = CountEdges(sphere);
        EXPECT_EQ(census.open + census.inconsistent + census.nonManifold, 0);
        if (c.refine < 0) {
            EXPECT_EQ(sphere.GetNumPoints(), points);
            continue;
        }
        EXPECT_GT(sphere.GetNumPoints(), points + 10);
        float lo = 100.0f, hi = 0.0f;
        for (int i = points; i < sphere.GetNumPoints(); ++i) {
            const CQNLPt& p = sphere.m_Points[i];
            const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            lo = std::min(lo, r), hi = std::max(hi, r);
        }
        EXPECT_GE(lo, c.minRadius) << "smoothing only " << c.smoothOnly;
        EXPECT_LE(hi, c.maxRadius) << "smoothing only " << c.smoothOnly;
    }
}

TEST(FillHole2, LongBoundariesAreLeftToSingleFills)
{
    // A 125 x 125 square hole has a 500-point rim: the automatic filling leaves it open, a
    // single fill with the coarse split search (every 51st vertex) closes it.
    CObjTriMesh sheet, out;
    MakeSheet(sheet, 131, 131, 0.1f);
    CutTriangles(sheet, [](const float* c) { return c[0] > 0.3f && c[0] < 12.8f && c[1] > 0.3f && c[1] < 12.8f; });
    CQNLFillHole2 automatic;
    ASSERT_EQ(automatic.FillAllHoles(&sheet, &out, 1000.0f), 0);
    EXPECT_EQ(out.GetNumTriangles(), sheet.GetNumTriangles());

    CQNLFillHole2 single;
    single.m_nSplitDivisor = 10;
    single.m_fRefineFactor = -1.0f;
    ASSERT_EQ(single.FindHoles(&sheet), 2);
    ASSERT_EQ(single.GetHoleBoundary(0)->GetNumPoints(), 500);
    ASSERT_EQ(single.FillHole(0, -1, 1), 0);
    EXPECT_NEAR(TotalArea(sheet), 13.1 * 13.1, 0.05);
    const EdgeCensus census = CountEdges(sheet);
    EXPECT_EQ(census.open, 4 * 131);
    EXPECT_EQ(census.inconsistent + census.nonManifold, 0);
}

TEST(FillHole2, ScanKeepsItsOpenBaseWhenTheOtherHolesAreFilled)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadScanWithHoles(scan, {4000}, {12000}));
    const EdgeCensus before = CountEdges(scan);

    // The scan import's pattern: all holes but the largest (the open base), one by one.
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    const int holes = filler.FindHoles(&scan);
    ASSERT_EQ(holes, 3);
    const int base = filler.GetHoleBoundary(holes - 1)->GetNumPoints();
    EXPECT_EQ(base, 400);
    for (int i = 0; i + 1 < holes; ++i)
        EXPECT_EQ(filler.FillHole(i, -1, 1), 0) << i;

    CQNLFillHole2 check;
    ASSERT_EQ(check.FindHoles(&scan), 1);
    EXPECT_EQ(check.GetHoleBoundary(0)->GetNumPoints(), base);
    const EdgeCensus after = CountEdges(scan);
    EXPECT_EQ(after.open, base);
    EXPECT_LE(after.inconsistent, before.inconsistent);
    EXPECT_LE(after.nonManifold, before.nonManifold);
}

TEST(FillHole2, FillingHolesTogetherLeavesTheHostAsFillingThemOneByOne)
{
    // FillHoles updates box, normals and (when no patch reads it) the edge list once at the
    // end; the host must end exactly as FillHole(i, limit, 1) hole after hole leaves it, for
    // smoothed, faired and bare patches, with a hole refused by the boundary limit between.
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadScanWithHoles(scan, {2000, 6000, 9000}, {12000, 14000}));
    scan.CalcNormals();
    const struct {
        bool smoothOnly;
        float refine;
        int limit;
    } cases[] = {{true, 1.5f, -1}, {false, 1.5f, -1}, {true, -1.0f, -1}, {true, 1.5f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "smoothing only " << c.smoothOnly << ", refine " << c.refine
                                        << ", limit " << c.limit);
        CObjTriMesh single(scan), together(scan);
        CQNLFillHole2 one, all;
        for (CQNLFillHole2* f : {&one, &all}) {
            f->m_bSmoothingOnly = c.smoothOnly;
            f->m_fRefineFactor = c.refine;
        }
        const int holes = one.FindHoles(&single);
        ASSERT_EQ(all.FindHoles(&together), holes);
        ASSERT_EQ(holes, 6);
        int merged = 0;
        for (int i = 0; i + 1 < holes; ++i)
            merged += one.FillHole(i, c.limit, 1) == 0 ? 1 : 0;
        EXPECT_EQ(all.FillHoles(0, holes - 1, c.limit), merged);
        EXPECT_EQ(merged, c.limit > 0 ? 2 : 5);

        ASSERT_EQ(together.m_Points.size(), single.m_Points.size());
        ASSERT_EQ(together.m_Triangles.size(), single.m_Triangles.size());
        EXPECT_EQ(std::memcmp(together.m_Points.data(), single.m_Points.data(),
                              single.m_Points.size() * sizeof(CQNLPt)), 0);
        EXPECT_EQ(std::memcmp(together.m_Triangles.data(), single.m_Triangles.data(),
                              single.m_Triangles.size() * sizeof(CQNLMeshTri)), 0);
        EXPECT_EQ(together.m_CreaseTriangles, single.m_CreaseTriangles);
        EXPECT_EQ(together.m_CreaseNormals, single.m_CreaseNormals);
        EXPECT_EQ(together.m_CornerNormalIndices, single.m_CornerNormalIndices);
        float a[6], b[6];
        single.GetBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
        together.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_TRUE(std::equal(a, a + 6, b));
        EXPECT_EQ(DifferingEdgeEntries(single, together), 0);
    }
}
