// Point clouds and search grids of the meshing library: boxes, spacing statistics, thinning,
// grid clamping and the hash grid's lazily created cells.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PointCloudGrid.h"
#include "meshing/tesk/CTesk_PointCloudHashGrid.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"

namespace {

void ExpectBox(const float* box, const float* expected)
{
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(box[k], expected[k], 1e-6f) << k;
}

}  // namespace

TEST(TeskPointCloud, IdenticalPointsGetAWidenedBoxAndTheSpacingEstimate)
{
    CTesk_PointCloud cloud(true);
    for (int i = 0; i < 40; ++i)
        cloud.AddPoint(1, 2, 3);
    cloud.UpdateBox();
    const float box[6] = {0.99f, 1.01f, 1.99f, 2.01f, 2.99f, 3.01f};
    ExpectBox(cloud.GetBox(), box);
    const float e = std::sqrt(3 * 0.02f * 0.02f / 40);
    EXPECT_NEAR(cloud.GetSpacingEstimate(), e, 1e-7f);
    EXPECT_NEAR(cloud.GetAvgPointDistance(), e, 1e-7f);
    EXPECT_THROW(cloud.GetPoint(-1), std::out_of_range);
    try {
        cloud.GetPoint(40);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

TEST(TeskPointCloud, AverageDistanceOfTwoPointsAndOfNone)
{
    struct Case {
        float dx;
        bool counted;
    };
    // The box is dx x 0.02 x 0.02, so e = sqrt((0.04 dx + 0.0004) / 2).
    for (const Case c : {Case{0.05f, true}, Case{2.0f, false}}) {
        CTesk_PointCloud cloud(true);
        cloud.AddPoint(0, 0, 0);
        cloud.AddPoint(c.dx, 0, 0);
        cloud.UpdateBox();
        const float e = cloud.GetSpacingEstimate();
        EXPECT_NEAR(e, std::sqrt((0.04f * c.dx + 0.0004f) / 2), 1e-6f);
        EXPECT_NEAR(cloud.GetAvgPointDistance(), c.counted ? c.dx : e, 1e-6f) << c.dx;
    }
    CTesk_PointCloud single(true);
    single.AddPoint(0, 0, 0);
    single.UpdateBox();
    EXPECT_EQ(single.GetAvgPointDistance(), -1.0f);
}

// Three close points A, B, C (AB = 0.1, BC = 0.3, AC ~ 0.32) and far points beyond 2e. From 31
// points on, 30 samples look at all neighbours: A 0.1, B 0.1, C 0.3. Up to 30 points each looks
// only at later ones: A 0.1, B 0.3 (C finds nothing).
TEST(TeskPointCloud, AverageDistanceSamplesFrom31Points)
{
    for (const int n : {30, 31}) {
        CTesk_PointCloud cloud(true);
        cloud.AddPoint(0, 0, 0);
        cloud.AddPoint(0.1f, 0, 0);
        cloud.AddPoint(0.1f, 0.3f, 0);
        for (int k = 1; cloud.GetNumPoints() < n; ++k)
            cloud.AddPoint(10.0f * k, 0, 0);
        cloud.UpdateBox();
        ASSERT_LT(10.0f, 2 * cloud.GetSpacingEstimate() * 3);  // the far points are far, but the trio counts
        ASSERT_GT(10.0f, 2 * cloud.GetSpacingEstimate());
        EXPECT_NEAR(cloud.GetAvgPointDistance(), n == 31 ? 0.5f / 3 : 0.2f, 1e-5f) << n;
    }
}

TEST(TeskPointCloud, ThinningOneCellKeepsThePointNearestTheCentroid)
{
    CTesk_PointCloud cloud(true);
    const float pts[4][3] = {{0, 0, 0}, {0.4f, 0, 0}, {0.2f, 0.3f, 0.1f}, {0.1f, 0.05f, 0}};
    for (const auto& p : pts)
        cloud.AddPoint(p[0], p[1], p[2]);
    cloud.UpdateBox();
    CTesk_PointCloud thinned(false), reduced(true);
    cloud.ThinByHashGrid(thinned, 1.0f);
    ASSERT_EQ(thinned.GetNumPoints(), 1);
    EXPECT_EQ(thinned.GetPoint(0), cloud.GetPoint(3));  // centroid (0.175, 0.0875, 0.025)
    const float box[6] = {0.09f, 0.11f, 0.04f, 0.06f, -0.01f, 0.01f};
    ExpectBox(thinned.GetBox(), box);
    cloud.ReduceByHashGrid(reduced, 1.0f);
    ASSERT_EQ(reduced.GetNumPoints(), 1);
    EXPECT_NEAR(reduced.GetPoint(0)->x, 0.175f, 1e-6f);
    EXPECT_NEAR(reduced.GetPoint(0)->y, 0.0875f, 1e-6f);
}

TEST(TeskPointCloud, CopyPointersNeedsEnoughPoints)
{
    CTesk_PointCloud a(true), b(true), view(false);
    a.AddPoint(1, 0, 0);
    a.AddPoint(2, 0, 0);
    b.AddPoint(3, 0, 0);
    view.PushPoint(b.GetPoint(0));
    view.PushPoint(b.GetPoint(0));
    view.CopyPointers(a);
    EXPECT_EQ(view.GetPoint(1), a.GetPoint(1));
    EXPECT_THROW(view.CopyPointers(b), std::out_of_range);
}

TEST(TeskHashGrid, SecondCellSizeReturnsTheFirstGrid)
{
    CTesk_PointCloud cloud(true);
    cloud.AddPoint(0, 0, 0);
    cloud.AddPoint(3, 3, 3);
    cloud.UpdateBox();
    CTesk_PointCloudHashGrid* grid = cloud.GetHashGrid(1.0f);
    EXPECT_EQ(cloud.GetHashGrid(0.25f), grid);
    EXPECT_EQ(grid->GetNumCells(), 2);
}

// A point on the upper face of a box three cells wide sits in the last cell; a nearest query
// around it creates empty cells, which the count includes and the walk skips.
TEST(TeskHashGrid, UpperFacePointAndCellsMadeByQueries)
{
    CTesk_PointCloud cloud(true);
    cloud.AddPoint(0, 0, 0);
    cloud.AddPoint(3, 3, 3);
    cloud.SetBox(0, 3, 0, 3, 0, 3);
    CTesk_PointCloudHashGrid* grid = cloud.GetHashGrid(1.0f);
    EXPECT_EQ(grid->GetCell(2, 2, 2)->points.size(), 1u);
    EXPECT_EQ(grid->GetNumCells(), 2);
    EXPECT_EQ(grid->FindNearest(2.9f, 2.9f, 2.9f, 0.5f), cloud.GetPoint(1));
    EXPECT_EQ(grid->GetNumCells(), 2);  // cells 2..3 clamp to the last cell
    EXPECT_EQ(grid->FindNearest(1.5f, 1.5f, 1.5f, 0.5f), nullptr);
    EXPECT_EQ(grid->GetNumCells(), 9);  // the query made the seven cells of {1, 2}^3 it lacked
    cloud.GetPoint(1)->state = 1;
    EXPECT_EQ(grid->FindNearestUnmarked(*cloud.GetPoint(1), 0.5f), nullptr);
    int found = 0;
    for (CTesk_Point* p = grid->FirstRepresentative(); !grid->AtEnd(); p = grid->NextRepresentative())
        found += p != nullptr;
    EXPECT_EQ(found, 2);
}

// Cells are walked bucket by bucket, cells of one bucket in insertion order. Cell (64, 0, 0)
// shares bucket 0 with cell (0, 0, 0) (the low six bits of each index); cell (0, 0, 1) is bucket 1,
// cell (1, 0, 0) bucket 4096. The thinned cloud comes out in that order.
TEST(TeskHashGrid, CellsAreWalkedInBucketOrder)
{
    CTesk_PointCloud cloud(true);
    cloud.AddPoint(1.5f, 0.5f, 0.5f);   // cell (1, 0, 0)
    cloud.AddPoint(0.5f, 0.5f, 1.5f);   // cell (0, 0, 1)
    cloud.AddPoint(64.5f, 0.5f, 0.5f);  // cell (64, 0, 0)
    cloud.AddPoint(0.5f, 0.5f, 0.5f);   // cell (0, 0, 0)
    cloud.SetBox(0, 65, 0, 2, 0, 2);
    CTesk_PointCloud thinned(false);
    cloud.ThinByHashGrid(thinned, 1.0f);
    ASSERT_EQ(thinned.GetNumPoints(), 4);
    const int order[4] = {2, 3, 1, 0};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(thinned.GetPoint(k), cloud.GetPoint(order[k])) << k;
    const float box[6] = {0.5f, 64.5f, 0.5f, 0.5f, 0.5f, 1.5f};
    for (int k = 0; k < 6; ++k)  // the appended points' box, y widened by 0.01 on both sides
        EXPECT_NEAR(thinned.GetBox()[k], box[k] + (k == 2 ? -0.01f : k == 3 ? 0.01f : 0.0f), 1e-6f) << k;
}

TEST(TeskUniformGrid, SmallAndFlatCloudsAndClampedSearches)
{
    CTesk_PointCloud few(true);
    for (int i = 0; i < 8; ++i)
        few.AddPoint(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2));
    few.UpdateBox();
    EXPECT_EQ(few.GetGrid()->GetDims().NumCells(), 1);

    // A flat list: z extent 0 widened to 0.02, a finite grid.
    std::vector<CTesk_Point*> flat;
    CTesk_PointCloud owner(true);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            owner.AddPoint(static_cast<float>(i), static_cast<float>(j), 5);
            flat.push_back(owner.GetPoint(owner.GetNumPoints() - 1));
        }
    CTesk_PointCloudGrid grid(nullptr);
    grid.Build(flat);
    EXPECT_NEAR(grid.GetDims().box[5] - grid.GetDims().box[4], 0.02f, 1e-6f);
    EXPECT_GE(grid.GetDims().NumCells(), 40);

    // From far outside the box only the boundary cells are searched, and points there are found.
    std::vector<CTesk_Point*> found;
    grid.FindInRadiusToList(-0.5f, 10, 5, 0.6f, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->x, 0.0f);
    EXPECT_EQ(found[0]->y, 10.0f);
    found.clear();
    grid.FindInRadiusToList(100, 100, 100, 1.0f, found);
    EXPECT_TRUE(found.empty());

    // Removed points are skipped.
    grid.RemovePoint(owner.GetPoint(10));
    found.clear();
    grid.FindInRadiusToList(-0.5f, 10, 5, 0.6f, found);
    EXPECT_TRUE(found.empty());
}

TEST(TeskPointNormalCloud, ImplicitValueIsSignedDistanceToNearestTangentPlane)
{
    CTesk_PointNormalCloud cloud(true);
    cloud.AddPoint(new CTesk_PointNormal(0, 0, 0, 0, 0, 1));
    cloud.AddPoint(new CTesk_PointNormal(2, 0, 1, 1, 0, 0));
    const float box[6] = {0, 2, 0, 0, 0, 1};
    cloud.SetBox(box);
    EXPECT_NEAR(cloud.GetBox()[3] - cloud.GetBox()[2], 2e-4f, 1e-9f);
    float value = 42.0f;
    ASSERT_TRUE(cloud.CalcImplicitValue(0.2f, 0, -0.3f, 1.0f, value));
    EXPECT_NEAR(value, -0.3f, 1e-6f);
    ASSERT_TRUE(cloud.CalcImplicitValue(2.5f, 0, 1, 1.0f, value));
    EXPECT_NEAR(value, 0.5f, 1e-6f);
    EXPECT_FALSE(cloud.CalcImplicitValue(1, 0, 5, 1.0f, value));
    EXPECT_NEAR(value, 0.5f, 1e-6f);  // untouched
}
