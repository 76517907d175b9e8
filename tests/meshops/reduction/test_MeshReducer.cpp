// Quadric edge-collapse reduction: the quadric algebra and its solve, targets at and below the
// count, borders kept or reduced, corners found by the optimal placement, cancel, thread
// independence and a real scan measured both ways.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "meshops/reduction/CQNLMeshReducer.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using Position = std::tuple<float, float, float>;

int Reduce(CObjTriMesh& source, CObjTriMesh& out, int target, int border = 0, int weighted = 0, int placement = 0)
{
    CQNLMeshReducer reducer;
    reducer.m_nPlacement = placement;
    return reducer.ReduceMesh(&source, &out, target, border, weighted);
}

// Positions of the vertices on open edges.
std::set<Position> BorderPositions(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(t.v[k], t.v[(k + 1) % 3]), std::max(t.v[k], t.v[(k + 1) % 3])}];
    std::set<Position> out;
    for (const auto& [e, n] : uses)
        if (n == 1)
            for (int v : {e.first, e.second})
                out.insert({mesh.m_Points[v].x, mesh.m_Points[v].y, mesh.m_Points[v].z});
    return out;
}

void ExpectClean(const CObjTriMesh& mesh, int open = 0)
{
    const EdgeCensus e = CountEdges(mesh);
    EXPECT_EQ(e.open, open);
    EXPECT_EQ(e.nonManifold, 0);
    EXPECT_EQ(e.inconsistent, 0);
}

// A cube of side 2 with finely tessellated faces (edge division twice, so the faces get inner
// vertices too); every triangle keeps its face's exact normal.
void MakeFineCube(CObjTriMesh& cube)
{
    CObjTriMesh coarse, middle;
    MakeCube(coarse, 2.0f);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&coarse, &middle, 0.5f, 0), 0);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&middle, &cube, 0.2f, 0), 0);
    cube.UpdateEdges();
}

} // namespace

TEST(MeshReducer, QuadricsCostsAndTheSolve)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 1.0f, 2.0f);
    CQNLMeshReducer reducer;
    reducer.m_vShift[0] = 1.0f, reducer.m_vShift[2] = 0.5f;
    // The plane z = 2 through a triangle: the cost of a point is its squared distance.
    CQuadric q;
    reducer.CalcFaceQuadric(&sheet, 0, &sheet.m_Points[sheet.m_Triangles[0].v[0]].x, 0, q);
    reducer.m_vQuadrics = {q, CQuadric{}};
    const float above[3] = {7.0f, -3.0f, 5.0f}, on[3] = {0.3f, 0.9f, 2.0f};
    EXPECT_NEAR(reducer.CalcCollapseCost(above, 0, 1, false), 9.0, 1e-9);
    EXPECT_NEAR(reducer.CalcCollapseCost(on, 0, 1, false), 0.0, 1e-9);
    // Size weighting multiplies by the area (half a unit square).
    CQuadric w;
    reducer.CalcFaceQuadric(&sheet, 0, &sheet.m_Points[sheet.m_Triangles[0].v[0]].x, 1, w);
    EXPECT_NEAR(w.c, 0.5 * q.c, 1e-6);
    EXPECT_NEAR(w.zz, 0.5, 1e-6);

    // Three planes through (1, 2, 3) give that point back; one plane (rank 1) does not solve.
    const float packed[6] = {1, 0, 0, 1, 0, 1}, b[3] = {-0.0f, -1.0f, -2.5f};
    float x[3];
    ASSERT_EQ(reducer.SolveQuadric(1e-6f, packed, b, x), 0);
    EXPECT_NEAR(x[0], 1.0f, 1e-6f);
    EXPECT_NEAR(x[1], 1.0f, 1e-6f);
    EXPECT_NEAR(x[2], 3.0f, 1e-6f);
    const float flat[6] = {0, 0, 0, 0, 0, 1}, bz[3] = {0, 0, -1};
    EXPECT_EQ(reducer.SolveQuadric(1e-6f, flat, bz, x), -1);
    const float nearlyFlat[6] = {1e-8f, 0, 0, 1e-8f, 0, 1};
    EXPECT_EQ(reducer.SolveQuadric(1e-6f, nearlyFlat, bz, x), -1) << "badly conditioned";

    // On a flat sheet the optimal position falls back to the midpoint.
    reducer.Init(&sheet, 0, 0);
    float p[3];
    reducer.CalcOptimalPosition(5, 6, p);
    float a[3], c[3];
    reducer.m_HalfEdges.GetVertexPosition(5, a[0], a[1], a[2]);
    reducer.m_HalfEdges.GetVertexPosition(6, c[0], c[1], c[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(p[i], (a[i] + c[i]) * 0.5f);
}

TEST(MeshReducer, TargetAtTheCountKeepsTheMeshWithoutItsMultiEdges)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 5.0f);
    const int n = sphere.GetNumTriangles();
    CObjTriMesh same;
    ASSERT_EQ(Reduce(sphere, same, n), 0);
    EXPECT_EQ(same.GetNumTriangles(), n);
    EXPECT_EQ(same.GetNumPoints(), sphere.GetNumPoints());
    ExpectClean(same);

    // A fin on an edge: the three triangles at that edge go, nothing is collapsed.
    const CQNLMeshTri t0 = sphere.m_Triangles[0];
    AddTestTriangle(sphere, t0.v[0], t0.v[1], AddTestPoint(sphere, 9.0f, 9.0f, 9.0f));
    sphere.UpdateEdges();
    CObjTriMesh fin;
    ASSERT_EQ(Reduce(sphere, fin, n + 10), 0);
    EXPECT_EQ(fin.GetNumTriangles(), n - 2);
    ExpectClean(fin, 4);
}

TEST(MeshReducer, ClosedMeshesIgnoreTheBorderFlagAndOpenBordersStayUnlessReduced)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 5.0f);
    for (int placement : {0, 1}) {
        CObjTriMesh off, on;
        ASSERT_EQ(Reduce(sphere, off, 500, 0, 0, placement), 0);
        ASSERT_EQ(Reduce(sphere, on, 500, 1, 0, placement), 0);
        EXPECT_TRUE(SameMesh(off, on));
        EXPECT_LE(off.GetNumTriangles(), 500);
        EXPECT_GE(off.GetNumTriangles(), 497);
        ExpectClean(off);
        EXPECT_LT(MaxDeviation(sphere, off), 0.25f);
    }

    // An open sheet: with the flag off the border vertices never move; with it on the border
    // is reduced too.
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20, 0.5f);
    const std::set<Position> border = BorderPositions(sheet);
    CObjTriMesh kept, reduced;
    ASSERT_EQ(Reduce(sheet, kept, 200, 0), 0);
    ASSERT_EQ(Reduce(sheet, reduced, 200, 1), 0);
    EXPECT_EQ(BorderPositions(kept), border);
    EXPECT_LE(kept.GetNumTriangles(), 200);
    EXPECT_LT(BorderPositions(reduced).size(), border.size());
    ExpectClean(kept, static_cast<int>(border.size()));
    const EdgeCensus r = CountEdges(reduced);
    EXPECT_EQ(r.nonManifold + r.inconsistent, 0);
    // Every vertex stays in the sheet's plane and inside its outline.
    for (const CObjTriMesh* m : {&kept, &reduced})
        for (const CQNLPt& p : m->m_Points) {
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_TRUE(p.x >= 0.0f && p.x <= 10.0f && p.y >= 0.0f && p.y <= 10.0f);
        }
}

TEST(MeshReducer, OptimizedPlacementFindsCornersAndKeepsThemInTheBox)
{
    MeshTestApp();
    // A cube whose edges are divided: corners and crease points only.
    CObjTriMesh coarse, cube;
    MakeCube(coarse, 2.0f);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&coarse, &cube, 0.5f, 0), 0);
    auto find = [&cube](float x, float y, float z) {
        for (int i = 0; i < cube.GetNumPoints(); ++i)
            if (cube.m_Points[i].x == x && cube.m_Points[i].y == y && cube.m_Points[i].z == z)
                return i;
        return -1;
    };
    const int corner = find(0, 0, 0), crease = find(0.5f, 0, 0), further = find(1.0f, 0, 0);
    ASSERT_TRUE(corner >= 0 && crease >= 0 && further >= 0);
    CQNLMeshReducer reducer;
    reducer.Init(&cube, 0, 0);
    // Three plane directions meet at the corner: the optimal position is the corner.
    float p[3];
    reducer.CalcOptimalPosition(corner, crease, p);
    EXPECT_NEAR(p[0], 0.0f, 1e-5f);
    EXPECT_NEAR(p[1], 0.0f, 1e-5f);
    EXPECT_NEAR(p[2], 0.0f, 1e-5f);
    // Two along a crease (two directions): the midpoint.
    reducer.CalcOptimalPosition(crease, further, p);
    EXPECT_FLOAT_EQ(p[0], 0.75f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(p[2], 0.0f);

    // Reduced with the optimal placement, the finely tessellated cube keeps its eight corners.
    CObjTriMesh fine, out;
    MakeFineCube(fine);
    ASSERT_GT(fine.GetNumTriangles(), 600);
    ASSERT_EQ(Reduce(fine, out, 200, 0, 0, 1), 0);
    EXPECT_LE(out.GetNumTriangles(), 200);
    ExpectClean(out);
    std::set<Position> corners;
    for (const CQNLPt& q : out.m_Points)
        if ((std::fabs(q.x - 1) > 0.9999f) && (std::fabs(q.y - 1) > 0.9999f) && (std::fabs(q.z - 1) > 0.9999f))
            corners.insert({std::round(q.x), std::round(q.y), std::round(q.z)});
    EXPECT_EQ(corners.size(), 8u);
}

TEST(MeshReducer, EscAbortsAndLogs)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 5.0f);
    const CObjTriMesh copy = sphere;
    CMonitorLogCapture log;
    CObjTriMesh out;
    {
        CScriptedEsc esc(1);
        EXPECT_EQ(Reduce(sphere, out, 100), -1);
    }
    EXPECT_TRUE(log.Has("Aborted!\n\n"));
    EXPECT_TRUE(log.Has("Total reducing time"));
    EXPECT_TRUE(SameMesh(sphere, copy));
    // The same reducer serves the next mesh from a fresh state.
    CQNLMeshReducer reducer;
    CObjTriMesh first, second, alone;
    ASSERT_EQ(reducer.ReduceMesh(&sphere, &first, 300, 0, 0), 0);
    ASSERT_EQ(reducer.ReduceMesh(&sphere, &second, 1000, 0, 0), 0);
    ASSERT_EQ(Reduce(sphere, alone, 1000), 0);
    EXPECT_TRUE(SameMesh(second, alone));
    EXPECT_TRUE(log.Has("reducing finished!"));
}

TEST(MeshReducer, RealScanSameOnAnyThreadCountAndClose)
{
    MeshTestApp();
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    // 16,000 triangles: the resolution of the 1 % reduction of the benchmark scan made from it.
    const int target = 16000;
    const int was = omp_get_max_threads();
    CObjTriMesh one, many;
    omp_set_num_threads(1);
    ASSERT_EQ(Reduce(scan, one, target, 0, 0, 1), 0);
    omp_set_num_threads(8);
    ASSERT_EQ(Reduce(scan, many, target, 0, 0, 1), 0);
    omp_set_num_threads(was);
    EXPECT_TRUE(SameMesh(one, many));
    EXPECT_LE(one.GetNumTriangles(), target);
    EXPECT_GE(one.GetNumTriangles(), target - 3);
    const EdgeCensus before = CountEdges(scan), after = CountEdges(one);
    EXPECT_EQ(after.nonManifold, 0);
    EXPECT_EQ(after.inconsistent, 0);
    const float there = MaxDeviation(scan, one), back = MaxDeviation(one, scan);

    EXPECT_LT(there, 0.15f);
    EXPECT_LT(back, 0.1f);
}
