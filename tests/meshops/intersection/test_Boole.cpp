// Booleans of closed meshes: union, intersection, difference and reverse difference of
// overlapping boxes and spheres are closed, manifold and consistently oriented with the
// expected volume; nested and disjoint pairs in both size orders (no vertex marked as on a
// curve); the tries, their jitter and the lines they log; bad input; a second mesh that
// crosses itself named as the cause of the failure.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <omp.h>

#include "meshops/intersection/CQNLBoole.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

TEST(Boole, OverlappingCubesAllOperations)
{
    MeshTestDocument();
    CObjTriMesh a, b;
    MakeCube(a, 1.0f);
    MakeCube(b, 1.0f);
    TranslateMesh(b, 0.5f, 0.3f, 0.2f);
    // Volumes: both 1, overlap 0.5 * 0.7 * 0.8.
    const double overlap = 0.5 * 0.7 * 0.8;
    const struct {
        int op;
        double volume;
    } cases[] = {{1, 2.0 - overlap}, {2, overlap}, {3, 1.0 - overlap}, {4, 1.0 - overlap}};
    for (const auto& c : cases) {
        CQNLBoole boole;
        CObjTriMesh result;
        ASSERT_EQ(boole.Run(&a, &b, c.op, &result), 0) << "operation " << c.op;
        const BooleCheckReport r = CheckBooleResult(result);
        EXPECT_TRUE(r.AllNone()) << "operation " << c.op << ": " << r.Text();
        EXPECT_EQ(SelfCrossings(result), 0) << "operation " << c.op;
        EXPECT_NEAR(EnclosedVolume(result), c.volume, 1e-3) << "operation " << c.op;
    }
}

namespace {

struct VolumeSet {
    double uni = 0, inter = 0, diff = 0, rev = 0;
};

// Runs the four operations on a and b, checks each result with the mesh checks and returns
// their volumes.
VolumeSet RunAllOperations(CObjTriMesh& a, CObjTriMesh& b, const char* what)
{
    VolumeSet v;
    double* out[] = {&v.uni, &v.inter, &v.diff, &v.rev};
    for (int op = 1; op <= 4; ++op) {
        CQNLBoole boole;
        CObjTriMesh result;
        EXPECT_EQ(boole.Run(&a, &b, op, &result), 0) << what << " operation " << op;
        if (result.GetNumTriangles() > 0) {
            const BooleCheckReport r = CheckBooleResult(result);
            EXPECT_TRUE(r.AllNone()) << what << " operation " << op << ": " << r.Text();
            EXPECT_EQ(SelfCrossings(result), 0) << what << " operation " << op;
        }
        *out[op - 1] = EnclosedVolume(result);
    }
    return v;
}

} // namespace

TEST(Boole, VolumesAddUpForSpheresAndTouchingBoxes)
{
    MeshTestDocument();
    struct Pair {
        const char* name;
        CObjTriMesh a, b;
    };
    Pair spheres{"spheres"}, coplanar{"coplanar boxes"}, shifted{"shifted spheres"};
    MakeIcosphere(spheres.a, 3, 1.0f);
    MakeIcosphere(spheres.b, 3, 0.8f, {0.9f, 0.2f, 0.1f});
    // Two boxes whose side faces lie in the same planes: every vertex on the other surface
    // is moved off it first.
    MakeCube(coplanar.a, 1.0f);
    MakeCube(coplanar.b, 1.0f);
    TranslateMesh(coplanar.b, 0.5f, 0.0f, 0.0f);
    // Same-resolution spheres where many edges pass close to the other's vertices.
    MakeIcosphere(shifted.a, 2, 1.0f);
    MakeIcosphere(shifted.b, 2, 1.0f, {0.5f, 0.0f, 0.0f});
    for (Pair* p : {&spheres, &coplanar, &shifted}) {
        const double va = EnclosedVolume(p->a), vb = EnclosedVolume(p->b);
        const VolumeSet v = RunAllOperations(p->a, p->b, p->name);
        const double tol = 2e-3 * (va + vb);
        EXPECT_GT(v.inter, tol) << p->name;
        EXPECT_NEAR(v.uni + v.inter, va + vb, tol) << p->name;
        EXPECT_NEAR(v.diff, va - v.inter, tol) << p->name;
        EXPECT_NEAR(v.rev, vb - v.inter, tol) << p->name;
    }
}

TEST(Boole, NestedAndDisjointInBothSizeOrders)
{
    MeshTestDocument();
    CObjTriMesh big, small, far;
    MakeIcosphere(big, 2, 2.0f);
    MakeIcosphere(small, 2, 0.5f, {0.2f, 0.1f, 0.0f});
    MakeIcosphere(far, 2, 0.5f, {5.0f, 0.0f, 0.0f});
    const double vBig = EnclosedVolume(big), vSmall = EnclosedVolume(small), vFar = EnclosedVolume(far);
    const struct {
        CObjTriMesh *a, *b;
        int op;
        double volume;
        int triangles; // expected triangle count, -1: any
    } cases[] = {
        // second inside first
        {&big, &small, 1, vBig, big.GetNumTriangles()},
        {&big, &small, 2, vSmall, small.GetNumTriangles()},
        {&big, &small, 3, vBig - vSmall, big.GetNumTriangles() + small.GetNumTriangles()},
        {&big, &small, 4, 0.0, 0},
        // first inside second: the same results with the roles exchanged
        {&small, &big, 1, vBig, big.GetNumTriangles()},
        {&small, &big, 2, vSmall, small.GetNumTriangles()},
        {&small, &big, 3, 0.0, 0},
        {&small, &big, 4, vBig - vSmall, big.GetNumTriangles() + small.GetNumTriangles()},
        // apart
        {&small, &far, 1, vSmall + vFar, small.GetNumTriangles() + far.GetNumTriangles()},
        {&small, &far, 2, 0.0, 0},
        {&small, &far, 3, vSmall, small.GetNumTriangles()},
        {&small, &far, 4, vFar, far.GetNumTriangles()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        CQNLBoole boole;
        CObjTriMesh result;
        ASSERT_EQ(boole.Run(c.a, c.b, c.op, &result), 0) << "case " << i;
        EXPECT_EQ(result.GetNumTriangles(), c.triangles) << "case " << i;
        EXPECT_NEAR(EnclosedVolume(result), c.volume, 1e-4) << "case " << i;
        // Without curves no vertex of the result lies on one (callers collect the curve
        // vertices by their state, as the casting merge does for its seams).
        for (const CQNLPt& p : result.m_Points)
            ASSERT_EQ(p.state, -1) << "case " << i;
    }
}

TEST(Boole, TriesLogTheirNumberAndBadInputFailsWithoutATry)
{
    MeshTestDocument();
    CObjTriMesh a, b;
    MakeCube(a, 1.0f);
    MakeCube(b, 1.0f);
    TranslateMesh(b, 0.5f, 0.3f, 0.2f);
    {
        CMonitorLogCapture log;
        // Lines that must be written even while logging is off.
        CQNLMonitor::GetInstance()->m_bEnabled = false;
        CQNLBoole boole;
        CObjTriMesh result;
        EXPECT_EQ(boole.Difference(&a, &b, &result), 0);
        CQNLMonitor::GetInstance()->m_bEnabled = true;
        EXPECT_TRUE(log.Has("BoolIt 0\n")) << log.Text();
        EXPECT_FALSE(log.Has("Check result")) << "other lines stay off";
    }
    // Bad inputs: both open, no triangles, a NaN coordinate, a missing vertex.
    CObjTriMesh sheetA, sheetB, empty, nan = a, missing = a;
    MakeSheet(sheetA, 3, 3);
    MakeSheet(sheetB, 3, 3, 1.0f, 0.0f, 1.5f, 0.5f);
    nan.m_Points[3].y = std::nanf("");
    missing.m_Triangles[5].v[2] = 99;
    const CObjTriMesh* inputs[][2] = {{&sheetA, &sheetB}, {&a, &empty}, {&nan, &b}, {&a, &missing}};
    for (auto& in : inputs) {
        CMonitorLogCapture log;
        CObjTriMesh first = *in[0], second = *in[1];
        const int n0 = first.GetNumPoints(), n1 = second.GetNumPoints();
        CQNLBoole boole;
        CObjTriMesh result;
        EXPECT_EQ(boole.Union(&first, &second, &result), -1);
        EXPECT_FALSE(log.Has("BoolIt")) << "no try was made";
        EXPECT_EQ(first.GetNumPoints(), n0);
        EXPECT_EQ(second.GetNumPoints(), n1);
    }
}

// A first try that fails (the open sheet's border runs through the cube, 0.0005 deep) is
// repeated with the cube moved by the jitter of try 1: each component 0.001 to 0.011 away from
// zero, the same for every mesh of the same vertex count. Whichever way x moves, the cube
// leaves the sheet on one of the two sides, so exactly one layout succeeds, as a disjoint
// union with "BoolIt 1"; the other fails all ten tries.
TEST(Boole, FailedTryIsRepeatedWithTheSecondMeshJittered)
{
    MeshTestDocument();
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 0.5f); // x, y in [0, 2], z = 0
    std::vector<std::array<double, 3>> shifts;
    for (float size : {1.0f, 0.8f}) {
        int successes = 0;
        for (float x : {2.0f - 0.0005f, 0.0005f - size}) {
            CObjTriMesh cube;
            MakeCube(cube, size);
            TranslateMesh(cube, x, 0.6f, -size / 2);
            CMonitorLogCapture log;
            CQNLBoole boole;
            CObjTriMesh result;
            const int rc = boole.Union(&sheet, &cube, &result);
            EXPECT_TRUE(log.Has("Bordered Mesh!\n"));
            if (rc != 0) {
                EXPECT_EQ(rc, -1);
                EXPECT_FALSE(log.Has("BoolIt"));
                continue;
            }
            ++successes;
            EXPECT_TRUE(log.Has("BoolIt 1\n")) << log.Text().substr(0, 3000);
            // The disjoint union: the sheet's points, then the moved cube's.
            ASSERT_EQ(result.GetNumPoints(), sheet.GetNumPoints() + cube.GetNumPoints());
            std::array<double, 3> d{};
            for (int i = 0; i < cube.GetNumPoints(); ++i) {
                const CQNLPt& p = cube.m_Points[static_cast<size_t>(i)];
                const CQNLPt& q = result.m_Points[static_cast<size_t>(sheet.GetNumPoints() + i)];
                const std::array<double, 3> di = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
                if (i == 0)
                    d = di;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(di[static_cast<size_t>(c)], d[static_cast<size_t>(c)], 1e-6) << "one shift for all";
            }
            for (double c : d) {
                EXPECT_GT(std::fabs(c), 0.001 - 1e-6);
                EXPECT_LE(std::fabs(c), 0.011 + 1e-6);
            }
            shifts.push_back(d);
        }
        EXPECT_EQ(successes, 1) << "cube size " << size;
    }
    ASSERT_EQ(shifts.size(), 2u);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shifts[0][static_cast<size_t>(c)], shifts[1][static_cast<size_t>(c)], 1e-6)
            << "the same vertex count gives the same jitter";
}

// Crossing meshes always keep a piece of one of them: an empty result is rejected, so the
// driver makes its next try instead of reporting success (and the commands deleting both
// inputs).
TEST(Boole, EmptyResultOfCrossingMeshesIsRejected)
{
    MeshTestDocument();
    CObjTriMesh a, b, result;
    MakeCube(a, 1.0f);
    MakeCube(b, 1.0f);
    TranslateMesh(b, 0.5f, 0.3f, 0.2f);
    CQNLIntersection isec;
    isec.SetMeshes(&a, &b, &result);
    ASSERT_EQ(isec.Intersect(), 0);
    ASSERT_EQ(isec.SplitAndClassify(true), 0);
    ASSERT_FALSE(isec.m_Curves[0].empty());
    CMonitorLogCapture log;
    EXPECT_EQ(isec.CheckResult(), -1);
    EXPECT_TRUE(log.Has("Check result: 0 vertices\n"));
    isec.AssembleResult(1);
    EXPECT_EQ(isec.CheckResult(), 0);
}

TEST(Boole, SameResultOnAnyThreadCount)
{
    MeshTestDocument();
    CObjTriMesh a, b;
    MakeIcosphere(a, 5, 1.0f);
    MakeIcosphere(b, 4, 0.7f, {0.8f, 0.25f, 0.1f});
    auto run = [&](int threads) {
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        CQNLBoole boole;
        CObjTriMesh result;
        EXPECT_EQ(boole.Difference(&a, &b, &result), 0);
        omp_set_num_threads(saved);
        return result;
    };
    const CObjTriMesh one = run(1), many = run(4);
    ASSERT_EQ(one.GetNumPoints(), many.GetNumPoints());
    ASSERT_EQ(one.GetNumTriangles(), many.GetNumTriangles());
    for (size_t i = 0; i < one.m_Points.size(); ++i) {
        ASSERT_EQ(one.m_Points[i].x, many.m_Points[i].x) << i;
        ASSERT_EQ(one.m_Points[i].y, many.m_Points[i].y) << i;
        ASSERT_EQ(one.m_Points[i].z, many.m_Points[i].z) << i;
    }
    for (size_t i = 0; i < one.m_Triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(one.m_Triangles[i].v[k], many.m_Triangles[i].v[k]) << i;
}

// The second mesh crosses itself: two bars laid across each other like a plus sign, each a
// closed box, held in one mesh, through a flat slab. On the slab's top and bottom faces their
// intersection curves cross each other inside the slab's triangles, which no cut of the
// triangles into polygons can follow. Every try fails, and the log says once why: a mesh
// crosses itself (not a failure of the triangulation after it).
TEST(Boole, AMeshThatCrossesItselfIsNamedAsTheCause)
{
    MeshTestDocument();
    CObjTriMesh slab, bars, second;
    MakeBox(slab, 0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 1.0f);
    MakeBox(bars, 2.1f, 4.2f, -1.0f, 7.9f, 5.7f, 2.0f);
    MakeBox(second, 4.3f, 2.2f, -1.3f, 5.9f, 7.7f, 2.3f);
    const int offset = bars.GetNumPoints();
    bars.Append(&second);
    bars.CalcBoundingBox();
    bars.CalcNormals();
    ASSERT_GT(SelfCrossings(bars), 0);
    // The mesh that crosses itself is named whichever place it takes, also with logging off.
    for (const int crossing : {1, 0}) {
        CMonitorLogCapture log;
        CQNLBoole boole;
        CObjTriMesh result;
        CQNLMonitor::GetInstance()->m_bEnabled = false;
        EXPECT_EQ(crossing == 1 ? boole.Union(&slab, &bars, &result) : boole.Union(&bars, &slab, &result), -1);
        CQNLMonitor::GetInstance()->m_bEnabled = true;
        EXPECT_TRUE(boole.m_bCrossesItself[crossing]);
        EXPECT_FALSE(boole.m_bCrossesItself[1 - crossing]) << "the slab crosses nothing";
        EXPECT_TRUE(log.Has(crossing == 1 ? "Boolean failed: the second mesh crosses itself where the intersection curves cross\n"
                                          : "Boolean failed: the first mesh crosses itself where the intersection curves cross\n"))
            << log.Text().substr(0, 2000);
        EXPECT_FALSE(log.Has(crossing == 1 ? "the first mesh crosses itself" : "the second mesh crosses itself"));
    }
    // The bars apart, the same mesh crosses nothing and the union is built.
    for (int i = offset; i < bars.GetNumPoints(); ++i)
        bars.m_Points[static_cast<size_t>(i)].x += 5.0f;
    bars.DropDerivedData();
    bars.CalcBoundingBox();
    bars.CalcNormals();
    CMonitorLogCapture apart;
    CQNLBoole boole;
    CObjTriMesh result;
    EXPECT_EQ(boole.Union(&slab, &bars, &result), 0);
    EXPECT_FALSE(boole.m_bCrossesItself[0] || boole.m_bCrossesItself[1]);
    EXPECT_FALSE(apart.Has("crosses itself"));
}
