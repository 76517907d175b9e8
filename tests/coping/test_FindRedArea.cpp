// Reduction areas of a shape mesh: wall runs of a meridian, the front and molar searches on a
// crown-like shape and the grid coordinates of the transition curve.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/OffsetTableFixtures.h"
#include "tests/coping/RealToothShape.h"

using tablefixtures::MakeCrownShape;

namespace {

// A meridian polyline in the x z plane: point i at x = i, z = 0, with the given normal z
// components (the normal's x makes it unit length, pointing outwards).
void MakeMeridian(CObjPtCloud& meridian, const std::vector<float>& nz)
{
    for (size_t i = 0; i < nz.size(); ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i);
        p.z = 0.01f * static_cast<float>(i * i); // not straight, so the fitted plane is x z
        p.nz = nz[i];
        p.nx = std::sqrt(1.0f - nz[i] * nz[i]);
        meridian.AddPoint(p);
    }
}

// The vertices the curve's partly reduced area covers, as (ring, meridian).
std::set<std::pair<int, int>> AreaOf(CObjTriMesh& mesh, CObjPtCloud& curve)
{
    CVorlo_OffsetTable tables;
    std::vector<float> table(mesh.GetNumPoints(), 0.0f);
    EXPECT_EQ(tables.FillReductionArea(&mesh, &curve, table, 1.0f), 0);
    std::set<std::pair<int, int>> area;
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        if (table[i] > 0.0f)
            area.insert({mesh.m_Points[i].state >> 16, mesh.m_Points[i].state & 0xFFFF});
    return area;
}

} // namespace

TEST(FindRedArea, WallRunIsTheLongestQualifyingRunNearestThePole)
{
    CVorlo_FindRedArea areas;
    CObjPtCloud shortMeridian, run;
    MakeMeridian(shortMeridian, {0.0f, 0.0f, 0.0f});
    int s = -1, n = -1;
    EXPECT_EQ(areas.FindWallRun(&shortMeridian, &run, 0.5f, s, n), -1) << "fewer than 4 points";

    CObjPtCloud twoRuns;
    MakeMeridian(twoRuns, {0.9f, 0.1f, 0.2f, 0.9f, 0.0f, 0.3f, 0.9f});
    ASSERT_EQ(areas.FindWallRun(&twoRuns, &run, 0.5f, s, n), 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(run.GetNumPoints(), 2);

    CObjPtCloud flat;
    MakeMeridian(flat, {0.9f, 0.9f, 0.95f, 0.99f});
    EXPECT_EQ(areas.FindWallRun(&flat, &run, 0.5f, s, n), -1) << "no point qualifies";
}

TEST(FindRedArea, OutwardDirectionFollowsAStraightMeridian)
{
    // A straight meridian seen from above along (3, 4): any plane through it fits it, so the
    // direction must come from the meridian's own course.
    CObjPtCloud meridian;
    for (int i = 0; i < 6; ++i) {
        CQNLPt p;
        p.x = 0.3f * static_cast<float>(i);
        p.y = 0.4f * static_cast<float>(i);
        p.z = -0.8f * static_cast<float>(i);
        meridian.AddPoint(p);
    }
    CVorlo_FindRedArea areas;
    float d[3];
    ASSERT_EQ(areas.CalcOutwardDirection(&meridian, d), 0);
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    ASSERT_GT(length, 0.0f);
    EXPECT_NEAR(d[0] / length, 0.6f, 1e-4f);
    EXPECT_NEAR(d[1] / length, 0.8f, 1e-4f);
    EXPECT_EQ(d[2], 0.0f);
}

TEST(FindRedArea, MolarAndFrontAreasOnACrownShape)
{
    CObjTriMesh crown;
    MakeCrownShape(crown, 36, 6, 10, 4.0f, 6.0f);
    const int lastRing = 16;
    const float occlusal[3] = {0, 0, 1}, buccal[3] = {1, 0, 0};
    CVorlo_FindRedArea areas;

    CObjPtCloud molar;
    ASSERT_EQ(areas.FindReductionAreaMolar(&crown, buccal, occlusal, 30.0f, 70.0f, &molar), 0);
    ASSERT_GT(molar.GetNumPoints(), 10);
    for (const CQNLPt& p : molar.m_Points) {
        if (p.nz > 0.0f) { // exact points keep whole coordinates and their vertex position
            EXPECT_EQ(p.nx, std::floor(p.nx));
            EXPECT_EQ(p.ny, std::floor(p.ny));
        } else {
            EXPECT_EQ(p.nz, -1.0f);
        }
        EXPECT_GE(p.ny, 0.0f);
        EXPECT_LE(p.ny, static_cast<float>(lastRing));
    }
    const auto molarArea = AreaOf(crown, molar);
    EXPECT_TRUE(molarArea.count({12, 0})) << "the buccal wall is reduced";
    EXPECT_TRUE(molarArea.count({lastRing, 0})) << "down to the margin";
    EXPECT_FALSE(molarArea.count({12, 18})) << "the oral wall is not";
    EXPECT_FALSE(molarArea.count({0, 0})) << "a molar's area stops at the top of its wall";

    CObjPtCloud front;
    ASSERT_EQ(areas.FindReductionAreaFront(&crown, buccal, occlusal, 30.0f, 110.0f, &front), 0);
    const auto frontArea = AreaOf(crown, front);
    EXPECT_TRUE(frontArea.count({12, 0}));
    EXPECT_TRUE(frontArea.count({0, 0})) << "a front area reaches over the top";
    EXPECT_TRUE(frontArea.count({12, 9})) << "the wall up to 110 degrees from the buccal axis";
    EXPECT_FALSE(frontArea.count({12, 18})) << "the oral wall below the cut plane is not";
    EXPECT_GT(frontArea.size(), molarArea.size());
}

TEST(FindRedArea, ShapesWithoutWallsFail)
{
    // A flat open shape: every normal points up, no meridian has a wall.
    CObjTriMesh dome;
    tablefixtures::MakeDomeShape(dome, 3, 12, 1.0f);
    for (CQNLPt& p : dome.m_Points)
        p.nx = p.ny = 0.0f, p.nz = 1.0f;
    const float occlusal[3] = {0, 0, 1}, buccal[3] = {1, 0, 0};
    CVorlo_FindRedArea areas;
    CObjPtCloud curve;
    EXPECT_EQ(areas.FindReductionAreaFront(&dome, buccal, occlusal, 30.0f, 110.0f, &curve), -1);
    EXPECT_EQ(areas.FindReductionAreaMolar(&dome, buccal, occlusal, 30.0f, 70.0f, &curve), -1);
}

TEST(FindRedArea, GridCellsAndSnapping)
{
    EXPECT_EQ(CVorlo_FindRedArea::SnapToGrid(3.96f), 4.0f);
    EXPECT_EQ(CVorlo_FindRedArea::SnapToGrid(3.94f), 3.94f);
    EXPECT_EQ(CVorlo_FindRedArea::SnapToGrid(-0.03f), 0.0f);

    CObjTriMesh crown;
    MakeCrownShape(crown, 36, 6, 10, 4.0f, 6.0f);
    crown.CalcAvgEdgeLength();
    crown.UpdateMeshGrid(0.5f * crown.GetAverageEdgeLength());
    CVorlo_FindRedArea areas;
    // On the wall halfway between rings 10 and 11 and between meridian 35 and the seam
    // (350 and 360 degrees): the cell of meridian 35, not meridian 0.
    const float a = 6.2831853f * 35.5f / 36.0f;
    CQNLPt p;
    p.x = 4.2f * std::cos(a);
    p.y = 4.2f * std::sin(a);
    p.z = 6.0f * (1.0f - 4.5f / 10.0f);
    p.nx = std::cos(a), p.ny = std::sin(a);
    float meridian = -1, ring = -1;
    ASSERT_EQ(areas.ProjectToGridCell(&crown, p, 0, meridian, ring), 0);
    EXPECT_NEAR(meridian, 35.5f, 0.02f);
    EXPECT_NEAR(ring, 10.5f, 0.02f);
    EXPECT_NEAR(std::hypot(p.x, p.y), 4.0f * std::cos(3.1415927f / 72.0f), 0.02f) << "moved onto the mesh";
}

TEST(FindRedArea, RealToothFrontAreaReachesOverTheTopAndTheMolarAreaDoesNot)
{
    CObjTriMesh tooth, offsetCoping;
    if (!LoadRealToothShape(tooth, offsetCoping))
        GTEST_SKIP() << "the shared scan lower_full_16k.ply is not available";
    const float occlusal[3] = {0, 0, 1}, buccal[3] = {0, -1, 0};
    CVorlo_FindRedArea areas;
    CObjPtCloud front, molar;
    // Its walls lean up to about 60 degrees from the axis: at a wall angle of 30 degrees some
    // meridians have no wall, at 45 all have.
    EXPECT_EQ(areas.FindReductionAreaFront(&tooth, buccal, occlusal, 30.0f, 110.0f, &front), -1);
    front.Clear();
    ASSERT_EQ(areas.FindReductionAreaFront(&tooth, buccal, occlusal, 45.0f, 110.0f, &front), 0);
    ASSERT_EQ(areas.FindReductionAreaMolar(&tooth, buccal, occlusal, 45.0f, 70.0f, &molar), 0);
    const auto frontArea = AreaOf(tooth, front), molarArea = AreaOf(tooth, molar);
    EXPECT_TRUE(frontArea.count({0, 0})) << "the pole";
    EXPECT_FALSE(molarArea.count({0, 0}));
    EXPECT_GT(frontArea.size(), molarArea.size());
    EXPECT_GT(molarArea.size(), 0u);
    EXPECT_LT(frontArea.size(), static_cast<size_t>(tooth.GetNumPoints())) << "the oral wall stays";
}
