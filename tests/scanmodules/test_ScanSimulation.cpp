// The simulated scanner shot on sheets built in code and on a real scan: the camera geometry,
// the pixel states, depth and angle limits, the confidence values, the placement of the grid
// scan and the result on one and on all threads.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "tests/scanmodules/ScanFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShotRays.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const float kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// A 60 x 60 mm sheet facing +z around the origin in the plane z, turned about the y axis by
// tilt degrees.
CObjTriMesh Sheet(float z, float tilt = 0.0f)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 60, 60, 1.0f, 0.0f, -30.0f, -30.0f);
    const float a = tilt * 3.14159265f / 180.0f;
    for (CQNLPt& p : sheet.m_Points) {
        const float x = p.x;
        p.x = std::cos(a) * x;
        p.z = z - std::sin(a) * x;
    }
    sheet.CalcNormals();
    sheet.CalcBoundingBox();
    return sheet;
}

int Shoot(CQNLScanSimulation& sim, CObjTriMesh mesh, CObjPtCloud& shot, const float* origin = nullptr)
{
    const float centre[3] = {0, 0, 0};
    sim.SetMesh({&mesh});
    return sim.CastRays(origin ? origin : centre, kX, kY, &shot);
}

// The real intraoral scan and the centre of a shot looking up the z axis at the teeth around
// its first vertex (the camera below them, image y axis {0, -1, 0}).
bool ReadScanBelowTeeth(CObjTriMesh& scan, float* origin)
{
    if (!scan_fixtures::ReadMesh("dental/upper_ios_100k.stl", scan))
        return false;
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    origin[0] = scan.m_Points[0].x, origin[1] = scan.m_Points[0].y, origin[2] = 0.5f * (box[4] + box[5]);
    return true;
}

} // namespace

TEST(ScanSimulation, TheDefaultCameraStandsAbout286MillimetresAboveTheImagePlane)
{
    CQNLScanSimulation sim;
    CObjPtCloud onPlane, below;
    ASSERT_EQ(Shoot(sim, Sheet(0.0f), onPlane), 0);
    ASSERT_EQ(onPlane.GetNumPoints(), 800 * 600) << "every pixel hits the sheet head-on";
    ASSERT_EQ(Shoot(sim, Sheet(-10.0f), below), 0);
    float widest = 0;
    for (const CQNLPt& p : below.m_Points)
        widest = std::max(widest, p.x);
    const float D = 10.0f / std::tan(2.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(D, 286.4f, 0.05f);
    // The rays spread from the eye: 10 mm behind the plane the field is wider by 10 / D.
    EXPECT_NEAR(widest, 10.0f * (D + 10.0f) / D, 1e-3f);
}

TEST(ScanSimulation, PixelStatesPlacementAndConfidenceOfAHeadOnShot)
{
    CQNLScanSimulation sim;
    CObjPtCloud shot;
    const float origin[3] = {1.0f, 2.0f, 0.0f};
    CMonitorLogCapture log;
    ASSERT_EQ(Shoot(sim, Sheet(0.0f), shot, origin), 0);
    EXPECT_NE(log.Text().find("480000 rays, 480000 hits, "), std::string::npos);
    EXPECT_EQ(shot.m_nScanId, 600 * 65536 + 800);
    EXPECT_FALSE(shot.m_bHasNormals);
    // Column by column, rows from the top (+y) down.
    for (const size_t k : {size_t{0}, size_t{1}, size_t{599}, size_t{600}, size_t{479999}}) {
        const CQNLPt& p = shot.m_Points[k];
        const int column = p.state & 0xFFFF, row = p.state >> 16;
        EXPECT_EQ(column, static_cast<int>(k / 600)) << k;
        EXPECT_EQ(row, static_cast<int>(k % 600)) << k;
        EXPECT_NEAR(p.x, origin[0] - 10.0f + 20.0f * static_cast<float>(column) / 799.0f, 1e-4f) << k;
        EXPECT_NEAR(p.y, origin[1] + 7.5f - 15.0f * static_cast<float>(row) / 599.0f, 1e-4f) << k;
        EXPECT_EQ(p.ny, 0.0f);
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    float best = -1;
    for (const CQNLPt& p : shot.m_Points)
        best = std::max(best, p.nx);
    EXPECT_GT(best, 0.9999f) << "head-on hits have confidence 1";
    // Placed by the image plane: the rows X, Y and the view direction, the centre.
    float R[9], t[3];
    shot.GetRotation(R);
    shot.GetTranslation(t);
    EXPECT_EQ(std::vector<float>(R, R + 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(t, t + 3), (std::vector<float>{1, 2, 0}));
}

TEST(ScanSimulation, DepthAndHitAngleLimitTheShot)
{
    const struct {
        const char* name;
        float z, tilt;
        bool hits;
    } cases[] = {
        {"in front within the depth", 15.0f, 0.0f, true},
        {"behind within the depth", -19.0f, 0.0f, true},
        {"behind beyond the depth", -25.0f, 0.0f, false},
        {"seen at 70 degrees", 0.0f, 70.0f, true},
        {"seen at 85 degrees", 0.0f, 85.0f, false},
        {"seen from behind", 0.0f, 180.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQNLScanSimulation sim;
        CObjPtCloud shot;
        EXPECT_EQ(Shoot(sim, Sheet(c.z, c.tilt), shot), c.hits ? 0 : -1);
        EXPECT_EQ(shot.GetNumPoints() > 0, c.hits) << "a missed shot leaves the result as it was";
        if (c.tilt == 70.0f) {
            for (const CQNLPt& p : shot.m_Points)
                ASSERT_NEAR(p.nx, (2.0f * 110.0f - 180.0f) / 180.0f, 0.03f);
        }
    }
}

TEST(ScanSimulation, RefusesWhatCannotBeShot)
{
    CQNLScanSimulation sim;
    CObjPtCloud shot;
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(sim.CastRays(origin, kX, kY, &shot), -1) << "no target";
    const float away[3] = {500, 0, 0};
    EXPECT_EQ(Shoot(sim, Sheet(0.0f), shot, away), -1) << "the shot misses";
    for (const auto& [x, y, frustum] : {std::tuple{1, 600, 2.0f}, std::tuple{800, 0, 2.0f}, std::tuple{800, 600, 0.0f}}) {
        sim.m_nXResolution = x, sim.m_nYResolution = y, sim.m_fFrustumAngle = frustum;
        CMonitorLogCapture log;
        EXPECT_EQ(sim.CastRays(origin, kX, kY, &shot), -1);
        EXPECT_NE(log.Text().find("cannot be shot"), std::string::npos);
    }
    EXPECT_EQ(shot.GetNumPoints(), 0);
}

TEST(ScanSimulation, ShotsOfARealScanAreTheSameOnOneAndAllThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    float origin[3];
    ASSERT_TRUE(ReadScanBelowTeeth(scan, origin));
    const float down[3] = {0, -1, 0};
    CObjPtCloud shots[2];
    for (int k = 0; k < 2; ++k) {
        CQNLScanSimulation sim;
        sim.m_nThreads = k == 0 ? 1 : std::max(2, omp_get_num_procs());
        sim.SetMesh({&scan});
        ASSERT_EQ(sim.CastRays(origin, kX, down, &shots[k]), 0);
    }
    ASSERT_GT(shots[0].GetNumPoints(), 20000);
    ASSERT_EQ(shots[0].GetNumPoints(), shots[1].GetNumPoints());
    const float lowest = (2.0f * 100.0f - 180.0f) / 180.0f;
    for (int i = 0; i < shots[0].GetNumPoints(); ++i) {
        const CQNLPt &a = shots[0].m_Points[i], &b = shots[1].m_Points[i];
        ASSERT_EQ(a.state, b.state);
        ASSERT_EQ(a.z, b.z);
        ASSERT_GE(a.nx, lowest - 1e-5f);
        ASSERT_LE(a.nx, 1.0f);
    }
}

// With the depth and angle limits opened, a shot is every pixel whose ray the target's search
// grid sees hit, at the grid's very point.
TEST(ScanSimulation, AnOpenShotOfARealScanIsTheSearchGridsWalk)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    float origin[3];
    ASSERT_TRUE(ReadScanBelowTeeth(scan, origin));
    const float down[3] = {0, -1, 0};
    CQNLScanSimulation sim;
    sim.m_nXResolution = 400;
    sim.m_nYResolution = 300;
    sim.m_fHitAngle = 0.0f;
    sim.m_fMaxDepth = 1e6f;
    sim.SetMesh({&scan});
    CObjPtCloud shot;
    ASSERT_EQ(sim.CastRays(origin, kX, down, &shot), 0);

    const int nx = sim.m_nXResolution, ny = sim.m_nYResolution;
    const float D = sim.m_fWidth * 0.5f / std::tan(sim.m_fFrustumAngle * 0.017453292f);
    const ShotRays rays(origin, kX, down, D, sim.m_fWidth, sim.m_fHeight, nx, ny);
    const CQNLMeshGrid* grid = sim.m_Target.GetMeshGrid();
    ASSERT_NE(grid, nullptr);
    std::vector<const CQNLPt*> byPixel(static_cast<size_t>(nx) * ny, nullptr);
    for (const CQNLPt& p : shot.m_Points)
        byPixel[static_cast<size_t>(p.state % 65536) * ny + static_cast<size_t>(p.state / 65536)] = &p;
    int gridHits = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            float r[3];
            rays.Ray(i, j, r);
            int tri = -1, code = 0;
            float P[3];
            grid->FirstHitOnRay(rays.E, r, tri, P, &code);
            const CQNLPt* p = byPixel[static_cast<size_t>(i) * ny + j];
            ASSERT_EQ(p != nullptr, tri >= 0) << i << " " << j;
            if (!p)
                continue;
            ++gridHits;
            ASSERT_EQ(p->x, P[0]) << i << " " << j;
            ASSERT_EQ(p->y, P[1]) << i << " " << j;
            ASSERT_EQ(p->z, P[2]) << i << " " << j;
        }
    EXPECT_EQ(gridHits, shot.GetNumPoints());
    EXPECT_GT(gridHits, nx * ny / 4);
}
