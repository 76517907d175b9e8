// Intraoral scan simulation: the target mesh, the hit-normal rule on faces, shared and open
// edges and corners, the ray grid, incidence qualities, line marks, noise and refused
// parameters.
#include <gtest/gtest.h>

#include <omp.h>

#include <climits>
#include <cmath>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "registration/CIOScanSimulation.h"
#include "tests/registration/RegistrationFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Two triangles folded along the shared edge (0, 1): A = (0 1 2) in z = 0, B = (1 0 3) tilted
// up; every other edge is open.
void MakeFold(CObjTriMesh& mesh)
{
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 1, 0, 0);
    AddTestPoint(mesh, 0, 1, 0);
    AddTestPoint(mesh, 1, -1, 1);
    AddTestTriangle(mesh, 0, 1, 2);
    AddTestTriangle(mesh, 1, 0, 3);
}

std::vector<float> Normal(const CQNLMeshTri& t) { return {t.nx, t.ny, t.nz}; }

std::vector<float> Unit(std::vector<float> v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / len, v[1] / len, v[2] / len};
}

void ExpectNear(const float* got, const std::vector<float>& want)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << "component " << i;
}

constexpr float kU[3] = {1, 0, 0};
constexpr float kV[3] = {0, 1, 0};

// A simulation of a 40 x 40 mm sheet in z = 0 around the origin, facing +z.
class IOScanSimulationSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        MeshTestDocument();
        MakeSheet(m_Sheet, 40, 40, 1.0f, 0.0f, -20.0f, -20.0f);
        CIOScanSimulation::SetMesh(m_Sim.m_TargetMesh, {&m_Sheet});
    }
    CObjTriMesh m_Sheet;
    CIOScanSimulation m_Sim;
};

} // namespace

TEST(IOScanSimulationTarget, SetMeshMergesMeshesAndBuildsGridEdgesAndNormals)
{
    MeshTestDocument();
    CObjTriMesh a, b, target;
    MakeCube(a, 1.0f);
    MakeBox(b, 3, 0, 0, 4, 2, 1);
    for (CQNLMeshTri& t : a.m_Triangles)
        t.nx = t.ny = t.nz = 0.0f; // stale normals must be recomputed
    MakeSheet(target, 2, 2);       // an earlier target is replaced, not extended
    CIOScanSimulation::SetMesh(target, {&a, nullptr, &b});

    EXPECT_EQ(target.GetNumPoints(), a.GetNumPoints() + b.GetNumPoints());
    EXPECT_EQ(target.GetNumTriangles(), a.GetNumTriangles() + b.GetNumTriangles());
    ASSERT_NE(target.GetMeshGrid(), nullptr);
    ASSERT_NE(target.GetEdges(), nullptr);
    EXPECT_FLOAT_EQ(target.GetMeshGrid()->GetCubeSize(), target.GetAverageEdgeLength());
    float box[6];
    target.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_FLOAT_EQ(box[1], 4.0f);
    EXPECT_FLOAT_EQ(box[3], 2.0f);
    for (const CQNLMeshTri& t : target.m_Triangles)
        EXPECT_NEAR(t.nx * t.nx + t.ny * t.ny + t.nz * t.nz, 1.0f, 1e-5f);
    // The second mesh's indices are shifted past the first mesh's points.
    EXPECT_EQ(target.m_Triangles[a.GetNumTriangles()].v[0], b.m_Triangles[0].v[0] + a.GetNumPoints());
}

TEST(IOScanSimulationTarget, HitNormalByPositionCode)
{
    MeshTestDocument();
    CObjTriMesh fold, target;
    MakeFold(fold);
    CIOScanSimulation::SetMesh(target, {&fold});
    const std::vector<float> A = Normal(target.m_Triangles[0]), B = Normal(target.m_Triangles[1]);
    ASSERT_NEAR(A[2], 1.0f, 1e-6f);
    const std::vector<float> shared = Unit({A[0] + B[0], A[1] + B[1], A[2] + B[2]});
    auto vertex = [&](int v) {
        const CQNLPt& p = target.m_Points[v];
        return std::vector<float>{p.nx, p.ny, p.nz};
    };
    struct Case {
        int tri, code;
        std::vector<float> want;
    } cases[] = {
        {0, 0, A},         {1, 0, B},
        {0, 1, shared},    {1, 1, shared}, // the fold edge, seen from either side
        {0, 2, A},         {0, 3, A},      // open edges keep the triangle's own normal
        {1, 2, B},
        {0, 4, vertex(0)}, {0, 5, vertex(1)}, {0, 6, vertex(2)}, {1, 6, vertex(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "triangle " << c.tri << " code " << c.code);
        float N[3] = {7, 7, 7};
        CIOScanSimulation::GetHitNormal(target, c.tri, c.code, N);
        ExpectNear(N, c.want);
    }
    // Vertex 1 lies on both triangles: its normal is neither face normal.
    EXPECT_GT(std::fabs(vertex(1)[1] - A[1]), 0.1f);
    for (int code : {-1, 7}) {
        float N[3] = {7, 8, 9};
        CIOScanSimulation::GetHitNormal(target, 0, code, N);
        EXPECT_EQ(N[0], 7.0f);
        EXPECT_EQ(N[2], 9.0f);
    }
    float N[3] = {7, 8, 9};
    CIOScanSimulation::GetHitNormal(target, 2, 0, N);
    EXPECT_EQ(N[0], 7.0f);
}

TEST_F(IOScanSimulationSheet, DefaultsCastTheFullGridHeadOnWithLineMarks)
{
    m_Sim.m_fNoiseX = m_Sim.m_fNoiseZ = 0.0f;
    EXPECT_EQ(m_Sim.RayCount(), 501 * 133);
    const float p[3] = {0.3f, -0.2f, 5.0f};
    CObjPtCloud scan;
    CMonitorLogCapture log;
    ASSERT_EQ(m_Sim.Scan(p, kU, kV, &scan), 0);
    ASSERT_EQ(scan.GetNumPoints(), 66633);
    EXPECT_TRUE(log.Has("Intersection 66633/66633 rays, 133 scanlines")) << log.Text();
    EXPECT_EQ(scan.m_nScanId, 133);
    EXPECT_TRUE(scan.m_bHasNormals);
    int marks = 0;
    for (int i = 0; i < scan.GetNumPoints(); ++i) {
        const CQNLPt& q = scan.m_Points[i];
        EXPECT_EQ(q.state, i % 501 == 0 ? 1000 + 1024 : 1000) << i;
        marks += q.state >= 1024;
        EXPECT_EQ(q.z, 0.0f); // without noise every point lies on the mesh
        EXPECT_EQ(q.nz, 1.0f);
        EXPECT_EQ(q.colour, 0xC0C0C0);
    }
    EXPECT_EQ(marks, 133);
    // Lines run from -v to +v, each from +u to -u.
    EXPECT_NEAR(scan.m_Points[0].x, 0.3f + 5.0f, 1e-4f);
    EXPECT_NEAR(scan.m_Points[0].y, -0.2f - 9.9f, 1e-4f);
    EXPECT_NEAR(scan.m_Points[500].x, 0.3f - 5.0f, 1e-4f);
    EXPECT_NEAR(scan.m_Points.back().y, -0.2f + 9.9f, 1e-4f);
}

TEST_F(IOScanSimulationSheet, TwoScansFromOnePoseAreIdenticalOnAnyThreadCountNoiseIncluded)
{
    m_Sim.m_fNoiseY = 0.02f;
    const float p[3] = {1, 2, 3};
    std::vector<CObjPtCloud> scans(3);
    const int threads = omp_get_max_threads();
    const int counts[] = {threads, 1, 3};
    for (int s = 0; s < 3; ++s) {
        omp_set_num_threads(counts[s]);
        ASSERT_EQ(m_Sim.Scan(p, kU, kV, &scans[s]), 0);
    }
    omp_set_num_threads(threads);
    float maxDz = 0.0f, maxDy = 0.0f;
    for (int s = 1; s < 3; ++s) {
        ASSERT_EQ(scans[s].GetNumPoints(), scans[0].GetNumPoints());
        for (int i = 0; i < scans[0].GetNumPoints(); ++i) {
            const CQNLPt &a = scans[0].m_Points[i], &b = scans[s].m_Points[i];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.state == b.state) << s << " " << i;
        }
    }
    for (const CQNLPt& q : scans[0].m_Points) {
        maxDz = std::max(maxDz, std::fabs(q.z));
        const float y = q.y - 2.0f; // lines lie at 2 + j x 0.15
        maxDy = std::max(maxDy, std::fabs(y - std::round(y / 0.15f) * 0.15f));
    }
    // The noise is within its half-widths and really there.
    EXPECT_LE(maxDz, 0.01f + 1e-6f);
    EXPECT_GT(maxDz, 0.009f);
    EXPECT_LE(maxDy, 0.02f + 1e-5f);
    EXPECT_GT(maxDy, 0.015f);
}

TEST_F(IOScanSimulationSheet, TiltedBackAndMissedSurfacesAreRejected)
{
    // The sheet seen from below: every hit is on a back face.
    const float p[3] = {0, 0, -5};
    const float down[3] = {0, -1, 0}; // u x down = -z: the scanner sits below
    CObjPtCloud scan;
    ASSERT_EQ(m_Sim.Scan(p, kU, down, &scan), 0);
    EXPECT_EQ(scan.GetNumPoints(), 0);
    EXPECT_EQ(scan.m_nScanId, 0);

    // A field beside the sheet reaches nothing; a field half over the edge hits only there.
    const float beside[3] = {100, 0, 5};
    ASSERT_EQ(m_Sim.Scan(beside, kU, kV, &scan), 0);
    EXPECT_EQ(scan.GetNumPoints(), 0);
    const float overEdge[3] = {0, 19.0f, 5};
    ASSERT_EQ(m_Sim.Scan(overEdge, kU, kV, &scan), 0);
    for (const CQNLPt& q : scan.m_Points)
        EXPECT_LE(q.y, 20.0f + 0.02f);
    EXPECT_LT(scan.m_nScanId, 133);
    EXPECT_GT(scan.m_nScanId, 0);
}

TEST(IOScanSimulationAngles, IncidenceQualityFallsWithTiltAndStopsAtTheHitAngle)
{
    MeshTestDocument();
    // The sheet tilted about the x axis by each angle; the scanner looks straight down.
    struct Case {
        float tiltDegrees, hitAngle;
        int state; // -1: no point
    } cases[] = {
        {0.0f, 100.0f, 1000}, {30.0f, 100.0f, 666}, {60.0f, 100.0f, 333},
        {80.0f, 99.9f, 111},  {81.0f, 100.0f, -1}, {45.0f, 140.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiltDegrees);
        CObjTriMesh sheet;
        MakeSheet(sheet, 20, 20, 1.0f, 0.0f, -10.0f, -10.0f);
        const float a = c.tiltDegrees * 3.14159265f / 180.0f;
        for (CQNLPt& q : sheet.m_Points) {
            const float y = q.y;
            q.y = y * std::cos(a);
            q.z = y * std::sin(a);
        }
        CIOScanSimulation sim;
        sim.m_fHitAngle = c.hitAngle;
        sim.m_fNoiseX = sim.m_fNoiseZ = 0.0f;
        sim.m_fWidth = sim.m_fHeight = 2.0f;
        CIOScanSimulation::SetMesh(sim.m_TargetMesh, {&sheet});
        const float p[3] = {0.1f, 0.1f, 30.0f};
        CObjPtCloud scan;
        ASSERT_EQ(sim.Scan(p, kU, kV, &scan), 0);
        if (c.state < 0) {
            EXPECT_EQ(scan.GetNumPoints(), 0);
            continue;
        }
        ASSERT_GT(scan.GetNumPoints(), 0);
        for (const CQNLPt& q : scan.m_Points)
            EXPECT_NEAR(q.state % 1024, c.state, 1);
    }
}

TEST_F(IOScanSimulationSheet, UnscannableParametersAreRefusedWithALogLine)
{
    struct Case {
        float width, height, pointRes, lineRes;
    } cases[] = {
        {10, 20, 0.0f, 0.15f},   {10, 20, 0.02f, -1.0f}, {10, 20, NAN, 0.15f},
        {1e6f, 1e6f, 0.02f, 0.15f}, {INFINITY, 20, 0.02f, 0.15f}, {-1, 20, 0.02f, 0.15f},
    };
    for (const Case& c : cases) {
        m_Sim.m_fWidth = c.width;
        m_Sim.m_fHeight = c.height;
        m_Sim.m_fPointResolution = c.pointRes;
        m_Sim.m_fLineResolution = c.lineRes;
        EXPECT_EQ(m_Sim.RayCount(), -1);
        CObjPtCloud scan;
        CMonitorLogCapture log;
        const float p[3] = {0, 0, 5};
        EXPECT_EQ(m_Sim.Scan(p, kU, kV, &scan), CIOScanSimulation::kBadParameters);
        EXPECT_EQ(scan.GetNumPoints(), 0);
        EXPECT_TRUE(log.Has("cannot be scanned")) << log.Text();
    }
    // Just within an int the count is given; a zero-width field casts one ray per line.
    m_Sim.m_fWidth = 0.0f;
    m_Sim.m_fHeight = 20.0f;
    m_Sim.m_fPointResolution = 0.02f;
    m_Sim.m_fLineResolution = 0.15f;
    EXPECT_EQ(m_Sim.RayCount(), 133);
}

TEST(IOScanSimulationTarget, ScanWithoutTargetFails)
{
    MeshTestDocument();
    CIOScanSimulation sim;
    CObjPtCloud scan;
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(sim.Scan(p, kU, kV, &scan), -1);
}

TEST(IOScanSimulationRealScan, AScanOfARealJawFromAboveLiesOnItAndRepeats)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    CObjTriMesh jaw = regtest::Scan("upper_gap_16k.ply");
    CIOScanSimulation sim;
    CIOScanSimulation::SetMesh(sim.m_TargetMesh, {&jaw});
    float box[6];
    jaw.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The scanner looks at the centre of the jaw from the side its surface faces most.
    double side = 0.0;
    for (const CQNLMeshTri& t : sim.m_TargetMesh.m_Triangles)
        side += t.nz;
    const float up[3] = {0, side >= 0.0 ? 1.0f : -1.0f, 0};
    const float p[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
    CObjPtCloud first, second;
    ASSERT_EQ(sim.Scan(p, kU, up, &first), 0);
    ASSERT_EQ(sim.Scan(p, kU, up, &second), 0);
    ASSERT_GT(first.GetNumPoints(), 20000) << "most of the field lies over the jaw";
    ASSERT_EQ(first.GetNumPoints(), second.GetNumPoints());
    int marks = 0;
    for (int i = 0; i < first.GetNumPoints(); ++i) {
        const CQNLPt &a = first.m_Points[i], &b = second.m_Points[i];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.state == b.state) << i;
        const int quality = a.state % 1024;
        ASSERT_GE(quality, 111);
        ASSERT_LE(quality, 1000);
        marks += a.state >= 1024;
    }
    EXPECT_EQ(marks, first.m_nScanId);
    EXPECT_GT(first.m_nScanId, 60);
    // Without noise every point is a surface point of the jaw.
    sim.m_fNoiseX = sim.m_fNoiseZ = 0.0f;
    CObjPtCloud exact;
    ASSERT_EQ(sim.Scan(p, kU, up, &exact), 0);
    jaw.CalcBoundingBox();
    jaw.UpdateMeshGrid(jaw.GetAverageEdgeLength());
    for (int i = 0; i < exact.GetNumPoints(); i += 97) {
        float foot[3];
        ASSERT_NE(jaw.ProjectPoint(&exact.m_Points[i].x, 0.01f, foot), nullptr) << i;
    }
}
