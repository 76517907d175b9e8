// The open shape build on a stump built in code: rings on the known surface, the stop rules
// with and without border samples, the margin ring and the matching of samples to meridians.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "objects/CObjTriMesh.h"
#include "coping/CVorlo_Tools.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/RealToothCrown.h"
#include "tests/coping/RealToothStump.h"
#include "tests/coping/ShapeRingFixtures.h"
#include "tests/support/LogCapture.h"

using namespace ringfixtures;

namespace {

// A ring of the points put onto the mesh (each with its triangle and normal).
CRing RingOnMesh(const std::vector<CQNLPt>& points, CObjTriMesh* mesh)
{
    CRing ring = RingOf(points, mesh);
    for (CQNLPt& p : ring.m_Points.m_Points)
        EXPECT_GE(ring.ProjectOnMesh(p), 0) << p.x << " " << p.y << " " << p.z;
    return ring;
}

// Ten points along y (off the fixtures' vertex rows, 0.2 apart) at (x, z).
std::vector<CQNLPt> RowAlongY(float x, float z)
{
    std::vector<CQNLPt> row;
    for (int k = 0; k < 10; ++k)
        row.push_back(At(x, -1.03f + 0.2f * static_cast<float>(k), z));
    return row;
}

const CQNLPt& GridPoint(const CObjPtCloud& shape, int ring, int meridian)
{
    return shape.m_Points[static_cast<size_t>(ring) * vorlo::GridMeridians(shape.m_nScanId) + meridian];
}

// A stump with a flat chewing top as a scan gives it: radius 3, wall z 0 .. 5 (open at z = 0),
// an edge rounded by 0.5 and the top at z = 5.5, its vertices about 0.2 apart and raised by up
// to 0.02 (a fixed pseudo-random pattern), so that its triangles' normals scatter by a few
// degrees as a scan's do. Outward normals.
void MakeFlatTopStump(CObjTriMesh& mesh)
{
    mesh.Clear();
    const int around = 94;
    std::vector<std::array<float, 2>> profile; // (r, z)
    for (int k = 0; k <= 25; ++k)
        profile.push_back({3.0f, 0.2f * static_cast<float>(k)});
    for (int k = 1; k <= 4; ++k) {
        const double phi = std::numbers::pi / 2 * k / 4;
        profile.push_back({static_cast<float>(2.5 + 0.5 * std::cos(phi)), static_cast<float>(5.0 + 0.5 * std::sin(phi))});
    }
    for (int k = 1; k < 13; ++k)
        profile.push_back({2.5f - 0.2f * static_cast<float>(k), 5.5f});
    RevolveProfile(mesh, profile, around, 5.5f);
    unsigned seed = 12345u;
    for (CQNLPt& p : mesh.m_Points)
        if (p.z == 5.5f) {
            seed = seed * 1103515245u + 12345u;
            p.z += 0.02f * static_cast<float>((seed >> 16) & 1023u) / 1023.0f;
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}


// Build Shape's grid over a mesh: the shape, its meridian and ring counts and the monitor's log
// of the build.
struct ShapeGrid {
    CObjPtCloud shape;
    std::string log;
    int M = 0, R = 0;
    bool Logged(const std::string& text) const { return log.find(text) != std::string::npos; }
};

// Builds the shape over `mesh` towards `border` (none: the mesh's own border) and reads its
// grid; a failed build names its log.
::testing::AssertionResult BuildGrid(CObjTriMesh& mesh, const CObjPtCloud* border, int mode, float D, ShapeGrid& grid)
{
    CVorlo_Shaping shaping;
    CMonitorLogCapture log;
    const int rc = shaping.BuildShape(&mesh, border, mode, &grid.shape, D);
    grid.log = log.Text();
    if (rc != 0)
        return ::testing::AssertionFailure() << "BuildShape returned " << rc << "\n" << grid.log;
    grid.M = vorlo::GridMeridians(grid.shape.m_nScanId);
    grid.R = vorlo::GridRings(grid.shape.m_nScanId);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ShapeBuild, StumpWithoutSamplesMarchesRingsOnTheSurfaceDownToTheMargin)
{
    CObjTriMesh stump; // radius 3, wall z 0 .. 4, cap up to z = 7, open at z = 0
    MakeStump(stump);
    const float D = 0.5f;
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(stump, nullptr, 0, D, grid));
    CObjPtCloud& shape = grid.shape;
    const int M = grid.M, R = grid.R;
    EXPECT_GE(M, 50);
    EXPECT_LE(M, 300);
    ASSERT_GT(R, 5);
    ASSERT_EQ(shape.GetNumPoints(), R * M);
    EXPECT_TRUE(grid.Logged("#rings = " + std::to_string(R) + ", #meridians = " + std::to_string(M) + "\n")) << grid.log;
    EXPECT_TRUE(grid.Logged("ring 1: 0 border, " + std::to_string(M) + " inner\n")) << grid.log;

    for (int m = 0; m < M; ++m) {
        EXPECT_EQ(GridPoint(shape, 0, m).x, GridPoint(shape, 0, 0).x);
        EXPECT_EQ(GridPoint(shape, 0, m).z, GridPoint(shape, 0, 0).z);
    }
    EXPECT_NEAR(GridPoint(shape, 0, 0).z, 7.0f, 0.02f);
    // Every point on the stump's surface: on the wall at radius 3, on the cap at distance 3
    // from the cap's centre (0, 0, 4); each ring round the axis at nearly one height.
    for (int r = 1; r < R; ++r) {
        float zmin = 1e9f, zmax = -1e9f;
        for (int m = 0; m < M; ++m) {
            const CQNLPt& p = GridPoint(shape, r, m);
            const float radial = p.z >= 4.0f ? std::hypot(p.x, p.y, p.z - 4.0f) : std::hypot(p.x, p.y);
            EXPECT_NEAR(radial, 3.0f, 0.02f) << "ring " << r << " meridian " << m;
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
        // The pole is the centroid of a cap triangle, about 0.13 off the axis, which tilts the
        // rings a little.
        EXPECT_LT(zmax - zmin, 0.25f) << "ring " << r << " is not level";
    }
    // The marching stops when the farthest point is less than D from the margin (z = 0).
    float lastMax = 0.0f;
    for (int m = 0; m < M; ++m)
        lastMax = std::max(lastMax, GridPoint(shape, R - 1, m).z);
    EXPECT_LT(lastMax, D);
    EXPECT_GT(lastMax, 0.0f);
}

TEST(ShapeBuild, StumpWithSamplesEndsOnTheSamplesInStepsOfAtMostD)
{
    CObjTriMesh stump;
    MakeStump(stump);
    CObjPtCloud margin;
    MakeCircle(margin, 3.0f, 0.0f, 60);
    for (CQNLPt& p : margin.m_Points)
        p.colour = 0x123456;
    const float D = 0.5f;
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(stump, &margin, 0, D, grid));
    CObjPtCloud& shape = grid.shape;
    const int M = grid.M, R = grid.R;
    ASSERT_EQ(M, 60);
    ASSERT_EQ(shape.GetNumPoints(), R * M);
    // The last ring is the samples themselves, each once, in the samples' cyclic order.
    std::vector<int> where(M, -1);
    for (int m = 0; m < M; ++m) {
        const CQNLPt& p = GridPoint(shape, R - 1, m);
        EXPECT_EQ(p.colour, 0x123456);
        for (int i = 0; i < M; ++i)
            if (p.x == margin.m_Points[i].x && p.y == margin.m_Points[i].y && p.z == margin.m_Points[i].z)
                where[m] = i;
        ASSERT_GE(where[m], 0) << "meridian " << m << " does not end on a sample";
    }
    for (int m = 1; m < M; ++m) {
        const int step = (where[m] - where[m - 1] + M) % M;
        EXPECT_TRUE(step == 1 || step == M - 1) << "samples out of order at meridian " << m;
    }
    // Towards the margin no meridian step is longer than D (the fill-in rings).
    for (int m = 0; m < M; ++m) {
        const CQNLPt& a = GridPoint(shape, R - 2, m);
        const CQNLPt& b = GridPoint(shape, R - 1, m);
        EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), D + 1e-3f) << "meridian " << m;
    }
    EXPECT_TRUE(grid.Logged("Filled up with ")) << grid.log;
}

TEST(ShapeBuild, APoleWithinTwoSpacingsOfItsSamplesIsFilledInFromThePoleRing)
{
    // The pole 7.6 from the margin at D = 4: the march stops before its first ring (the last
    // two spacings are left to the fill-in), so the rings are filled in from the pole itself,
    // along the surface in steps of at most D, and end on the samples.
    CObjTriMesh stump;
    MakeStump(stump);
    CObjPtCloud margin;
    MakeCircle(margin, 3.0f, 0.0f, 60);
    const float D = 4.0f;
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(stump, &margin, 0, D, grid));
    const int M = grid.M, R = grid.R;
    ASSERT_EQ(M, 60);
    EXPECT_TRUE(grid.Logged("#rings = 1, #meridians = 60\n")) << grid.log;
    ASSERT_EQ(R, 4) << "the pole, ceil(8.7 / 4) - 1 fill-in rings over the cap and the wall, the samples";
    for (int m = 0; m < M; ++m) {
        EXPECT_EQ(GridPoint(grid.shape, R - 1, m).x, margin.m_Points[m].x) << "meridian " << m;
        for (int r = 1; r < R - 1; ++r) {
            const CQNLPt& p = GridPoint(grid.shape, r, m);
            const float radial = p.z >= 4.0f ? std::hypot(p.x, p.y, p.z - 4.0f) : std::hypot(p.x, p.y);
            EXPECT_NEAR(radial, 3.0f, 0.02f) << "ring " << r << " meridian " << m;
            const CQNLPt& q = GridPoint(grid.shape, r - 1, m);
            EXPECT_LE(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), D) << "ring " << r << " meridian " << m;
        }
    }
    CObjTriMesh mesh;
    CObjPtCloud border, crossings;
    ASSERT_EQ(CVorlo_Tools().MeshShape(&grid.shape, &mesh, &border), 0);
    EXPECT_EQ(CQNLMeshFunc().FindSelfIntersections(&mesh, &crossings), 0);
}

TEST(ShapeBuild, FailuresYieldNoShape)
{
    CVorlo_Shaping shaping;
    CObjPtCloud shape;
    // A closed mesh has no border to march to.
    CObjTriMesh ball;
    MakeIcosphere(ball, 2, 2.0f);
    EXPECT_EQ(shaping.BuildShape(&ball, nullptr, 0, &shape, 0.5f), -1);
    // Pole mode 2 with a pole far from the mesh: it cannot be put onto it.
    CObjTriMesh stump;
    MakeStump(stump);
    CObjPtCloud far;
    far.AddPoint(At(0, 0, 20));
    far.AddPoint(At(3, 0, 0));
    EXPECT_EQ(shaping.BuildShape(&stump, &far, 2, &shape, 0.5f), -1);
}

TEST(ShapeBuild, BorderRunsMatchAtTheCheapestOffsetAndOrientation)
{
    CVorlo_Shaping shaping;
    CObjPtCloud ring, border;
    for (const CQNLPt& p : Circle(8, 3.0f))
        ring.AddPoint(p);
    // The border: the same circle slightly larger, turned by two places and running backwards.
    const std::vector<CQNLPt> wide = Circle(8, 3.2f);
    for (int i = 0; i < 8; ++i)
        border.AddPoint(wide[(2 - i + 8) % 8]);
    std::vector<int> A;
    ASSERT_EQ(shaping.MatchBorderToRing(&ring, &border, A), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(A[i], (2 - i + 8) % 8) << "ring point " << i;

    // An invalid ring point stays unassigned (-1); a border with more valid points than the
    // ring cannot be matched.
    ring.m_Points[5].state = -1;
    border.m_Points[(2 - 5 + 8) % 8].state = -1;
    ASSERT_EQ(shaping.MatchBorderToRing(&ring, &border, A), 0);
    EXPECT_EQ(A[5], -1);
    ring.m_Points[6].state = -1;
    EXPECT_EQ(shaping.MatchBorderToRing(&ring, &border, A), -1);
}

TEST(ShapeBuild, FillInRingsBlendLinearlyOntoTheMesh)
{
    CObjTriMesh sheet;
    MakeFlatMesh(sheet);
    CVorlo_Shaping shaping;
    struct Case {
        float gap;
        int steps;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.4f, 1}, Case{0.9f, 2}, Case{2.2f, 5}}) {
        std::vector<CRing> rings(1, RingOf(Circle(10, 2.0f), &sheet));
        CRing border = RingOf(Circle(10, 2.0f + c.gap), &sheet);
        EXPECT_EQ(shaping.FillIntermediateRings(rings, border, 0.5f), c.steps) << "gap " << c.gap;
        ASSERT_EQ(static_cast<int>(rings.size()), 1 + std::max(c.steps - 1, 0) + 1);
        EXPECT_FLOAT_EQ(rings.back().m_Points.m_Points[3].x, border.m_Points.m_Points[3].x);
        for (size_t r = 1; r + 1 < rings.size(); ++r) {
            const CQNLPt& p = rings[r].m_Points.m_Points[0];
            EXPECT_NEAR(p.x, 2.0f + c.gap * static_cast<float>(r) / static_cast<float>(c.steps), 0.004f);
            EXPECT_GE(p.state, 0);
        }
    }
}

TEST(ShapeBuild, FillInRingsDivideTheWayOverTheSurfaceRoundABend)
{
    // The last ring on the wall 1.5 above the bend, its border points on the flange 1 beyond
    // it: 2.5 over the surface, 1.8 straight. Points of the straight line put onto the nearest
    // surface would crowd on the wall and leave out the bend; the fill-in points lie along the
    // surface, evenly, at most D apart along it.
    CObjTriMesh bend;
    MakeBend(bend);
    const std::vector<CQNLPt> wall = RowAlongY(0.0f, 1.5f), flange = RowAlongY(1.0f, 0.0f);
    std::vector<CRing> rings(1, RingOnMesh(wall, &bend));
    const CRing border = RingOnMesh(flange, &bend);
    CVorlo_Shaping shaping;
    shaping.m_nWalkStepLimit = 100; // as a build sets it
    const float D = 0.3f;
    ASSERT_EQ(shaping.FillIntermediateRings(rings, border, D), 9); // ceil(2.5 / 0.3)
    ASSERT_EQ(rings.size(), 10u);
    for (int r = 1; r < 9; ++r)
        for (int k = 0; k < 10; ++k) {
            const CQNLPt& p = rings[r].m_Points.m_Points[k];
            ASSERT_LT(std::min(std::fabs(p.x), std::fabs(p.z)), 1e-3f) << "on the surface: ring " << r << " point " << k;
            const float way = p.z > 1e-3f ? 1.5f - p.z : 1.5f + p.x;
            EXPECT_NEAR(way, 2.5f * static_cast<float>(r) / 9.0f, 0.05f) << "ring " << r << " point " << k;
            EXPECT_NEAR(p.y, wall[k].y, 1e-3f);
            EXPECT_GE(p.state, 0);
        }
}

TEST(ShapeBuild, FillInRingsBridgeASlotTooNarrowToFollow)
{
    // The last ring 0.8 before a slot 0.2 wide and 0.5 deep, the border points 0.8 beyond it:
    // 2.6 over the surface, 1.6 straight. The way is too long for rings 0.3 apart to follow
    // it through the slot; the fill-in rings take the straight line, ceil(1.6 / 0.3) steps.
    CObjTriMesh slot;
    MakeSlot(slot);
    const std::vector<CQNLPt> before = RowAlongY(-0.8f, 0.0f), beyond = RowAlongY(0.8f, 0.0f);
    std::vector<CRing> rings(1, RingOnMesh(before, &slot));
    const CRing border = RingOnMesh(beyond, &slot);
    CVorlo_Shaping shaping;
    shaping.m_nWalkStepLimit = 100;
    ASSERT_EQ(shaping.FillIntermediateRings(rings, border, 0.3f), 6);
    for (int r : {1, 2, 4, 5})
        for (const CQNLPt& p : rings[r].m_Points.m_Points) {
            EXPECT_NEAR(p.x, -0.8f + 1.6f * static_cast<float>(r) / 6.0f, 1e-3f) << "ring " << r;
            EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        }
}

TEST(ShapeBuild, FillInWaysBesideABridgedWayBridgeTheSlotToo)
{
    // Points 0-4 of the last ring 0.8 before the slot (2.6 over the surface, 1.6 straight: the
    // slot is bridged), points 5-9 1.4 before it (3.2 over the surface, 2.2 straight: short
    // enough to follow). Point 5 beside the bridged point 4 would run down into the slot while
    // point 4 passes over it, and the rings would fold between them; it bridges the slot too,
    // as point 9 does beside point 0 (a ring is closed).
    CObjTriMesh slot;
    MakeSlot(slot);
    std::vector<CQNLPt> before = RowAlongY(-0.8f, 0.0f);
    for (int k = 5; k < 10; ++k)
        before[k].x = -1.4f;
    const std::vector<CQNLPt> beyond = RowAlongY(0.8f, 0.0f);
    std::vector<CRing> rings(1, RingOnMesh(before, &slot));
    const CRing border = RingOnMesh(beyond, &slot);
    CVorlo_Shaping shaping;
    shaping.m_nWalkStepLimit = 100;
    ASSERT_GT(shaping.FillIntermediateRings(rings, border, 0.3f), 2);
    float deepest[10] = {};
    for (size_t r = 1; r + 1 < rings.size(); ++r)
        for (int k = 0; k < 10; ++k)
            deepest[k] = std::min(deepest[k], rings[r].m_Points.m_Points[k].z);
    for (int k : {0, 1, 2, 3, 4, 5, 9})
        EXPECT_GT(deepest[k], -0.15f) << "point " << k << " runs down into the slot";
    for (int k : {6, 7, 8})
        EXPECT_LT(deepest[k], -0.3f) << "point " << k << " does not follow the slot";
}

TEST(ShapeBuild, GridKeepsTheEvenedRingsTheNextRingsAreWalkedFrom)
{
    // With the pole off the stump's axis the rings as walked bunch on one side; each is evened
    // out before the next is walked from it, and the grid holds the evened rings, so that
    // meridian m of a ring continues from point m of the ring before.
    CObjTriMesh stump;
    MakeStump(stump);
    CObjPtCloud border;
    border.AddPoint(At(2.2f, 0.3f, 4.0f + std::sqrt(9.0f - 2.2f * 2.2f - 0.3f * 0.3f))); // the pole
    CObjPtCloud margin;
    MakeCircle(margin, 3.0f, 0.0f, 60);
    for (const CQNLPt& p : margin.m_Points)
        border.AddPoint(p);
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(stump, &border, 2, 0.5f, grid));
    CObjPtCloud& shape = grid.shape;
    const int M = grid.M, R = grid.R;
    ASSERT_EQ(M, 60);
    const std::string& text = grid.log;
    const size_t at = text.find("Filled up with ");
    ASSERT_NE(at, std::string::npos) << text;
    const int fillIns = std::stoi(text.substr(at + 15));
    const int lastMarched = R - 2 - fillIns;
    ASSERT_GT(lastMarched, 5);
    // Rings 2 .. the one before the last marched: chords between neighbours within 5 % of their
    // mean (as walked, the rings here spread them by up to a fifth).
    for (int r = 2; r < lastMarched; ++r) {
        float shortest = 1e9f, longest = 0.0f, sum = 0.0f;
        for (int m = 0; m < M; ++m) {
            const CQNLPt& a = GridPoint(shape, r, m);
            const CQNLPt& b = GridPoint(shape, r, (m + 1) % M);
            const float chord = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
            shortest = std::min(shortest, chord);
            longest = std::max(longest, chord);
            sum += chord;
        }
        const float mean = sum / static_cast<float>(M);
        EXPECT_GT(shortest, 0.95f * mean) << "ring " << r;
        EXPECT_LT(longest, 1.05f * mean) << "ring " << r;
    }
}

TEST(ShapeBuild, RealToothShapeFollowsTheToothAndEndsOnItsMargin)
{
    CObjTriMesh tooth;
    CObjPtCloud margin;
    if (!LoadRealToothStump(tooth, margin))
        GTEST_SKIP() << "the shared scan lower_full_16k.ply is not available";
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(tooth, &margin, 0, 0.3f, grid));
    CObjPtCloud& shape = grid.shape;
    const int M = grid.M, R = grid.R;
    ASSERT_EQ(M, margin.GetNumPoints());
    ASSERT_GT(R, 5);
    // Every grid point lies on the tooth (the margin samples on its cut edge).
    ASSERT_NE(tooth.GetMeshGrid(), nullptr);
    for (const CQNLPt& p : shape.m_Points)
        ASSERT_LT(std::fabs(SignedSide(tooth, p)), 0.01f) << p.x << " " << p.y << " " << p.z;
    for (int m = 0; m < M; ++m)
        EXPECT_EQ(GridPoint(shape, R - 1, m).z, margin.m_Points[0].z) << "meridian " << m;
    // Its mesh stays within 0.1 mm of the tooth.
    CObjTriMesh mesh;
    CObjPtCloud border;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.MeshShape(&shape, &mesh, &border), 0);
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_LT(std::fabs(SignedSide(tooth, p)), 0.1f);
}

TEST(ShapeBuild, MeridiansOnAFlatTopOverTheMarginStraightBelowRunOutwardsWithoutCrossing)
{
    // Near the rim of the flat top the margin sample lies nearly straight below each point, so
    // the plane through the point's normal and the sample would turn with every triangle's
    // scatter; there the meridians walk on across their ring instead.
    CObjTriMesh stump;
    MakeFlatTopStump(stump);
    CObjPtCloud margin;
    MakeCircle(margin, 3.0f, 0.0f, 120);
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(stump, &margin, 0, 0.3f, grid));
    CObjPtCloud& shape = grid.shape;
    const int M = grid.M, R = grid.R;
    ASSERT_EQ(M, 120);
    // On the top every meridian runs away from the pole, and every ring keeps its turn round
    // the pole (neighbouring meridians do not swap sides).
    const CQNLPt& pole = GridPoint(shape, 0, 0);
    const auto fromPole = [&pole](const CQNLPt& p) { return std::hypot(p.x - pole.x, p.y - pole.y); };
    const auto turn = [&pole](const CQNLPt& p, const CQNLPt& n) {
        return (p.x - pole.x) * (n.y - pole.y) - (p.y - pole.y) * (n.x - pole.x);
    };
    const float sense = turn(GridPoint(shape, 1, 0), GridPoint(shape, 1, 1)) > 0.0f ? 1.0f : -1.0f;
    int onTop = 0;
    for (int r = 2; r < R; ++r)
        for (int m = 0; m < M; ++m) {
            const CQNLPt& p = GridPoint(shape, r, m);
            if (p.z < 5.49f)
                continue;
            ++onTop;
            EXPECT_GT(fromPole(p), fromPole(GridPoint(shape, r - 1, m))) << "ring " << r << " meridian " << m;
            EXPECT_GT(sense * turn(p, GridPoint(shape, r, (m + 1) % M)), 0.0f) << "ring " << r << " meridian " << m;
        }
    EXPECT_GT(onTop, 5 * M);
    CObjTriMesh mesh;
    CObjPtCloud border, crossings;
    ASSERT_EQ(CVorlo_Tools().MeshShape(&shape, &mesh, &border), 0);
    EXPECT_EQ(CQNLMeshFunc().FindSelfIntersections(&mesh, &crossings), 0);
}

TEST(ShapeBuild, MarginPointsCrowdedOnOneSideAreSpreadEvenlyAlongTheMargin)
{
    // A margin line cut along a mesh has its points where the cut crossed edges: here 100 of
    // them on one half of the circle and 20 on the other. The rings' points are evened out at
    // every step, so their meridians would end far along the margin from such samples.
    CObjTriMesh stump;
    MakeStump(stump);
    CObjPtCloud margin;
    const int n = 120, crowded = 100;
    for (int i = 0; i < n; ++i) {
        const double a = i < crowded ? std::numbers::pi * i / crowded
                                     : std::numbers::pi * (1.0 + static_cast<double>(i - crowded) / (n - crowded));
        margin.AddPoint(At(static_cast<float>(3.0 * std::cos(a)), static_cast<float>(3.0 * std::sin(a)), 0.0f));
    }
    ShapeGrid grid;
    ASSERT_TRUE(BuildGrid(stump, &margin, 0, 0.3f, grid));
    const int M = grid.M, R = grid.R;
    ASSERT_EQ(M, n);
    // The last ring lies on the margin, its points evenly spaced and in the margin's turn.
    const float spacing = 2.0f * std::numbers::pi_v<float> * 3.0f / static_cast<float>(n);
    for (int m = 0; m < M; ++m) {
        const CQNLPt& p = GridPoint(grid.shape, R - 1, m);
        const CQNLPt& next = GridPoint(grid.shape, R - 1, (m + 1) % M);
        EXPECT_NEAR(std::hypot(p.x, p.y), 3.0f, 0.01f) << "meridian " << m;
        EXPECT_NEAR(p.z, 0.0f, 1e-4f) << "meridian " << m;
        EXPECT_NEAR(std::hypot(next.x - p.x, next.y - p.y), spacing, 0.1f * spacing) << "meridian " << m;
        EXPECT_GT(p.x * next.y - p.y * next.x, 0.0f) << "meridian " << m;
    }
    CObjTriMesh mesh;
    CObjPtCloud border, crossings;
    ASSERT_EQ(CVorlo_Tools().MeshShape(&grid.shape, &mesh, &border), 0);
    EXPECT_EQ(CQNLMeshFunc().FindSelfIntersections(&mesh, &crossings), 0);
}

TEST(ShapeBuild, LastRingsSlideAlongThemselvesTowardsTheirSamplesInOrder)
{
    // Six rings on a sheet round the pole ring, 40 meridians; the samples on a circle beyond
    // the last ring, each 2.5 spacings further round than its meridian (a march that reached
    // the margin sheared along it). The last ring's points slide to the places nearest their
    // samples, the two rings before it by 2/3 and 1/3 of that (no meridian leans over by more
    // than a spacing a ring), the rings before those stay. Where four samples come in reverse
    // order, the slides are evened until the points keep their order, and meridians far from
    // them still slide the whole way.
    CObjTriMesh sheet;
    MakeFlatMesh(sheet);
    constexpr int M = 40;
    constexpr float kStep = 6.2831853f / M;
    const auto Turn = [](const CQNLPt& p, float expected) {
        float a = std::atan2(p.y, p.x) / kStep;
        while (a < expected - 0.5f * M)
            a += M;
        while (a > expected + 0.5f * M)
            a -= M;
        return a;
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "four samples in reverse order" : "every sample 2.5 spacings on");
        std::vector<CRing> rings(1, RingOnMesh(std::vector<CQNLPt>(M, At(0.01f, 0.02f)), &sheet));
        for (int r = 1; r <= 6; ++r)
            rings.push_back(RingOnMesh(Circle(M, 0.6f * static_cast<float>(r)), &sheet));
        const std::vector<CRing> before = rings;
        std::vector<CQNLPt> samples;
        for (int k = 0; k < M; ++k) {
            const int at = reversed && k >= 10 && k <= 13 ? 23 - k : k;
            const float a = kStep * (static_cast<float>(at) + 2.5f);
            samples.push_back(At(4.2f * std::cos(a), 4.2f * std::sin(a)));
        }
        const CRing border = RingOnMesh(samples, &sheet);
        CVorlo_Shaping shaping;
        const int slid = shaping.SlideTowardsSamples(rings, border);
        if (!reversed)
            ASSERT_EQ(slid, 3);
        ASSERT_GE(slid, 3);
        ASSERT_LE(slid, 5) << "the pole ring and the first stay";
        for (int r = 0; r <= 6 - slid; ++r)
            for (int k = 0; k < M; ++k)
                EXPECT_EQ(Dist(rings[r].m_Points.m_Points[k], &before[r].m_Points.m_Points[k].x), 0.0f) << "ring " << r;
        for (int r = 7 - slid; r <= 6; ++r) {
            const float share = static_cast<float>(r - 6 + slid) / static_cast<float>(slid);
            for (int k = 0; k < M; ++k) {
                const CQNLPt& p = rings[r].m_Points.m_Points[k];
                EXPECT_NEAR(p.z, 0.0f, 1e-5f);
                EXPECT_GE(p.state, 0) << "on the mesh";
                const float turn = Turn(p, static_cast<float>(k));
                if (!reversed || (k >= 25 && k <= 35))
                    EXPECT_NEAR(turn, static_cast<float>(k) + 2.5f * share, 0.1f) << "ring " << r << " meridian " << k;
                const float next = Turn(rings[r].m_Points.m_Points[(k + 1) % M], turn);
                EXPECT_GT(next - turn, 0.15f) << "ring " << r << ": meridian " << k + 1 << " keeps ahead of " << k;
            }
        }
    }
}
