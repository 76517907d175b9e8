// Tolerance reduction by vertex removal: one vertex at a time on small fixtures (flat fans,
// creases, corners, borders, non-manifold and degenerate fans, the acceptance tests), the
// passes and entries (slabs, stop limit, ESC, in place, thread independence, the log) and
// real scans whose reduced surface stays within the tolerance of every original vertex.
// The reduction family's state-only function object starts with its fixed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <omp.h>

#include "core/model/CCancelException.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/reduction/CQNLSimplifyMesh.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using Pt = CReduceSTLFunc::CReducePoint;
using Tri = CReduceSTLFunc::CReduceTriangle;

// Triangular lattice of (n + 1) x (n + 1) points with unit sides in the plane z = 0 (every
// inner vertex has a regular hexagon as ring); facing +z, or -z when flipped.
void MakeLattice(CObjTriMesh& mesh, int n, bool flipped = false)
{
    mesh.Clear();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            AddTestPoint(mesh, i + 0.5f * j, j * std::sqrt(3.0f) / 2.0f, 0.0f);
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i, j + 1), d = id(i + 1, j + 1);
            if (flipped) {
                AddTestTriangle(mesh, a, c, b);
                AddTestTriangle(mesh, b, c, d);
            } else {
                AddTestTriangle(mesh, a, b, c);
                AddTestTriangle(mesh, b, d, c);
            }
        }
    mesh.CalcBoundingBox();
}

// Two unit-spaced square sheets meeting at a crease along the y axis: z = 0 for x <= 0 and the
// second sheet turned up by the angle (degrees) about the y axis.
void MakeCrease(CObjTriMesh& mesh, int n, float degrees)
{
    mesh.Clear();
    const float a = degrees * 3.14159265f / 180.0f;
    for (int j = 0; j <= n; ++j)
        for (int i = -n; i <= n; ++i) {
            const float s = static_cast<float>(i);
            if (i <= 0)
                AddTestPoint(mesh, s, static_cast<float>(j), 0.0f);
            else
                AddTestPoint(mesh, s * std::cos(a), static_cast<float>(j), s * std::sin(a));
        }
    const int w = 2 * n + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < 2 * n; ++i) {
            const int p = j * w + i;
            AddTestTriangle(mesh, p, p + 1, p + w + 1);
            AddTestTriangle(mesh, p, p + w + 1, p + w);
        }
    mesh.CalcBoundingBox();
}

// A reducer whose cloud is built from the mesh and prepared for single ReducePoint calls (no
// pass runs).
struct Prepared {
    CReduceSTLFunc f;
    CReduceSTLFunc::Cloud cloud;
    Prepared(const CObjTriMesh& mesh, float tolerance, int fixedBoundary = 1, float quality = 0.05f,
             float maxEdge = -1.0f)
    {
        f.m_bVerbose = 0;
        f.m_bProgress = 0;
        f.m_fTolerance = tolerance;
        f.m_CloudFunc.BuildFromMesh(&mesh, &cloud);
        f.ReduceCloud(&cloud, tolerance, 0.0f, quality, fixedBoundary, 0, maxEdge, 1);
    }
    Pt* P(int i) { return cloud.m_Points[static_cast<size_t>(i)]; }
    int Reduce(int i, int& cls) { return f.ReducePoint(P(i), f.m_fTolerance, 0.0f, cls); }
    int LiveTriangles() const
    {
        int n = 0;
        for (const Tri* t : cloud.m_Triangles)
            n += t->mark != -1;
        return n;
    }
    // Every live triangle's normal from its corner order (not the stored one).
    float MinNormalZ(float sign) const
    {
        float worst = 1.0f;
        for (const Tri* t : cloud.m_Triangles) {
            if (t->mark == -1)
                continue;
            const Pt *A = t->corners[0], *B = t->corners[1], *C = t->corners[2];
            const float z = (B->x - A->x) * (C->y - A->y) - (B->y - A->y) * (C->x - A->x);
            worst = std::min(worst, sign * z);
        }
        return worst;
    }
};

int Reduce(CObjTriMesh& source, CObjTriMesh& out, float tolerance, int fixedBoundary = 1, int iterations = 50,
           float maxEdge = -1.0f, float featureCos = 0.0f)
{
    CReduceSTLFunc f;
    f.m_bVerbose = 0;
    f.m_bProgress = 0;
    return f.ReduceMesh(&source, &out, tolerance, featureCos, 0.05f, fixedBoundary, iterations, maxEdge);
}

bool ReadScan(const std::string& file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath("dental/" + file);
    CQNLImportData reader(1);
    const std::string ext = file.substr(file.rfind('.') + 1);
    if (ext == "ply")
        return reader.ReadPLY(path, &mesh) == 0;
    if (ext == "obj")
        return reader.ReadOBJ(path, &mesh) == 0;
    return reader.ReadSTL(path, &mesh) == 0;
}

} // namespace

TEST(ReduceSTLFunc, TriangleQualityAndLongestSide)
{
    MeshTestApp();
    Pt a(0, 0, 0), b(1, 0, 0), c(0.5f, std::sqrt(3.0f) / 2.0f, 0), far(10, 0, 0);
    EXPECT_NEAR(CReduceSTLFunc::TriangleQuality(&a, &b, &c), 0.2887f, 1e-4f);
    EXPECT_EQ(CReduceSTLFunc::TriangleQuality(&a, &a, &a), 0.0f);
    EXPECT_NEAR(CReduceSTLFunc::TriangleQuality(&a, &b, &far), 0.0f, 1e-3f);
    EXPECT_TRUE(CReduceSTLFunc::CheckMaxEdgeLength(std::vector<Pt*>{}, 0.0f));
    const std::vector<Pt*> tri{&a, &b, &c};
    EXPECT_TRUE(CReduceSTLFunc::CheckMaxEdgeLength(tri, 1.0f));
    EXPECT_FALSE(CReduceSTLFunc::CheckMaxEdgeLength(tri, 0.99f));
}

TEST(ReduceSTLFunc, FlatHexagonVertexGoesAndTheHoleTakesItsNeighboursOrientation)
{
    MeshTestApp();
    for (bool flipped : {false, true}) {
        CObjTriMesh lattice;
        MakeLattice(lattice, 4, flipped);
        Prepared r(lattice, 0.01f);
        const int centre = 2 * 5 + 2;
        const int before = r.LiveTriangles();
        ASSERT_EQ(r.P(centre)->triangles.size(), 6u);
        int cls = -9;
        EXPECT_EQ(r.Reduce(centre, cls), 1) << flipped;
        EXPECT_EQ(cls, 0);
        EXPECT_EQ(r.P(centre)->state, -1);
        EXPECT_TRUE(r.P(centre)->triangles.empty());
        EXPECT_EQ(r.LiveTriangles(), before - 2) << "the hexagon holds four triangles";
        EXPECT_GT(r.MinNormalZ(flipped ? -1.0f : 1.0f), 0.0f) << "orientation of the neighbours, flipped " << flipped;
        // The removed vertex is charged to exactly one of the new triangles.
        int charged = 0;
        for (const Tri* t : r.cloud.m_Triangles)
            for (const Pt* q : t->attached)
                charged += q == r.P(centre) && t->mark != -1;
        EXPECT_EQ(charged, 1);
    }
}

TEST(ReduceSTLFunc, ValenceThreeVertexBecomesOneTriangle)
{
    MeshTestApp();
    CObjTriMesh mesh;
    // A big triangle split at its centroid, inside a ring of three more triangles.
    const int a = AddTestPoint(mesh, 0, 0, 0), b = AddTestPoint(mesh, 4, 0, 0), c = AddTestPoint(mesh, 2, 3, 0);
    const int p = AddTestPoint(mesh, 2, 1, 0);
    const int d = AddTestPoint(mesh, 2, -3, 0), e = AddTestPoint(mesh, 5, 3, 0), g = AddTestPoint(mesh, -1, 3, 0);
    AddTestTriangle(mesh, a, b, p);
    AddTestTriangle(mesh, b, c, p);
    AddTestTriangle(mesh, c, a, p);
    AddTestTriangle(mesh, a, d, b);
    AddTestTriangle(mesh, b, e, c);
    AddTestTriangle(mesh, c, g, a);
    Prepared r(mesh, 0.01f);
    int cls;
    EXPECT_EQ(r.Reduce(p, cls), 1);
    EXPECT_EQ(cls, 0);
    EXPECT_EQ(r.LiveTriangles(), 4);
    EXPECT_GT(r.MinNormalZ(1.0f), 0.0f);
}

TEST(ReduceSTLFunc, CreaseAtRightAngleIsReducedAlongItselfAndKept)
{
    MeshTestApp();
    CObjTriMesh crease;
    MakeCrease(crease, 4, 90.0f);
    {
        Prepared r(crease, 0.01f);
        const int onCrease = 2 * 9 + 4; // row 2, x = 0
        int cls;
        EXPECT_EQ(r.Reduce(onCrease, cls), 1);
        EXPECT_EQ(cls, 1);
    }
    CObjTriMesh out;
    ASSERT_EQ(Reduce(crease, out, 0.01f), 0);
    EXPECT_LT(out.GetNumTriangles(), crease.GetNumTriangles() / 2);
    // Every triangle lies in one of the two planes: the crease survives.
    for (const CQNLMeshTri& t : out.m_Triangles) {
        bool flat = true, upright = true;
        for (int v : t.v) {
            flat = flat && std::fabs(out.m_Points[v].z) < 1e-5f;
            upright = upright && std::fabs(out.m_Points[v].x) < 1e-5f;
        }
        EXPECT_TRUE(flat || upright);
    }
    EXPECT_LE(MaxDeviation(crease, out), 0.01f);
    // Bent by 30 degrees the crease vertex is an ordinary simple vertex.
    CObjTriMesh soft;
    MakeCrease(soft, 4, 30.0f);
    Prepared r(soft, 0.01f);
    Pt* q = r.P(2 * 9 + 4);
    std::vector<Pt*> ring;
    Pt *f1, *f2;
    EXPECT_EQ(r.f.ClassifyVertex(q, 0.0f, ring, f1, f2), 0);
    EXPECT_EQ(ring.size(), 6u);
}

TEST(ReduceSTLFunc, CornersComplexFansAndBordersStay)
{
    MeshTestApp();
    // Cube corners: three sharp edges.
    CObjTriMesh cube;
    MakeCube(cube, 1.0f);
    CObjTriMesh out;
    ASSERT_EQ(Reduce(cube, out, 0.1f), 0);
    EXPECT_EQ(out.GetNumPoints(), 8);
    EXPECT_EQ(out.GetNumTriangles(), 12);
    {
        // Faces meeting at exactly 90 degrees are sharp below a feature cosine above 0.
        Prepared r(cube, 10.0f);
        std::vector<Pt*> ring;
        Pt *f1, *f2;
        EXPECT_EQ(r.f.ClassifyVertex(r.P(0), 0.5f, ring, f1, f2), 2);
        r.f.m_nFixedBoundary = 0;
        int cls;
        EXPECT_EQ(r.f.ReducePoint(r.P(0), 10.0f, 0.5f, cls), 0) << "never removed, whatever the tolerance";
    }

    // Two fans meeting at one vertex (a bow tie): class 3, kept.
    CObjTriMesh bow;
    const int c = AddTestPoint(bow, 0, 0, 0);
    const int a1 = AddTestPoint(bow, 1, 0, 0), a2 = AddTestPoint(bow, 1, 1, 0), a3 = AddTestPoint(bow, 0, 1, 0);
    const int b1 = AddTestPoint(bow, -1, 0, 0), b2 = AddTestPoint(bow, -1, -1, 0), b3 = AddTestPoint(bow, 0, -1, 0);
    AddTestTriangle(bow, c, a1, a2);
    AddTestTriangle(bow, c, a2, a3);
    AddTestTriangle(bow, c, a3, a1);
    AddTestTriangle(bow, c, b1, b2);
    AddTestTriangle(bow, c, b2, b3);
    AddTestTriangle(bow, c, b3, b1);
    {
        Prepared r(bow, 1.0f);
        int cls;
        EXPECT_EQ(r.Reduce(c, cls), 0);
        EXPECT_EQ(cls, 3);
    }
    // An edge of three triangles: the walk meets it (open fan, no border chain), kept.
    CObjTriMesh fin;
    const int p = AddTestPoint(fin, 0, 0, 0), q = AddTestPoint(fin, 0, 1, 0);
    const int u = AddTestPoint(fin, 1, 0.5f, 0), v = AddTestPoint(fin, -1, 0.5f, 0), w = AddTestPoint(fin, 0, 0.5f, 1);
    AddTestTriangle(fin, p, u, q);
    AddTestTriangle(fin, p, q, v);
    AddTestTriangle(fin, p, q, w);
    {
        Prepared r(fin, 1.0f, 0);
        std::vector<Pt*> ring;
        Pt *f1, *f2;
        EXPECT_EQ(r.f.ClassifyVertex(r.P(p), 0.0f, ring, f1, f2), 4);
        EXPECT_TRUE(ring.empty());
        int cls;
        EXPECT_EQ(r.Reduce(p, cls), 0);
    }

    // A straight border: kept with fixed boundary 1; with 0 removed, the fan losing one triangle.
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 1.0f);
    const int border = 2; // (2, 0), the middle of the lower side
    for (int fixed : {1, 0}) {
        Prepared r(sheet, 0.01f, fixed);
        const int fan = static_cast<int>(r.P(border)->triangles.size());
        const int before = r.LiveTriangles();
        int cls;
        EXPECT_EQ(r.Reduce(border, cls), fixed ? 0 : 1) << fixed;
        EXPECT_EQ(cls, 4);
        EXPECT_EQ(r.LiveTriangles(), fixed ? before : before - 1) << fan;
    }
}

TEST(ReduceSTLFunc, DegenerateTrianglesAroundAVertexLeaveTheCloud)
{
    MeshTestApp();
    CObjTriMesh lattice;
    MakeLattice(lattice, 4);
    const int centre = 2 * 5 + 2;
    AddTestTriangle(lattice, centre, centre, 0);
    Prepared r(lattice, 0.01f);
    Tri* degenerate = r.cloud.m_Triangles.back();
    std::vector<Pt*> ring;
    Pt *f1, *f2;
    EXPECT_EQ(r.f.ClassifyVertex(r.P(centre), 0.0f, ring, f1, f2), 0);
    EXPECT_EQ(degenerate->mark, -1);
    EXPECT_EQ(r.P(centre)->triangles.size(), 6u);
    EXPECT_TRUE(r.P(0)->triangles.size() == 1u) << "taken out of its other corner's list too";
}

TEST(ReduceSTLFunc, AcceptanceTestsRefuseARemoval)
{
    MeshTestApp();
    CObjTriMesh lattice;
    MakeLattice(lattice, 4);
    const int centre = 2 * 5 + 2;
    // A longest side below the hexagon's diagonals.
    {
        Prepared r(lattice, 0.01f, 1, 0.05f, 1.5f);
        int cls;
        EXPECT_EQ(r.Reduce(centre, cls), 0);
        EXPECT_EQ(r.P(centre)->state, 0);
    }
    // An earlier removed point that the new triangles would leave too far behind.
    {
        Prepared r(lattice, 0.01f);
        Pt* lost = new Pt(2.5f, 1.7f, 0.05f);
        lost->state = -1;
        r.cloud.m_Points.push_back(lost);
        r.P(centre)->triangles.front()->attached.push_back(lost);
        int cls;
        EXPECT_EQ(r.Reduce(centre, cls), 0);
        EXPECT_EQ(cls, 0);
    }
    // The vertex itself off the ring's plane by more than the tolerance.
    {
        CObjTriMesh raised = lattice;
        raised.m_Points[centre].z = 0.02f;
        Prepared r(raised, 0.01f);
        int cls;
        EXPECT_EQ(r.Reduce(centre, cls), 0);
    }
    // A minimal quality above every possible triangulation: accepted only when it improves on
    // the worst triangle it replaces, which regular triangles cannot.
    {
        Prepared r(lattice, 0.01f, 1, 0.29f);
        int cls;
        EXPECT_EQ(r.Reduce(centre, cls), 0);
    }
}

TEST(ReduceSTLFunc, SlabsFollowTheLongestAxisAndKeepSharedPointsForTheBorderList)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 40, 10, 1.0f);
    Prepared r(sheet, 0.01f);
    std::vector<CReduceSTLFunc::Points> parts;
    r.f.SplitPoints(0, 4, parts);
    ASSERT_EQ(parts.size(), 5u);
    size_t total = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        total += parts[k].size();
        for (size_t i = 1; k < 4 && i < parts[k].size(); ++i)
            EXPECT_LE(parts[k][i - 1]->x, parts[k][i]->x);
    }
    EXPECT_EQ(total, r.cloud.m_Points.size());
    EXPECT_FALSE(parts[4].empty());
    // A point of slab 0 shares no triangle with a point of slab 1.
    for (const Pt* p : parts[0])
        for (const Tri* t : p->triangles)
            for (const Pt* c : t->corners)
                EXPECT_EQ(std::count(parts[1].begin(), parts[1].end(), c), 0);
    for (const Pt* p : r.cloud.m_Points)
        EXPECT_EQ(p->state, 0) << "states put back";
    // Fewer points than parts: the first parts take one each.
    CObjTriMesh tiny;
    MakeSheet(tiny, 1, 1, 1.0f);
    Prepared t(tiny, 0.01f);
    t.f.SplitPoints(0, 8, parts);
    EXPECT_EQ(parts[4].size() + parts[5].size() + parts[6].size() + parts[7].size(), 0u);
    EXPECT_EQ(parts[8].size(), 4u) << "every point shares a triangle across slabs";
}

TEST(ReduceSTLFunc, EntriesLogStopAndWorkInPlace)
{
    MeshTestApp();
    CMonitorLogCapture log;
    CObjTriMesh lattice;
    MakeLattice(lattice, 12);
    CObjTriMesh out;
    {
        CReduceSTLFunc f;
        f.m_bVerbose = 0;
        f.m_bProgress = 0;
        ASSERT_EQ(f.ReduceMesh(&lattice, &out, 0.01f, 0.0f, 0.05f, 1, 50, -1.0f), 0);
    }
    EXPECT_TRUE(log.Has("pts: 169, estimated :")) << log.Text();
    EXPECT_EQ(log.Text().find("Start mesh reduction"), std::string::npos) << "not verbose";
    EXPECT_EQ(CountEdges(out).nonManifold + CountEdges(out).inconsistent, 0);
    EXPECT_EQ(CountEdges(out).open, CountEdges(lattice).open) << "the fixed border stays as it was";
    for (const CQNLPt& p : out.m_Points)
        EXPECT_NE(p.nz, 0.0f) << "normals made";
    // Fewer than 100,000 triangles: every iteration runs, even when nothing more goes.
    {
        CReduceSTLFunc f;
        f.m_bProgress = 0;
        CObjTriMesh again;
        ASSERT_EQ(f.ReduceMesh(&lattice, &again, 0.01f, 0.0f, 0.05f, 1, 7, -1.0f), 0);
        EXPECT_TRUE(log.Has("iterations: 7\n"));
        EXPECT_TRUE(log.Has("*** Start mesh reduction:\n"));
        EXPECT_TRUE(log.Has("End mesh reduction***\n\n"));
    }
    // In place.
    CObjTriMesh inPlace = lattice;
    ASSERT_EQ(Reduce(inPlace, inPlace, 0.01f), 0);
    EXPECT_TRUE(SameMesh(inPlace, out));
    // Quick: same triangles, normals given.
    CReduceSTLFunc quick;
    quick.m_bProgress = 0;
    CObjTriMesh q;
    EXPECT_TRUE(quick.ReduceMeshQuick(&lattice, &q, 0.01f, 0.0f, 0.05f, 1, 50, -1.0f));
    EXPECT_EQ(q.GetNumTriangles(), out.GetNumTriangles());
    for (const CQNLMeshTri& t : q.m_Triangles)
        EXPECT_NEAR(std::fabs(t.nz), 1.0f, 1e-5f);
}

TEST(ReduceSTLFunc, EscLeavesTheDestinationAsItWas)
{
    MeshTestApp();
    CMonitorLogCapture log;
    CObjTriMesh sheet, out;
    MakeSheet(sheet, 20, 20, 1.0f);
    MakeCube(out);
    CScriptedEsc esc(1);
    CReduceSTLFunc f;
    f.m_bVerbose = 0;
    EXPECT_EQ(f.ReduceMesh(&sheet, &out, 0.01f, 0.0f, 0.05f, 1, 50, -1.0f), -2);
    EXPECT_EQ(out.GetNumTriangles(), 12);
    EXPECT_TRUE(log.Has("Total reducing time"));
    EXPECT_TRUE(log.Has("Aborted!\n\n"));
    // The quick entry lets the cancel through.
    CScriptedEsc again(1);
    EXPECT_THROW(f.ReduceMeshQuick(&sheet, &out, 0.01f, 0.0f, 0.05f, 1, 50, -1.0f), CCancelException);
}

TEST(ReduceSTLFunc, RealScansStayWithinTheToleranceOnAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    struct Case {
        const char* file;
        float tolerance;
    };
    for (const Case& c : {Case{"upper_ios_100k.stl", 0.02f}, Case{"lower_full_16k.ply", 0.05f}, Case{"arch_12k.obj", 0.05f}}) {
        CObjTriMesh raw;
        ASSERT_TRUE(ReadScan(c.file, raw)) << c.file;
        // Without the scan's own multi-edges and single vertex connections, which the entry's
        // clean-up would otherwise cut out of the result.
        CQNLMeshFunc func;
        CObjTriMesh scan;
        func.RemoveMultiEdges(&raw, &scan);
        func.ClearSingleVertexConnections(&scan, &scan, 1);
        CObjTriMesh one, many;
        CReduceSTLFunc f1, f4;
        f1.m_bProgress = f4.m_bProgress = 0;
        f1.m_nThreads = 1;
        f4.m_nThreads = 4;
        ASSERT_EQ(f1.ReduceMesh(&scan, &one, c.tolerance, 0.0f, 0.05f, 1, 50, -1.0f), 0) << c.file;
        ASSERT_EQ(f4.ReduceMesh(&scan, &many, c.tolerance, 0.0f, 0.05f, 1, 50, -1.0f), 0) << c.file;
        EXPECT_TRUE(SameMesh(one, many)) << c.file;
        EXPECT_LT(one.GetNumTriangles(), scan.GetNumTriangles()) << c.file;
        // Every original vertex lies within the tolerance of the result (float slack).
        EXPECT_LE(MaxDeviation(scan, one), c.tolerance * 1.001f) << c.file;
        const EdgeCensus census = CountEdges(one);
        EXPECT_EQ(census.nonManifold, 0) << c.file;
        // The raw scan through the quick entry (no clean-up) keeps the guarantee as well.
        CObjTriMesh quick;
        EXPECT_TRUE(f1.ReduceMeshQuick(&raw, &quick, c.tolerance, 0.0f, 0.05f, 1, 50, -1.0f));
        EXPECT_LE(MaxDeviation(raw, quick), c.tolerance * 1.001f) << c.file;
        std::printf("%s: %d -> %d triangles at %.3f mm\n", c.file, scan.GetNumTriangles(), one.GetNumTriangles(),
                    c.tolerance);
    }
}

TEST(SimplifyMesh, StartsEmptyWithItsFixedValuesAndTheProcessorCount)
{
    const CQNLSimplifyMesh simplify;
    EXPECT_EQ(simplify.m_nCounter, 0);
    EXPECT_TRUE(simplify.m_Items.empty() && simplify.m_Groups.empty() && simplify.m_Marks.empty());
    EXPECT_EQ(simplify.m_nFirst, 0);
    EXPECT_EQ(simplify.m_fLimit, -1.0f);
    EXPECT_EQ(simplify.m_nSecond, 0);
    EXPECT_EQ(simplify.m_nStep, 1);
    EXPECT_EQ(simplify.m_nProcessors, omp_get_num_procs());
}
