// The lazily sampled lattice and the marching-cube walk of the meshing library.

#include <gtest/gtest.h>

#include <cmath>

#include "meshing/tesk/CTesk_GridHashTable.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"

namespace {

// Oriented points on z = 0 over [0, 10]^2, spacing 0.5, normals +z; the box is that of the points.
void FillPlane(CTesk_PointNormalCloud& cloud)
{
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j)
            cloud.AddPoint(new CTesk_PointNormal(0.5f * i, 0.5f * j, 0, 0, 0, 1));
    const float box[6] = {0, 10, 0, 10, 0, 0};
    cloud.SetBox(box);
}

}  // namespace

// One layer of cubes straddles the plane; each is cut by two triangles at the plane's height,
// facing +z (the positive side).
TEST(TeskMarchingCubes, PlaneGivesOneLayerOfTwoTrianglesPerCube)
{
    CTesk_PointNormalCloud cloud(true);
    FillPlane(cloud);
    CTesk_TriangCloud result(true);
    CTesk_Triangulation triangulation;
    triangulation.MarchCubes(cloud, result, 1.0f, 1.0f);
    EXPECT_EQ(result.GetNumTriangles(), 2 * 10 * 10);
    EXPECT_EQ(result.GetNumPoints(), 3 * result.GetNumTriangles());
    for (const CTesk_Triangle* t : result.GetTriangles()) {
        EXPECT_NEAR(t->GetNormal()[2], 1.0f, 1e-5f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(t->GetVertex(k)->z, 0.0f, 1e-6f);
            EXPECT_EQ(t->GetVertex(k)->GetCreator(), t);
        }
    }
    float box[6];
    result.GetBox(box);
    EXPECT_NEAR(box[0], 0.0f, 1e-6f);
    EXPECT_NEAR(box[1], 10.0f, 1e-5f);
    EXPECT_NEAR(result.GetResolution(), 1.0f, 1e-5f);
}

TEST(TeskMarchingCubes, NoLatticeValueNearTheSurfaceGivesNoTriangles)
{
    CTesk_PointNormalCloud cloud(true);
    FillPlane(cloud);
    CTesk_TriangCloud result(true);
    CTesk_Triangulation triangulation;
    triangulation.MarchCubes(cloud, result, 3.0f, 0.01f);  // lattice points miss every point
    EXPECT_EQ(result.GetNumTriangles(), 0);
    EXPECT_EQ(result.GetResolution(), 10.0f);  // the source box's x extent
}

TEST(TeskMarchingCubes, LatticeValuesAreNeverZeroAndMissingOutsideTheRadius)
{
    CTesk_PointNormalCloud cloud(true);
    cloud.AddPoint(new CTesk_PointNormal(1, 0, 0, 0, 0, 1));
    cloud.AddPoint(new CTesk_PointNormal(2, 0, 0.00005f, 0, 0, 1));
    const float box[6] = {0, 2, 0, 2, 0, 2};
    cloud.SetBox(box);
    CTesk_GridHashTable table;
    table.Init(&cloud, 1.0f, 0.5f);
    EXPECT_EQ(table.GetCube(1, 0, 0)->value, -1e-4f);  // exactly on the point's plane
    EXPECT_EQ(table.GetCube(2, 0, 0)->value, -1e-4f);  // -0.00005 rounds to inside
    EXPECT_EQ(table.GetCube(0, 0, 0)->value, CTesk_GridHashTable::kMissing);
    EXPECT_EQ(table.GetCube(1, 0, 0), table.Find(1, 0, 0));
    EXPECT_EQ(table.GetCube(-3, 0, 0), nullptr);
    EXPECT_NE(table.GetCube(5, 5, 5), nullptr);  // n = int(2 / 1 + 1) = 3, range up to 5
    EXPECT_EQ(table.GetCube(6, 0, 0), nullptr);
    float corners[8];
    table.GetCornerValues(*table.GetCube(5, 0, 0), corners);
    EXPECT_EQ(corners[1], CTesk_GridHashTable::kMissing);  // (6, 0, 0) is outside the range
}
