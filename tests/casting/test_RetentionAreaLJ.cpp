// Lower-jaw retention rings: centres along the ridge, ring tubes from plane sections.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>

#include "casting/construction/CCastRetentionAreaLJ.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/services/CQNLMonitor.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/LogCapture.h"

namespace {

// A straight ridge line along x from x0, length long, 0.1 mm point spacing, normals +z.
void MakeRidge(CObjPtCloud& line, float length, float x0 = 0.0f, float y = 0.0f)
{
    line.Clear();
    const int segments = static_cast<int>(std::lround(length / 0.1f));
    for (int i = 0; i <= segments; ++i) {
        CQNLPt p;
        p.x = x0 + length * i / segments;
        p.y = y;
        p.nz = 1;
        line.AddPoint(p);
    }
}

void PrepareSurface(CObjTriMesh& sheet)
{
    MakeSheet(sheet, 60, 40, 0.5f, 0.0f, -5, -10);
    sheet.BuildEdges();
    sheet.UpdateMeshGrid(3 * sheet.GetAverageEdgeLength());
}

// A stop as the dialog builds it: a 50-point circle of the radius about (x, y) on the sheet,
// its top 0.1 above the sheet, reaching offset + 1 down.
void MakeStop(CObjTriMesh& stop, float x, float y, float radius, float offset)
{
    CObjPtCloud top;
    for (int k = 0; k < 50; ++k) {
        CQNLPt p;
        p.x = x + radius * std::cos(k * 0.04f * 3.14159265f);
        p.y = y + radius * std::sin(k * 0.04f * 3.14159265f);
        p.z = 0.1f;
        top.AddPoint(p);
    }
    const float n[3] = {0, 0, 1};
    CCastRetentionAreaLJ::BuildStopPrism(top, n, offset + 1.0f, &stop);
}

} // namespace

TEST(RetentionAreaLJ, RingCentresFollowTheRidgeWithOverlappingRings)
{
    struct Case {
        float length;
        std::vector<float> centres;
    } cases[] = {
        {20.0f, {3.0f, 7.15f, 11.3f, 15.45f}},
        {6.0f, {}},     // exactly 4a + 2c: the test is strict
        {6.2f, {3.0f}}, // a little longer: one ring at 2a + c
    };
    CCastRetentionAreaLJ lj;
    lj.m_fA = 0.8f;
    lj.m_fC = 1.4f;
    for (const Case& c : cases) {
        CObjPtCloud line;
        MakeRidge(line, c.length);
        std::vector<CQNLPt> centres;
        lj.PlaceRingCentres(&line, centres);
        ASSERT_EQ(centres.size(), c.centres.size()) << c.length;
        for (size_t i = 0; i < centres.size(); ++i) {
            EXPECT_NEAR(centres[i].x, c.centres[i], 1e-3f) << c.length;
            EXPECT_NEAR(centres[i].nz, 1.0f, 1e-5f);
        }
    }
}

TEST(RetentionAreaLJ, RingsAreClosedTubesAroundTheOpenings)
{
    CObjTriMesh sheet, element;
    PrepareSurface(sheet);
    CObjPtCloud ridge;
    MakeRidge(ridge, 12.0f, -3.0f, 0.13f);
    CCastRetentionAreaLJ lj;
    ASSERT_EQ(lj.m_RingSection.GetNumPoints(), 50);
    ASSERT_EQ(lj.Create(&sheet, &ridge, &element, 0.8f, 0.8f, 1.4f), 0);
    EXPECT_EQ(lj.m_fA, -1.0f);
    ASSERT_EQ(lj.m_Rings.size(), 2u); // at 3.0 and 7.15; 11.3 would reach past the end
    EXPECT_EQ(element.GetNumPoints(), 2 * 50 * 50);
    const float centres[2] = {0.0f, 4.15f};
    for (int r = 0; r < 2; ++r) {
        CObjTriMesh& ring = lj.m_Rings[r];
        EXPECT_EQ(ring.GetNumPoints(), 50 * 50);
        EXPECT_TRUE(CheckCastingMesh(&ring).Passes()) << r;
        EXPECT_GT(EnclosedVolume(ring), 0.0);
        // Centre line about 2.0 from the centre (2.2 shrunk by the closed smoothing), the tube
        // 1.6 wide and 1.76 high, a/40 above the surface.
        double rho = 0;
        float zmin = 1e9f, zmax = -1e9f;
        for (const CQNLPt& p : ring.m_Points) {
            rho += std::hypot(p.x - centres[r], p.y - 0.13f);
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
        EXPECT_NEAR(rho / ring.GetNumPoints(), 2.0, 0.05);
        EXPECT_NEAR(zmax, 0.02f + 0.88f, 0.01f);
        EXPECT_NEAR(zmin, 0.02f - 0.88f, 0.01f);
    }

    // A second call replaces the rings; a short ridge leaves none.
    CObjTriMesh again;
    lj.Create(&sheet, &ridge, &again, 0.8f, 0.8f, 1.4f);
    EXPECT_EQ(again.m_Points.size(), element.m_Points.size());
    MakeRidge(ridge, 6.0f, -3.0f, 0.13f);
    lj.Create(&sheet, &ridge, &again, 0.8f, 0.8f, 1.4f);
    EXPECT_EQ(again.GetNumPoints(), 0);
    EXPECT_TRUE(lj.m_Rings.empty());
}

TEST(RetentionAreaLJ, RingNearTheBorderAndOnAnyThreadCount)
{
    CObjTriMesh sheet;
    PrepareSurface(sheet);
    CObjPtCloud ridge;
    // The first ring's centre 1 mm inside the sheet's border at x = -5: its walks towards the
    // border end there and are extended, then snapped back within 1 mm.
    MakeRidge(ridge, 8.0f, -7.0f, 0.13f);
    CCastRetentionAreaLJ lj;
    CObjTriMesh one, many;
    omp_set_num_threads(1);
    lj.Create(&sheet, &ridge, &one, 0.8f, 0.8f, 1.4f);
    omp_set_num_threads(4);
    lj.Create(&sheet, &ridge, &many, 0.8f, 0.8f, 1.4f);
    omp_set_num_threads(2);
    ASSERT_EQ(one.GetNumPoints(), 50 * 50);
    ASSERT_EQ(one.GetNumPoints(), many.GetNumPoints());
    for (int i = 0; i < one.GetNumPoints(); ++i) {
        EXPECT_EQ(one.m_Points[i].x, many.m_Points[i].x);
        EXPECT_EQ(one.m_Points[i].z, many.m_Points[i].z);
    }
    float x0, x1, y0, y1, z0, z1;
    one.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_LT(x0, -5.0f); // extended beyond the border (no surface to snap to there)
    EXPECT_TRUE(CheckCastingMesh(&one).Passes());
}

TEST(RetentionAreaLJ, AssemblyUnitesTheRingsAndRestoresTheLogFlag)
{
    CObjTriMesh sheet, preview, element;
    PrepareSurface(sheet);
    CObjPtCloud ridge;
    MakeRidge(ridge, 15.0f, -3.0f, 0.13f);
    CCastRetentionAreaLJ lj;
    std::vector<CObjTriMesh> noStops;
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    const bool found = monitor->m_bEnabled;
    {
        CMonitorLogCapture log;
        ASSERT_EQ(lj.Assemble(&element, noStops, nullptr), 0) << "no rings: nothing to unite";
        EXPECT_EQ(element.GetNumPoints(), 0);

        lj.Create(&sheet, &ridge, &preview, 0.8f, 0.8f, 1.4f);
        ASSERT_EQ(lj.m_Rings.size(), 3u);
        for (const bool enabled : {true, false}) {
            monitor->m_bEnabled = enabled;
            ASSERT_EQ(lj.Assemble(&element, noStops, nullptr), 0);
            EXPECT_EQ(monitor->m_bEnabled, enabled);
        }
        monitor->m_bEnabled = found;
        EXPECT_TRUE(log.Has("Adding element 1: "));
        EXPECT_TRUE(log.Has("Adding element 2: "));
        EXPECT_FALSE(log.Has("Adding element 3: "));
    }
    EXPECT_TRUE(CheckCastingMesh(&element).Passes());
    // One lattice: the three rings' volumes less their two overlaps.
    double rings = 0;
    for (const CObjTriMesh& ring : lj.m_Rings)
        rings += EnclosedVolume(ring);
    EXPECT_LT(EnclosedVolume(element), rings);
    EXPECT_GT(EnclosedVolume(element), 0.8 * rings);
    CObjTriMesh single;
    single.AddTriangle(CQNLMeshTri());
    MakeRidge(ridge, 6.2f, -3.0f, 0.13f);
    lj.Create(&sheet, &ridge, &preview, 0.8f, 0.8f, 1.4f);
    ASSERT_EQ(lj.Assemble(&single, noStops, nullptr), 0);
    EXPECT_EQ(single.GetNumPoints(), lj.m_Rings[0].GetNumPoints()) << "one ring: the element is the ring";
}

TEST(RetentionAreaLJ, StopBesideTheLatticeIsDroppedAndCutOutsAreNarrower)
{
    CObjTriMesh sheet, preview, element, body;
    PrepareSurface(sheet);
    CObjPtCloud ridge;
    MakeRidge(ridge, 11.0f, -3.0f, 0.0f);
    CCastRetentionAreaLJ lj;
    lj.Create(&sheet, &ridge, &preview, 0.8f, 0.8f, 1.4f);
    ASSERT_EQ(lj.m_Rings.size(), 2u);
    // The retention offset body: a 0.6 mm slab under the sheet.
    MakeBox(body, -5.0f, -9.0f, -0.6f, 24.0f, 9.0f, 0.0f);
    const double before = EnclosedVolume(body);
    std::vector<CObjTriMesh> stops(2);
    MakeStop(stops[0], 0.0f, -2.0f, 0.8f, 0.5f); // on the first ring's tube
    MakeStop(stops[1], 0.0f, 7.0f, 0.8f, 0.5f);  // beside the lattice
    const double lattice = [&] {
        CObjTriMesh plain;
        std::vector<CObjTriMesh> none;
        lj.Assemble(&plain, none, nullptr);
        return EnclosedVolume(plain);
    }();
    ASSERT_EQ(lj.Assemble(&element, stops, &body), 0);
    EXPECT_EQ(lj.m_nStopsResult, 0);
    EXPECT_TRUE(CheckCastingMesh(&element).Passes());
    EXPECT_EQ(stops[0].m_nScanId, 1);
    EXPECT_EQ(stops[1].m_nScanId, -1);
    EXPECT_TRUE(CheckCastingMesh(&element).Passes());
    float x0, x1, y0, y1, z0, z1;
    element.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_LT(y1, 5.0f) << "the lone stop is not part of the lattice";
    EXPECT_LT(z0, -1.3f) << "the joined stop reaches down";
    EXPECT_GT(EnclosedVolume(element), lattice);
    // One cut-out of the 50-gon of radius 0.8 - 0.03 through the 0.6 mm slab.
    const auto prism = [](float r) { return 25.0 * r * r * std::sin(2 * 3.14159265 / 50) * 0.6; };
    EXPECT_NEAR(before - EnclosedVolume(body), prism(0.77f), 0.03);
    EXPECT_GT(prism(0.8f) - (before - EnclosedVolume(body)), 0.05);
}
