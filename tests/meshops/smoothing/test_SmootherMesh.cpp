// The mesh smoothers: plain and outward umbrella smoothing, implicit fairing of a region, the
// parallel limited smoothing, the pyramid filter and the smoothing of vertex normals, on
// fixtures built in code and on real scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <omp.h>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr int kSide = 20; // squares per side of the flat test sheet

int Index(int i, int j) { return j * (kSide + 1) + i; }

// A 20 x 20 sheet with a smooth bump of the height around (10, 10) (radius 5), normals set.
void MakeBumpSheet(CObjTriMesh& sheet, float height)
{
    MakeSheet(sheet, kSide, kSide);
    for (CQNLPt& p : sheet.m_Points) {
        const float r2 = (p.x - 10) * (p.x - 10) + (p.y - 10) * (p.y - 10);
        if (r2 < 25.0f)
            p.z = height * (1.0f - r2 / 25.0f) * (1.0f - r2 / 25.0f);
    }
    sheet.CalcNormals();
}

// A fixed pseudo-random offset in -1 .. 1 per vertex and axis.
float Noise(int i, int axis) { return std::sin(12.9898f * static_cast<float>(i) + 78.233f * static_cast<float>(axis + 1)) ; }

// Icosphere of radius 10 whose vertices are pushed radially by up to 0.2.
void MakeNoisySphere(CObjTriMesh& sphere, int subdivisions = 3)
{
    MakeIcosphere(sphere, subdivisions, 10.0f);
    for (size_t i = 0; i < sphere.m_Points.size(); ++i) {
        CQNLPt& p = sphere.m_Points[i];
        const float f = 1.0f + 0.02f * Noise(static_cast<int>(i), 0);
        p.x *= f;
        p.y *= f;
        p.z *= f;
    }
    sphere.CalcNormals();
}

bool ReadScan(const char* file, CObjTriMesh& mesh)
{
    return CQNLImportData(1).ReadSTL(SharedDataPath(std::string("dental/") + file), &mesh) == 0;
}

// The findings of the toolbox's six mesh checks (open edges, multi-neighbour edges, single-vertex
// connections, inconsistent normals, redundant and degenerated triangles), counted per check.
std::vector<int> ToolboxCheckFindings(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    CQNLMeshFunc f;
    f.m_pMonitor->m_bEnabled = false;
    std::string summary;
    std::vector<int> counts;
    using Check = std::string (CQNLMeshFunc::*)(std::string&, CObjPtCloud*, CObjTriMesh*);
    for (Check check : {&CQNLMeshFunc::CheckOpenEdges, &CQNLMeshFunc::CheckMultiNeighbourEdges,
                        &CQNLMeshFunc::CheckSingleVertexConnections, &CQNLMeshFunc::CheckInconsistentNormals,
                        &CQNLMeshFunc::CheckDegeneratedTriangles}) {
        CObjPtCloud found;
        (f.*check)(summary, &found, &mesh);
        counts.push_back(found.GetNumPoints());
    }
    std::vector<CQNLMeshTri*> redundant;
    f.CheckRedundantTriangles(summary, redundant, &mesh);
    counts.push_back(static_cast<int>(redundant.size()));
    f.m_pMonitor->m_bEnabled = true;
    return counts;
}

// The result has no finding of the toolbox's mesh checks that its source did not have.
void ExpectNoNewMeshDefects(CObjTriMesh& result, CObjTriMesh& source)
{
    const std::vector<int> after = ToolboxCheckFindings(result), before = ToolboxCheckFindings(source);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LE(after[i], before[i]) << "check " << i;
}

void ExpectSamePositions(const CObjTriMesh& a, const CObjTriMesh& b)
{
    ASSERT_EQ(a.m_Points.size(), b.m_Points.size());
    for (size_t i = 0; i < a.m_Points.size(); ++i) {
        ASSERT_EQ(a.m_Points[i].x, b.m_Points[i].x) << i;
        ASSERT_EQ(a.m_Points[i].y, b.m_Points[i].y) << i;
        ASSERT_EQ(a.m_Points[i].z, b.m_Points[i].z) << i;
    }
}

// Runs work with the given OpenMP team size, restoring the old one.
template <class F>
void WithThreads(int threads, F work)
{
    const int old = omp_get_max_threads();
    omp_set_num_threads(threads);
    work();
    omp_set_num_threads(old);
}

} // namespace

TEST(MeshUmbrellaSmoothing, LaplacianKeepsTheBorderAndZeroPassesCopy)
{
    MeshTestApp();
    CObjTriMesh sheet, smoothed, copy;
    MakeBumpSheet(sheet, 3.0f);
    CQNLSmoother smoother;
    smoother.SmoothMeshLaplacian(&sheet, &smoothed, 5, nullptr);
    float top = 0.0f;
    for (int j = 0; j <= kSide; ++j)
        for (int i = 0; i <= kSide; ++i) {
            const CQNLPt &p = smoothed.m_Points[Index(i, j)], &q = sheet.m_Points[Index(i, j)];
            if (i == 0 || j == 0 || i == kSide || j == kSide) {
                EXPECT_EQ(p.x, q.x);
                EXPECT_EQ(p.y, q.y);
                EXPECT_EQ(p.z, q.z);
            }
            top = std::max(top, p.z);
        }
    EXPECT_LT(top, 3.0f) << "the bump is lowered";
    EXPECT_GT(top, 1.0f);

    // Zero passes: a copy with renewed derived data.
    sheet.m_Points[Index(10, 10)].nx = 1.0f; // a stale normal the copy must not keep
    smoother.SmoothMeshLaplacian(&sheet, &copy, 0, nullptr);
    ExpectSamePositions(copy, sheet);
    EXPECT_NEAR(copy.m_Points[Index(10, 10)].nz, 1.0f, 1e-5f);
    EXPECT_NEAR(copy.m_Points[Index(10, 10)].nx, 0.0f, 1e-5f);
    EXPECT_NEAR(copy.GetAverageEdgeLength(), sheet.GetAverageEdgeLength(), 1e-6f);

    // A vertex list: only the listed vertices move, border ones included.
    std::vector<CQNLPt*> list = {&sheet.m_Points[Index(0, 5)], &sheet.m_Points[Index(10, 9)]};
    CObjTriMesh listed;
    smoother.SmoothMeshLaplacian(&sheet, &listed, 1, &list);
    for (size_t i = 0; i < sheet.m_Points.size(); ++i) {
        const bool moved = listed.m_Points[i].x != sheet.m_Points[i].x || listed.m_Points[i].y != sheet.m_Points[i].y ||
                           listed.m_Points[i].z != sheet.m_Points[i].z;
        EXPECT_EQ(moved, static_cast<int>(i) == Index(0, 5) || static_cast<int>(i) == Index(10, 9)) << i;
    }
}

TEST(MeshUmbrellaSmoothing, OutwardOnlyNeverMovesAgainstTheNormalAndLaplacianShrinks)
{
    MeshTestApp();
    CObjTriMesh sphere, outward, plain;
    MakeNoisySphere(sphere);
    CQNLSmoother smoother;
    EXPECT_EQ(smoother.SmoothMeshOutwardOnly(&sphere, &outward, 10, nullptr), 0);
    smoother.SmoothMeshLaplacian(&sphere, &plain, 10, nullptr);
    for (size_t i = 0; i < sphere.m_Points.size(); ++i) {
        const CQNLPt &p = sphere.m_Points[i], &q = outward.m_Points[i];
        const float along = (q.x - p.x) * p.nx + (q.y - p.y) * p.ny + (q.z - p.z) * p.nz;
        EXPECT_GE(along, -1e-5f) << i;
    }
    EXPECT_LT(EnclosedVolume(plain), EnclosedVolume(sphere) * 0.99);
    EXPECT_GE(EnclosedVolume(outward), EnclosedVolume(sphere));
}

TEST(MeshUmbrellaSmoothing, SameResultOnAnyThreadCountOnAScan)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadScan("upper_ios_100k.stl", scan));
    CObjTriMesh one, many, outOne, outMany;
    CQNLSmoother smoother;
    WithThreads(1, [&] {
        smoother.SmoothMeshLaplacian(&scan, &one, 3, nullptr);
        smoother.SmoothMeshOutwardOnly(&scan, &outOne, 3, nullptr);
    });
    WithThreads(8, [&] {
        smoother.SmoothMeshLaplacian(&scan, &many, 3, nullptr);
        smoother.SmoothMeshOutwardOnly(&scan, &outMany, 3, nullptr);
    });
    ExpectSamePositions(one, many);
    ExpectSamePositions(outOne, outMany);
    ExpectNoNewMeshDefects(one, scan);
    // A few passes change the enclosed volume only slightly.
    EXPECT_LT(std::fabs(EnclosedVolume(one) - EnclosedVolume(scan)), 0.01 * std::fabs(EnclosedVolume(scan)));
}

TEST(MeshImplicitFairing, FlattensTheBumpByTheIntensity)
{
    MeshTestApp();
    CObjTriMesh original;
    MakeBumpSheet(original, 2.0f);
    std::vector<int> region;
    for (size_t i = 0; i < original.m_Points.size(); ++i)
        if (original.m_Points[i].z > 0.0f)
            region.push_back(static_cast<int>(i));
    ASSERT_GT(region.size(), 50u);
    CQNLSmoother smoother;
    for (float intensity : {1.0f, 0.5f}) {
        SCOPED_TRACE(intensity);
        CObjTriMesh mesh = original;
        EXPECT_EQ(smoother.SmoothMeshImplicit(&mesh, region, intensity), 0);
        for (int v : region)
            EXPECT_NEAR(mesh.m_Points[v].z, (1.0f - intensity) * original.m_Points[v].z, 1e-3f) << v;
        for (size_t i = 0; i < mesh.m_Points.size(); ++i)
            if (original.m_Points[i].z == 0.0f) {
                EXPECT_EQ(mesh.m_Points[i].z, 0.0f);
                EXPECT_EQ(mesh.m_Points[i].x, original.m_Points[i].x);
            }
    }
    CObjTriMesh unchanged = original;
    EXPECT_EQ(smoother.SmoothMeshImplicit(&unchanged, {}, 1.0f), 0);
    ExpectSamePositions(unchanged, original);
}

TEST(MeshImplicitFairing, FailedSolveLeavesTheMeshAndReturnsMinusOne)
{
    MeshTestApp();
    CMonitorLogCapture log;
    // A fixed vertex of the boundary ring without a valid position: the solve gives no finite
    // solution.
    CObjTriMesh sphere;
    MakeBumpSheet(sphere, 2.0f);
    std::vector<int> all;
    for (int i = 0; i < sphere.GetNumPoints(); ++i)
        if (sphere.m_Points[i].z > 0.0f)
            all.push_back(i);
    sphere.m_Points[Index(10, 5)].z = std::nanf("");
    const CObjTriMesh original = sphere;
    CQNLSmoother smoother;
    EXPECT_EQ(smoother.SmoothMeshImplicit(&sphere, all, 1.0f), -1);
    for (int v : all)
        EXPECT_EQ(sphere.m_Points[v].z, original.m_Points[v].z);
    EXPECT_TRUE(log.Has("Pardiso aborted!\n")) << log.Text();
}

TEST(MeshLimitedSmoothing, RegularGridStopsAfterTheFirstIteration)
{
    MeshTestApp();
    CMonitorLogCapture log;
    CObjTriMesh sheet, out;
    MakeSheet(sheet, kSide, kSide);
    CQNLSmoother smoother;
    EXPECT_EQ(smoother.SmoothMeshLimited(&sheet, &out, 10, 0.0f, 0), 0);
    EXPECT_TRUE(log.Has("Smoothing iterations: 1/10\n")) << log.Text();
    ExpectSamePositions(out, sheet);

    CMonitorLogCapture log0;
    EXPECT_EQ(smoother.SmoothMeshLimited(&sheet, &out, 0, 0.0f, 0), 0);
    EXPECT_TRUE(log0.Has("iter = 0/0\n")) << log0.Text();
    EXPECT_TRUE(log0.Has("Smoothing iterations: 0/0\n")) << log0.Text();
}

TEST(MeshLimitedSmoothing, OneIterationMovesInnerVerticesHalfwayAndKeepsTheBorder)
{
    MeshTestApp();
    CObjTriMesh sheet, out;
    MakeBumpSheet(sheet, 3.0f);
    CQNLSmoother smoother;
    ASSERT_EQ(smoother.SmoothMeshLimited(&sheet, &out, 1, 0.0f, 0), 0);
    sheet.UpdateEdges();
    std::vector<CQNLPt*> ring;
    for (int j = 0; j <= kSide; ++j)
        for (int i = 0; i <= kSide; ++i) {
            const int v = Index(i, j);
            const CQNLPt &p = sheet.m_Points[v], &q = out.m_Points[v];
            if (i == 0 || j == 0 || i == kSide || j == kSide) {
                EXPECT_EQ(q.x, p.x);
                EXPECT_EQ(q.z, p.z);
                continue;
            }
            ring.clear();
            sheet.GetEdges()->GetVertexNeighboursKeepState(v, ring);
            double mz = 0;
            for (const CQNLPt* r : ring)
                mz += r->z;
            mz /= static_cast<double>(ring.size());
            EXPECT_NEAR(q.z, 0.5 * (p.z + mz), 1e-5) << i << "," << j;
        }
}

TEST(MeshLimitedSmoothing, LimitHoldsAndThreadCountDoesNotMatterOnAScan)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadScan("upper_ios_100k.stl", scan));
    CQNLSmoother smoother;
    for (unsigned char nonShrinking : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(nonShrinking));
        CObjTriMesh one, many;
        WithThreads(1, [&] { ASSERT_EQ(smoother.SmoothMeshLimited(&scan, &one, 5, 0.05f, nonShrinking), 0); });
        WithThreads(8, [&] { ASSERT_EQ(smoother.SmoothMeshLimited(&scan, &many, 5, 0.05f, nonShrinking), 0); });
        ExpectSamePositions(one, many);
        // No vertex farther than the limit from the source triangles around it.
        scan.UpdateEdges();
        CQNLMathCore math;
        std::vector<CQNLMeshTri*> fan;
        float worst = 0.0f;
        for (int v = 0; v < scan.GetNumPoints(); ++v) {
            fan.clear();
            scan.GetEdges()->GetVertexTriangles(v, fan);
            float best = -1.0f;
            for (const CQNLMeshTri* t : fan) {
                const float* a = &scan.m_Points[t->v[0]].x;
                const float* b = &scan.m_Points[t->v[1]].x;
                const float* c = &scan.m_Points[t->v[2]].x;
                float s = 0, u = 0, foot[3];
                int code = 0;
                math.PointTriangleDistanceSq(&one.m_Points[v].x, a, b, c, &s, &u, &code);
                math.BarycentricPoint(a, b, c, s, u, foot);
                const float d = std::sqrt(math.SquaredDistance(&one.m_Points[v].x, foot));
                if (best < 0 || d < best)
                    best = d;
            }
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, 0.05f + 1e-4f);
        EXPECT_LT(std::fabs(EnclosedVolume(one) - EnclosedVolume(scan)), 0.01 * std::fabs(EnclosedVolume(scan)));
    }
}

TEST(MeshLimitedSmoothing, EscapeCancelsWithProgressAtZero)
{
    MeshTestApp();
    CObjTriMesh sphere, out;
    MakeNoisySphere(sphere);
    CQNLSmoother smoother;
    // ESC during the iterations (the neighbour collection asks about 100 times).
    for (int pumps : {5, 150}) {
        SCOPED_TRACE(pumps);
        HeadlessUI().Reset();
        HeadlessUI().m_CancelAfterPumps = pumps;
        EXPECT_EQ(smoother.SmoothMeshLimited(&sphere, &out, 50, 0.0f, 0), -1);
        ASSERT_FALSE(HeadlessUI().m_Progress.empty());
        if (pumps > 100)
            EXPECT_EQ(HeadlessUI().m_Progress.back(), 0);
        else
            ExpectSamePositions(out, sphere); // the unsmoothed copy
    }
    HeadlessUI().Reset();
}

TEST(MeshPyramidFilter, SmoothsSmallSpikesAndKeepsLargeGroups)
{
    MeshTestApp();
    CMonitorLogCapture log;
    CObjTriMesh sheet;
    MakeSheet(sheet, kSide, kSide);
    const float height = 0.3f;
    // A single spike, and a ridge of 20 adjacent raised vertices along row 15.
    sheet.m_Points[Index(5, 5)].z = 2 * height;
    for (int i = 0; i < 20; ++i)
        sheet.m_Points[Index(i, 15)].z = 1.0f;
    sheet.CalcNormals();
    const CObjTriMesh original = sheet;
    CObjTriMesh out;
    CQNLSmoother smoother;
    EXPECT_EQ(smoother.PyramidFilter(&sheet, height, 4, &out), 0);
    // Ten passes on its own fan bring the spike well below the height.
    EXPECT_LT(out.m_Points[Index(5, 5)].z, 0.5f * height);
    EXPECT_LT(out.m_Points[Index(5, 5)].z, 2 * height);
    for (size_t i = 0; i < out.m_Points.size(); ++i)
        if (static_cast<int>(i) != Index(5, 5)) {
            EXPECT_EQ(out.m_Points[i].z, original.m_Points[i].z) << i;
            EXPECT_EQ(out.m_Points[i].x, original.m_Points[i].x) << i;
        }
    EXPECT_TRUE(log.Has("Pyramid filter: dist = 0.300, dist fac = 0.3, #max connected = 4\n")) << log.Text();
    EXPECT_TRUE(log.Has("#feature points = ")) << log.Text();
    // States: 0 for ordinary vertices, the group id for feature ones (the spike is found first).
    EXPECT_EQ(sheet.m_Points[Index(5, 5)].state, 0);
    EXPECT_EQ(sheet.m_Points[Index(10, 15)].state, 1);
    EXPECT_EQ(sheet.m_Points[Index(5, 2)].state, 0);

    // A small plateau: its group (the raised vertices and the tilted ring around them) is kept
    // while it is larger than the maximum and smoothed once the maximum reaches its size.
    CObjTriMesh three;
    MakeSheet(three, kSide, kSide);
    three.m_Points[Index(2, 2)].z = 2 * height; // group 0, so the plateau's id is 1
    for (int i = 9; i <= 11; ++i)
        three.m_Points[Index(i, 10)].z = 1.0f;
    three.CalcNormals();
    CObjTriMesh probe = three, kept, smoothed;
    smoother.PyramidFilter(&probe, height, 1000, &kept);
    ASSERT_EQ(probe.m_Points[Index(10, 10)].state, 1);
    int size = 0;
    for (const CQNLPt& p : probe.m_Points)
        size += p.state == 1 ? 1 : 0;
    ASSERT_GE(size, 3);
    smoother.PyramidFilter(&three, height, size - 1, &kept);
    EXPECT_EQ(kept.m_Points[Index(10, 10)].z, 1.0f);
    smoother.PyramidFilter(&three, height, size, &smoothed);
    EXPECT_LT(smoothed.m_Points[Index(10, 10)].z, 0.9f);
    // In place.
    smoother.PyramidFilter(&three, height, size, &three);
    ExpectSamePositions(three, smoothed);
}

TEST(MeshPyramidFilter, RemovesPlantedSpikesFromAScanAndKeepsTheCusps)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadScan("lower_full_16k.stl", scan));
    const float L = scan.GetAverageEdgeLength();
    CQNLSmoother smoother;
    // Vertices already standing out (cusps, edges) are left by the filter as it finds them.
    CObjTriMesh clean;
    smoother.PyramidFilter(&scan, 0.3f * L, 4, &clean);
    CObjTriMesh spiked = clean;
    const int n = clean.GetNumPoints();
    const std::vector<int> spikes = {n / 8, 3 * n / 8, 5 * n / 8, 7 * n / 8};
    for (int v : spikes) {
        CQNLPt& p = spiked.m_Points[v];
        p.x += L * p.nx;
        p.y += L * p.ny;
        p.z += L * p.nz;
    }
    spiked.CalcNormals();
    CObjTriMesh filtered, reference;
    smoother.PyramidFilter(&spiked, 0.3f * L, 4, &filtered);
    smoother.PyramidFilter(&clean, 0.3f * L, 4, &reference);
    const auto dist = [](const CQNLPt& a, const CQNLPt& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    for (int v : spikes)
        EXPECT_LT(dist(filtered.m_Points[v], clean.m_Points[v]), 0.3f * L) << v;
    // Away from the spikes the result is that of the scan without them: the cusps and edges
    // the filter keeps stay as they were.
    for (size_t i = 0; i < clean.m_Points.size(); ++i) {
        bool far = true;
        for (int v : spikes)
            far = far && dist(clean.m_Points[i], clean.m_Points[v]) > 4 * L;
        if (far) {
            ASSERT_EQ(filtered.m_Points[i].x, reference.m_Points[i].x) << i;
            ASSERT_EQ(filtered.m_Points[i].z, reference.m_Points[i].z) << i;
        }
    }
}

TEST(MeshNormalSmoothing, DisagreeingNormalTurnsAndPositionsStay)
{
    MeshTestApp();
    CObjTriMesh sheet, out;
    MakeSheet(sheet, 6, 6);
    const int v = 3 * 7 + 3;
    sheet.m_Points[v].nz = -1.0f;
    CQNLSmoother smoother;
    smoother.SmoothMeshNormals(&sheet, &out, 0);
    EXPECT_EQ(out.m_Points[v].nz, -1.0f);
    smoother.SmoothMeshNormals(&sheet, &out, 1);
    EXPECT_NEAR(out.m_Points[v].nz, 1.0f, 1e-6f);
    ExpectSamePositions(out, sheet);
    ASSERT_EQ(out.m_Triangles.size(), sheet.m_Triangles.size());

    // On a sphere every normal stays outward after 10 iterations; in place works.
    CObjTriMesh sphere;
    MakeNoisySphere(sphere, 2);
    smoother.SmoothMeshNormals(&sphere, &sphere, 10);
    for (const CQNLPt& p : sphere.m_Points)
        EXPECT_GT(p.x * p.nx + p.y * p.ny + p.z * p.nz, 0.0f);
}

TEST(MeshMoveChecks, FoldOverAndAngleCollapseRefuseBadMoves)
{
    MeshTestApp();
    // Two triangles of the unit square sharing the edge from vertex 1 to vertex 2.
    CObjTriMesh square;
    AddTestPoint(square, 0, 0, 0);
    AddTestPoint(square, 1, 0, 0);
    AddTestPoint(square, 0, 1, 0);
    AddTestPoint(square, 1, 1, 0);
    AddTestTriangle(square, 0, 1, 2);
    AddTestTriangle(square, 1, 3, 2);
    square.UpdateEdges();
    std::vector<float> pos;
    for (const CQNLPt& p : square.m_Points)
        pos.insert(pos.end(), {p.x, p.y, p.z});
    CQNLSmoother smoother;
    struct Case {
        int vertex;
        std::vector<float> start; // position of the vertex before the move (empty: as built)
        float to[3];
        int foldOver, collapse;
    };
    const std::vector<Case> cases = {
        {1, {}, {0.9f, 0.1f, 0.0f}, 0, 0},       // a small move in the plane
        {1, {}, {0.2f, 1.5f, 0.0f}, -1, 0},      // across the shared edge: the neighbour turns over
        {2, {}, {0.0f, 0.05f, 0.0f}, 0, -1},     // squeezes the angle at vertex 1 to 0.05 rad
        {2, {0.0f, 0.02f, 0.0f}, {0.0f, 0.05f, 0.0f}, 0, 0}, // the same small angle, but growing
        {0, {}, {0.3f, 0.3f, 0.2f}, 0, 0},       // the edges at vertex 0 are open
        {0, {}, {5.0f, 5.0f, 3.0f}, -1, 0},      // turns its triangle over the edge opposite it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        std::vector<float> buffer = pos;
        if (!c.start.empty())
            std::copy(c.start.begin(), c.start.end(), buffer.begin() + 3 * c.vertex);
        EXPECT_EQ(smoother.CheckFoldOver(&square, c.vertex, c.to, buffer.data(), buffer.data()), c.foldOver);
        EXPECT_EQ(smoother.CheckAngleCollapse(&square, c.vertex, c.to, buffer.data(), buffer.data()), c.collapse);
    }
}

namespace {

// Records the marker points algorithms leave in the view.
class MarkerRecorder : public CQNLViewMarkers {
public:
    struct Mark {
        float p[3];
        int colour;
    };
    void AddMarkerPoint(const float* point, float size, int colorIndex) override
    {
        m_Marks.push_back({{point[0], point[1], point[2]}, colorIndex});
        EXPECT_EQ(size, 3.0f);
    }
    std::vector<Mark> m_Marks;
};

// Pairs of neighbouring triangles whose normals are more than 2.0 rad apart.
int FoldOvers(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    CQNLMathCore math;
    int count = 0;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int u = mesh.GetEdges()->GetNeighbourIndex(t, k);
            if (u <= t)
                continue;
            float a[3], b[3];
            mesh.CalcTriangleNormal(t, a);
            mesh.CalcTriangleNormal(u, b);
            count += math.AngleBetween(a, b) > 2.0f ? 1 : 0;
        }
    return count;
}

} // namespace

TEST(MeshAverageRadiusSmoothing, ZeroIterationsMarkTheRoughVerticesTwiceAndHighThresholdKeepsAll)
{
    MeshTestApp();
    CObjTriMesh sheet, out;
    MakeBumpSheet(sheet, 3.0f);
    MarkerRecorder markers;
    SetQnlViewMarkers(&markers);
    CQNLSmoother smoother;
    smoother.SmoothMeshAverageRadius(&sheet, &out, 0, 2.0f, 0.05f);
    SetQnlViewMarkers(nullptr);
    ExpectSamePositions(out, sheet);
    ASSERT_FALSE(markers.m_Marks.empty());
    ASSERT_EQ(markers.m_Marks.size() % 2, 0u);
    const size_t half = markers.m_Marks.size() / 2;
    for (size_t k = 0; k < half; ++k) {
        EXPECT_EQ(markers.m_Marks[k].colour, 0);
        EXPECT_EQ(markers.m_Marks[half + k].colour, 2);
        EXPECT_EQ(markers.m_Marks[k].p[2], markers.m_Marks[half + k].p[2]);
    }

    smoother.SmoothMeshAverageRadius(&sheet, &out, 5, 2.0f, 1e9f);
    ExpectSamePositions(out, sheet);
    // Threshold 0: everything is a candidate; the bump is lowered, the flat part stays flat.
    smoother.SmoothMeshAverageRadius(&sheet, &out, 1, 2.0f, 0.0f);
    EXPECT_LT(out.m_Points[Index(10, 10)].z, sheet.m_Points[Index(10, 10)].z);
    EXPECT_EQ(out.m_Points[Index(2, 2)].z, 0.0f);
}

TEST(MeshAverageRadiusSmoothing, RoughSpotsOfAScanAreSmoothedWithoutNewFoldOvers)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan, out;
    ASSERT_TRUE(ReadScan("lower_full_16k.stl", scan));
    const float L = scan.GetAverageEdgeLength();
    CQNLSmoother smoother;
    smoother.SmoothMeshAverageRadius(&scan, &out, 10, 3 * L, 0.2f);
    int moved = 0;
    for (size_t i = 0; i < scan.m_Points.size(); ++i)
        moved += out.m_Points[i].x != scan.m_Points[i].x || out.m_Points[i].z != scan.m_Points[i].z ? 1 : 0;
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, scan.GetNumPoints());
    EXPECT_LE(FoldOvers(out), FoldOvers(scan));
    ExpectNoNewMeshDefects(out, scan);
    EXPECT_LT(std::fabs(EnclosedVolume(out) - EnclosedVolume(scan)), 0.01 * std::fabs(EnclosedVolume(scan)));
}
