// The re-scan planner on small meshes built in code: the hole filters (height, size, normal
// tilt), the split of the bottom border, the test for a hole seen before, the visibility count,
// the choice of a position among candidates and the planning steps' result codes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltReScan.h"
#include "scanmodules/velt/CVeltTools.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using Hole = CVeltReScan::HoleElement;
constexpr float kDegree = 3.14159265f / 180.0f;

// The options of a planning as the options dialog's defaults give them.
VeltOptions PlanningOptions()
{
    VeltOptions o;
    o.MinTilt = 10;
    o.MaxTilt = 65;
    o.DeltaTilt = 5;
    o.DeltaRot = 5;
    o.HoleSize = 10.0f;
    o.HoleHeight = 15.0f;
    o.HitAngle = 45;
    return o;
}

// Installs the options for the planners a test constructs.
class OptionsScope {
public:
    explicit OptionsScope(const VeltOptions& o) : m_Options(o) { SetQnlVeltOptions(&m_Options); }
    ~OptionsScope() { SetQnlVeltOptions(nullptr); }

private:
    VeltOptions m_Options;
};

// An 8 x 8 sheet of the spacing, facing +z, with the 2 x 2 squares at (3, 3) removed (a hole of
// length 8 x spacing), turned about the x axis by the angle and lifted to z.
void MakePlateWithHole(CObjTriMesh& mesh, float spacing, float turnDegrees, float z)
{
    MakeSheet(mesh, 8, 8, spacing);
    for (CQNLMeshTri& t : mesh.m_Triangles) {
        float cx = 0.0f, cy = 0.0f;
        for (int v : t.v)
            cx += mesh.m_Points[v].x / 3.0f, cy += mesh.m_Points[v].y / 3.0f;
        const float lo = 3.0f * spacing, hi = 5.0f * spacing;
        t.flag = cx > lo && cx < hi && cy > lo && cy < hi ? -1 : 0;
    }
    mesh.DeleteMarkedTriangles();
    const float c = std::cos(turnDegrees * kDegree), s = std::sin(turnDegrees * kDegree);
    for (CQNLPt& p : mesh.m_Points) {
        const float y = p.y, pz = p.z;
        p.y = c * y - s * pz;
        p.z = s * y + c * pz + z;
    }
    mesh.DropDerivedData();
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

void DeleteBorders(std::vector<Hole>& holes)
{
    for (Hole& h : holes)
        delete h.border;
    holes.clear();
}

CObjPtCloud* Polyline(const std::vector<std::array<float, 3>>& points)
{
    auto* cloud = new CObjPtCloud;
    for (const auto& p : points) {
        CQNLPt q;
        q.x = p[0], q.y = p[1], q.z = p[2];
        cloud->AddPoint(q);
    }
    cloud->CalcBoundingBox();
    return cloud;
}

} // namespace

TEST(VeltReScanHoles, FiltersByHeightSizeAndNormalTilt)
{
    // Hole size 10 and height 15 (defaults); with the minimum tilt 10 and the hit angle 45 the
    // normal-tilt limit is -35. A plate turned by a about x has a normal of elevation 90 - a.
    const struct {
        float spacing, turn, z;
        int holes, tilt;
    } cases[] = {
        {1.25f, 0.0f, 15.0f, 1, 90},    // length 10 stays; reaching z 15 is high enough
        {1.2375f, 0.0f, 15.0f, 0, 0},   // length 9.9 is too small
        {1.25f, 0.0f, 14.9f, 0, 0},     // topping at 14.9 is too low
        {1.3f, 140.0f, 40.0f, 1, -35}, // tilt -50 is raised to the limit
        {1.3f, 110.0f, 40.0f, 1, -20}, // tilt -20 is kept
        {1.3f, 150.0f, 40.0f, 0, 0},   // tilt -60 is dropped
    };
    OptionsScope options(PlanningOptions());
    for (const auto& c : cases) {
        CVeltReScan planner;
        MakePlateWithHole(planner.m_QuickMesh, c.spacing, c.turn, c.z);
        std::vector<Hole> holes;
        planner.FindHoles(holes);
        ASSERT_EQ(static_cast<int>(holes.size()), c.holes) << c.spacing << " " << c.turn << " " << c.z;
        if (c.holes == 1) {
            EXPECT_EQ(holes[0].tilt, c.tilt) << c.turn;
            EXPECT_NEAR(holes[0].length, 8.0f * c.spacing, 1e-4f);
            // The normal faces the plate's front (turned +z).
            EXPECT_NEAR(holes[0].normal[2], std::cos(c.turn * kDegree), 1e-3f) << c.turn;
        }
        DeleteBorders(holes);
    }
}

TEST(VeltReScanHoles, ClosedSurfaceHasNoHolesAndEndsThePlanning)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    MakeIcosphere(planner.m_QuickMesh, 2, 10.0f, {0, 0, 30});
    planner.BlockDirection(30, 90);
    CMonitorLogCapture log;
    int tilt = 7, rotation = 7;
    EXPECT_EQ(planner.CalcDirection(tilt, rotation), -2);
    EXPECT_EQ(tilt, -1);
    EXPECT_EQ(rotation, -1);
    EXPECT_TRUE(log.Has("** Blocked:\n1: Tilt 30, Rot 90\n")) << log.Text();
}

TEST(VeltReScanHoles, BottomBorderSplitsIntoGapsAboveTheHeight)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    // z of the closed border: the gap above 10 across the start (points 7, 0, 1) is one hole.
    const std::vector<float> heights = {20, 20, 5, 5, 20, 20, 5, 20};
    std::vector<std::array<float, 3>> points;
    for (size_t i = 0; i < heights.size(); ++i)
        points.push_back({static_cast<float>(i), 0.0f, heights[i]});
    std::vector<Hole> holes(1);
    holes[0].border = Polyline(points);
    planner.SplitBottomBorder(holes, 10.0f);
    ASSERT_EQ(holes.size(), 3u);
    auto xs = [](const Hole& h) {
        std::vector<float> out;
        for (const CQNLPt& p : h.border->m_Points)
            out.push_back(p.x);
        return out;
    };
    EXPECT_EQ(xs(holes[0]), (std::vector<float>{2, 3, 6}));
    EXPECT_EQ(xs(holes[1]), (std::vector<float>{4, 5}));
    EXPECT_EQ(xs(holes[2]), (std::vector<float>{7, 0, 1}));
    EXPECT_EQ(holes[2].tilt, -1);
    EXPECT_FLOAT_EQ(holes[0].length, 1.0f + 3.0f + 4.0f); // closed: 2-3, 3-6, 6-2
    DeleteBorders(holes);

    // Wholly below the height: the border itself, nothing split off.
    holes.resize(1);
    holes[0].border = Polyline({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}});
    planner.SplitBottomBorder(holes, 10.0f);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].border->GetNumPoints(), 3);
    DeleteBorders(holes);
}

TEST(VeltReScanHoles, ProcessedHoleIsFoundWithinTwoMillimetresTwentyDegreesAndTwentyPercent)
{
    OptionsScope options(PlanningOptions());
    const struct {
        float offset, degrees, lengthFactor;
        bool same;
    } cases[] = {
        {1.9f, 0, 1.0f, true}, {2.1f, 0, 1.0f, false}, {0, 19, 1.0f, true},
        {0, 21, 1.0f, false},  {0, 0, 1.19f, true},    {0, 0, 1.21f, false},
        {1.9f, 19, 0.81f, true},
    };
    for (const auto& c : cases) {
        CVeltReScan planner;
        Hole seen;
        seen.length = 10.0f;
        seen.normal[2] = 1.0f;
        planner.RememberHole(seen);
        Hole hole;
        hole.length = 10.0f * c.lengthFactor;
        hole.centre[0] = c.offset;
        hole.normal[0] = std::sin(c.degrees * kDegree);
        hole.normal[2] = std::cos(c.degrees * kDegree);
        EXPECT_EQ(planner.FindProcessedHole(hole), c.same ? 0 : -1) << c.offset << " " << c.degrees << " " << c.lengthFactor;
    }
}

TEST(VeltReScanHoles, HoleRememberedThreeTimesIsDropped)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    MakePlateWithHole(planner.m_QuickMesh, 1.25f, 0.0f, 20.0f);
    std::vector<Hole> holes;
    for (int remembered = 0; remembered <= 3; ++remembered) {
        planner.FindHoles(holes);
        EXPECT_EQ(holes.size(), remembered < 3 ? 1u : 0u) << remembered;
        if (!holes.empty())
            planner.RememberHole(holes[0]);
        DeleteBorders(holes);
    }
    ASSERT_EQ(planner.m_ProcessedHoles.size(), 1u);
    EXPECT_EQ(planner.m_ProcessedHoles[0].count, 2);
}

TEST(VeltReScanDirections, CountVisibleMarksBlockedAndSeenPoints)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    CObjTriMesh& mesh = planner.m_QuickMesh;
    // A roof over point B and a wall beside point A that only the second ray (turned 30 degrees
    // about z) meets; point C is free.
    MakeSheet(mesh, 15, 10, 1.0f, 3.0f, 10.0f, 35.0f);
    CObjTriMesh wall;
    MakeSheet(wall, 20, 10, 1.0f, 0.0f, 0.0f, -5.0f);
    for (CQNLPt& p : wall.m_Points) {
        const float y = p.y;
        p.y = -5.0f;
        p.z = y; // the wall stands from z -5 to 5
    }
    mesh.Append(&wall);
    mesh.DropDerivedData();
    mesh.CalcBoundingBox();
    auto* points = new CObjPtCloud;
    std::unique_ptr<CObjPtCloud> owner(points);
    for (float y : {0.0f, 40.0f, 80.0f}) {
        CQNLPt p;
        p.y = y;
        points->AddPoint(p);
    }
    EXPECT_EQ(planner.CountVisible(points, 10, 0), 1);
    EXPECT_EQ(points->m_Points[0].state, 3);
    EXPECT_EQ(points->m_Points[1].state, 2);
    EXPECT_EQ(points->m_Points[2].state, 4);
    EXPECT_EQ(planner.m_nShots, 5) << "one ray for the roofed point, two for the others";
    float v[3];
    CVeltTools().TiltRotToDirection(10, 0, v);
    EXPECT_FLOAT_EQ(planner.m_ViewDirection[0], v[0]);
    EXPECT_NEAR(planner.m_SecondDirection[1], -0.5f * v[0], 1e-6f);
}

TEST(VeltReScanDirections, BestDirectionNeedsAFifthOfThePointsAndPrefersTheHoleDirection)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    CObjPtCloud points;
    for (int i = 0; i < 24; ++i)
        points.AddPoint(CQNLPt{});
    auto candidate = [](int tilt, int rotation, int visible, float cosine) {
        CVeltReScan::CScan c;
        c.tilt = tilt, c.rotation = rotation, c.visible = visible, c.cosine = cosine;
        return c;
    };
    int tilt = -7, rotation = -7;
    // k = 5 for 24 points: four seen points give no position.
    EXPECT_EQ(planner.ChooseBestDirection({candidate(10, 0, 4, 1.0f), candidate(15, 0, 3, 0.9f)}, &points, tilt, rotation),
              -1);
    EXPECT_EQ(tilt, -7);
    EXPECT_EQ(planner.ChooseBestDirection({candidate(10, 0, 5, 0.5f)}, &points, tilt, rotation), 0);
    EXPECT_EQ(tilt, 10);
    // Best 20: every candidate seeing 18 or more competes, the closest to the hole's direction
    // wins (the first on a tie).
    const std::vector<CVeltReScan::CScan> many = {candidate(10, 0, 20, 0.5f), candidate(20, 5, 18, 0.9f),
                                                  candidate(25, 5, 17, 0.99f), candidate(30, 5, 19, 0.9f)};
    EXPECT_EQ(planner.ChooseBestDirection(many, &points, tilt, rotation), 0);
    EXPECT_EQ(tilt, 20);
    EXPECT_EQ(rotation, 5);
}

TEST(VeltReScanDirections, EvaluatedRotationBelowZeroIsReportedAboveAndLogged)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    // Nothing blocks the rays: a small mesh far below the sample.
    MakeSheet(planner.m_QuickMesh, 2, 2, 1.0f, -100.0f);
    CObjPtCloud sample;
    for (int i = 0; i < 24; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i);
        sample.AddPoint(p);
    }
    // Around (30, 10) the rotations run from -35 to 55: all but -35 are blocked.
    for (int t = 10; t <= 65; t += 5)
        for (int r = -30; r <= 55; r += 5)
            planner.BlockDirection(t, r);
    CMonitorLogCapture log;
    int tilt = 0, rotation = 0;
    ASSERT_EQ(planner.EvaluateAngles(&sample, 30, 10, 5, 5, tilt, rotation), 0);
    EXPECT_EQ(rotation, 325);
    EXPECT_GE(tilt, 10);
    EXPECT_TRUE(log.Has(StrFormat("result: %d\xC2\xB0/325\xC2\xB0, visible: 24/24\n", tilt))) << log.Text();
    EXPECT_TRUE(planner.IsBlocked(30, -30));
    EXPECT_FALSE(planner.IsBlocked(30, 325)) << "positions are compared as stored";
}

TEST(VeltReScanSteps, ResultCodesOfThePlanningSteps)
{
    // No scans: the quick mesh cannot be built.
    {
        OptionsScope options(PlanningOptions());
        CVeltReScan planner;
        std::vector<CQNLObject*> scans;
        int tilt = 0, rotation = 0;
        EXPECT_EQ(planner.CalculateAngles(&scans, tilt, rotation), -1);
    }
    // Options never confirmed (steps 0): the planning is refused, not divided by zero.
    {
        OptionsScope options(VeltOptions{});
        CVeltReScan planner;
        auto scan = std::make_unique<CObjPtCloud>();
        std::vector<CQNLObject*> scans = {scan.get()};
        int tilt = 0, rotation = 0;
        EXPECT_EQ(planner.CalculateAngles(&scans, tilt, rotation), -1);
    }
    // A new scan more than 20 degrees from the proposal gives -3 and is left to the caller; one
    // within 20 degrees (rotation 350 against 10 included) is taken, here as a position already
    // used: it is deleted, the quick mesh stays, and the closed mesh leaves nothing to plan.
    const struct {
        int scanTilt, scanRot, proposalTilt, proposalRot, result;
    } cases[] = {
        {35, 0, 10, 0, -3}, {30, 0, 10, 0, -2}, {30, 350, 30, 10, -2}, {30, 345, 30, 10, -3},
    };
    for (const auto& c : cases) {
        OptionsScope options(PlanningOptions());
        CVeltReScan planner;
        std::vector<CQNLObject*> scans;
        planner.m_pScans = &scans;
        MakeIcosphere(planner.m_QuickMesh, 1, 10.0f);
        const int triangles = planner.m_QuickMesh.GetNumTriangles();
        planner.BlockDirection(30, 0);
        planner.BlockDirection(30, 350);
        auto* scan = new CObjPtCloud;
        scan->m_nScanId = CVeltTools::PackPosition(c.scanTilt, c.scanRot);
        int tilt = c.proposalTilt, rotation = c.proposalRot;
        EXPECT_EQ(planner.PlanNextScan(scan, tilt, rotation), c.result) << c.scanTilt << " " << c.scanRot;
        EXPECT_TRUE(scans.empty());
        EXPECT_EQ(planner.m_QuickMesh.GetNumTriangles(), triangles);
        if (c.result == -3) {
            EXPECT_EQ(tilt, c.proposalTilt) << "the proposal stays";
            EXPECT_FALSE(planner.IsBlocked(c.proposalTilt, c.proposalRot));
            delete scan;
        } else {
            EXPECT_TRUE(planner.IsBlocked(c.proposalTilt, c.proposalRot));
        }
    }
}

TEST(VeltReScanSteps, HoleFacingUpGetsAProposalUntilEveryPositionIsBlocked)
{
    OptionsScope options(PlanningOptions());
    CVeltReScan planner;
    MakePlateWithHole(planner.m_QuickMesh, 1.25f, 0.0f, 40.0f);
    CObjPtCloud last;
    last.m_nScanId = CVeltTools::PackPosition(40, 90);
    std::vector<CQNLObject*> scans = {&last};
    planner.m_pScans = &scans;
    CMonitorLogCapture log;
    int tilt = 0, rotation = 0;
    ASSERT_EQ(planner.CalcDirection(tilt, rotation), 0);
    EXPECT_GE(tilt, 10);
    EXPECT_LE(tilt, 65);
    EXPECT_EQ(tilt % 5, 0);
    EXPECT_EQ(rotation % 5, 0);
    EXPECT_TRUE(log.Has("Last position: 40\xC2\xB0/90\xC2\xB0\n")) << log.Text();
    EXPECT_TRUE(log.Has("rough: 90\xC2\xB0/0\xC2\xB0\n")) << "a vertical normal looks from tilt 90";
    // The current hole: the border resampled at 0.5 mm, every point seen from the proposal.
    EXPECT_EQ(planner.m_HoleSample.GetNumPoints(), 20);
    for (const CQNLPt& p : planner.m_HoleSample.m_Points)
        EXPECT_EQ(p.state, 4);
    EXPECT_EQ(planner.m_CurrentHole.border->GetNumPoints(), 20);
    EXPECT_FLOAT_EQ(planner.m_CurrentHole.length, 10.0f);

    // Every position blocked: nothing is left to propose, and the log lists the positions.
    for (int t = 10; t <= 65; t += 5)
        for (int r = -45; r <= 405; r += 5)
            planner.BlockDirection(t, r);
    EXPECT_EQ(planner.CalcDirection(tilt, rotation), -2);
    EXPECT_EQ(tilt, -1);
    EXPECT_EQ(planner.m_HoleSample.GetNumPoints(), 0);
    EXPECT_TRUE(log.Has("** Blocked:\n1: Tilt 10, Rot -45\n")) << log.Text();
}

TEST(VeltReScanHoles, TopHoleFilterAfterThreeHolesInTheTopQuarter)
{
    OptionsScope options(PlanningOptions());
    // A large plate on the table (its rim is the bottom border) and a small one 40 mm above it
    // whose rim and hole lie in the top quarter of the mesh's height.
    auto build = [](CObjTriMesh& mesh) {
        MakePlateWithHole(mesh, 1.25f, 0.0f, 40.0f);
        CObjTriMesh table;
        MakeSheet(table, 20, 20, 1.0f, 0.0f, -5.0f, -5.0f);
        mesh.Append(&table);
        mesh.DropDerivedData();
        mesh.CalcBoundingBox();
    };
    for (int topHoles : {2, 3}) {
        CVeltReScan planner;
        build(planner.m_QuickMesh);
        planner.m_nTopHoles = topHoles;
        std::vector<Hole> holes;
        planner.FindHoles(holes);
        EXPECT_EQ(holes.size(), topHoles > 2 ? 0u : 2u) << topHoles;
        DeleteBorders(holes);
    }
    // A scan added for a hole in the top quarter counts it (here at a position used before).
    CVeltReScan planner;
    build(planner.m_QuickMesh);
    std::vector<CQNLObject*> scans;
    planner.m_pScans = &scans;
    planner.m_HoleSample.AddPoint(CQNLPt{0, 0, 35.0f});
    planner.BlockDirection(40, 0);
    auto* scan = new CObjPtCloud;
    scan->m_nScanId = CVeltTools::PackPosition(40, 0);
    int tilt = 40, rotation = 0;
    planner.PlanNextScan(scan, tilt, rotation);
    EXPECT_EQ(planner.m_nTopHoles, 1);
}
