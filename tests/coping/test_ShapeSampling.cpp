// Rebuilding a shape grid from a shape mesh: the resampling of the meridians, the kinds the
// companion may name and the sampling of an unedited open shape.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/OffsetTableFixtures.h"

namespace {

CObjPtCloud* StraightMeridian(float length, float x)
{
    auto* m = new CObjPtCloud;
    for (int i = 0; i <= 4; ++i) {
        CQNLPt p;
        p.x = x;
        p.z = -length * static_cast<float>(i) / 4.0f;
        m->AddPoint(p);
    }
    return m;
}

} // namespace

TEST(ShapeSampling, MeridiansResampledToTheLongestAtTheSpacing)
{
    CVorlo_Tools tools;
    std::vector<CObjPtCloud*> meridians = {StraightMeridian(10.0f, 0.0f), StraightMeridian(9.0f, 1.0f)};
    CObjPtCloud grid;
    ASSERT_EQ(tools.BuildGridFromMeridians(meridians, 0.3f, &grid), 0);
    EXPECT_TRUE(meridians.empty()) << "the meridians are deleted";
    EXPECT_EQ(grid.m_nScanId, vorlo::GridSizeWord(2, 33));
    ASSERT_EQ(grid.GetNumPoints(), 66);
    for (int i = 0; i < 33; ++i) { // ring by ring: point 2 i of the first, 2 i + 1 of the second
        EXPECT_NEAR(grid.m_Points[2 * i].z, -10.0f * static_cast<float>(i) / 32.0f, 1e-4f) << i;
        EXPECT_NEAR(grid.m_Points[2 * i + 1].z, -9.0f * static_cast<float>(i) / 32.0f, 1e-4f) << i;
    }

    // A spacing of 0 (options never set) or one that leaves under two points makes no grid.
    for (float spacing : {0.0f, 6.0f, -1.0f}) {
        std::vector<CObjPtCloud*> again = {StraightMeridian(10.0f, 0.0f), StraightMeridian(9.0f, 1.0f)};
        CObjPtCloud none;
        EXPECT_EQ(tools.BuildGridFromMeridians(again, spacing, &none), -1) << spacing;
        EXPECT_EQ(none.GetNumPoints(), 0);
        for (CObjPtCloud* m : again)
            delete m;
    }
}

TEST(ShapeSampling, OpenShapeMeshGivesItsGridBack)
{
    // An open dome: its companion holds the pole and the margin points.
    CObjPtCloud source, companion;
    for (int r = 0; r < 12; ++r) {
        const float theta = 1.5707963f * static_cast<float>(r) / 11.0f;
        tablefixtures::AddRing(source, 24, 4.0f * std::sin(theta), 4.0f * std::cos(theta));
    }
    vorlo::SetGridSize(&source, 24, 12);
    source.CalcBoundingBox();
    CObjTriMesh mesh;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.MeshStump(&source, &mesh, &companion), 0);
    mesh.CalcNormals();

    CObjPtCloud grid;
    ASSERT_EQ(tools.SampleShape(&mesh, &companion, &grid, 0.3f), 0);
    const int M = vorlo::GridMeridians(grid.m_nScanId), R = vorlo::GridRings(grid.m_nScanId);
    EXPECT_EQ(M, 24);
    // The pole moves to the top triangle centroid (0.4 mm off the axis): the longest meridian
    // runs over the top from there, a quarter circle of 6.28 mm and up to 0.4 mm more.
    EXPECT_GE(R, 20);
    EXPECT_LE(R, 22);
    ASSERT_EQ(grid.GetNumPoints(), M * R);
    for (int m = 0; m < M; ++m) {
        const CQNLPt& pole = grid.m_Points[m];
        EXPECT_FLOAT_EQ(pole.x, grid.m_Points[0].x) << "ring 0 is the pole, M times";
        EXPECT_FLOAT_EQ(pole.z, grid.m_Points[0].z);
        EXPECT_NEAR(pole.z, 4.0f, 0.05f);
        const CQNLPt& margin = grid.m_Points[(R - 1) * M + m];
        EXPECT_FLOAT_EQ(margin.x, companion.m_Points[1 + m].x) << "the last ring is the margin in order";
        EXPECT_FLOAT_EQ(margin.y, companion.m_Points[1 + m].y);
        for (int r = 0; r < R; ++r) {
            const CQNLPt& p = grid.m_Points[r * M + m];
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 4.0f, 0.05f) << "on the dome";
        }
    }

    // A companion of another kind makes no grid.
    companion.m_nScanId = 2;
    CObjPtCloud none;
    EXPECT_EQ(tools.SampleShape(&mesh, &companion, &none, 0.3f), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}
