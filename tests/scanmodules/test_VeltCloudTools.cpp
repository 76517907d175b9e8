// Velt cloud tools: the cylinder cut, the weighted merge, sampling, border weights, grid
// normals, fake scan confidences and the constrained smoothing.

#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "scanmodules/velt/CVeltTools.h"

namespace {

// A w x h pixel grid scan in the plane z = 1, spacing 1: states and scan id hold the raster,
// normals the placeholder (1, 0, 0).
void MakeGridScan(CObjPtCloud& scan, int w, int h)
{
    // Columns run outside and rows inside, so the point of a pixel lies at index column * h + row.
    for (int column = 0; column < w; ++column)
        for (int row = 0; row < h; ++row) {
            CQNLPt p;
            p.x = static_cast<float>(column), p.y = static_cast<float>(row), p.z = 1.0f;
            p.nx = 1.0f;
            // The column takes the low 16 bits and the row the bits above: column 3, row 2 gives 3
            // + 131072 = 131075. The border test unpacks it with & 0xFFFF and >> 16.
            p.state = column + 65536 * row;
            scan.AddPoint(p);
        }
    // The size is packed like the pixels, width low and height high: 20 x 16 gives 16 * 65536 + 20
    // = 1048596.
    scan.m_nScanId = h * 65536 + w;
    scan.CalcBoundingBox();
}

// The state doubles as the weight in the merge tests below, so a caller that leaves it out gets a
// point of weight 100.
CQNLPt Point(float x, float y, float z, int state = 100)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z, p.nz = 1.0f, p.state = state;
    return p;
}

} // namespace

TEST(VeltCloudTools, SegmentKeepsTheCylinderWallAndDropsTheTable)
{
    CObjPtCloud scan, cut;
    scan.AddPoint(Point(35.0f, 0.0f, 12.0f)); // exactly at the radius: kept
    scan.AddPoint(Point(0.0f, 0.0f, 11.0f));  // on the table: dropped
    // Its distance from the axis is sqrt(30² + 30²), about 42.4, which is beyond 35 although each
    // coordinate alone is within it.
    scan.AddPoint(Point(30.0f, 30.0f, 20.0f)); // outside the cylinder
    scan.AddPoint(Point(1.0f, 2.0f, 11.01f));
    scan.m_nScanId = 77;
    // The two limits differ at equality: a point at radius 35 stays, while one at height 11 goes
    // and needs 11.01 to stay. The survivors keep their source order, which the index checks below
    // rely on.
    ASSERT_EQ(CVeltTools().SegmentCloud(&scan, &cut, 11.0f, 35.0f), 0);
    ASSERT_EQ(cut.GetNumPoints(), 2);
    EXPECT_EQ(cut.m_Points[0].x, 35.0f);
    EXPECT_EQ(cut.m_Points[1].z, 11.01f);
    EXPECT_EQ(cut.m_nScanId, 77);
}

TEST(VeltCloudTools, MergeOfTwinsKeepsOnePointWithItsStateAndWeightlessCloudsFail)
{
    CObjPtCloud a, b, merged;
    // The remainder binds first and is then multiplied, so the states alternate between 1 and 100.
    // Unequal neighbours would show up in the state check if the merge mixed them.
    for (int i = 0; i < 20; ++i)
        a.AddPoint(Point(static_cast<float>(i) * 0.5f, 0.0f, 0.0f, 1 + i % 2 * 99));
    b = a;
    CVeltTools tools;
    // The radius of about 0.218 is below the point spacing of 0.5, so a point can meet its twin
    // from the other cloud but not its neighbours.
    ASSERT_EQ(tools.MergeClouds({&a, &b}, &merged, 0.24f / 1.1f), 0);
    ASSERT_EQ(merged.GetNumPoints(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(merged.m_Points[static_cast<size_t>(i)].x, a.m_Points[static_cast<size_t>(i)].x);
        EXPECT_EQ(merged.m_Points[static_cast<size_t>(i)].state, a.m_Points[static_cast<size_t>(i)].state);
    }
    // A merge that averages by weight: a point of weight 1 beside one of weight 3.
    CObjPtCloud pair, mean;
    pair.AddPoint(Point(0.0f, 0.0f, 0.0f, 1));
    pair.AddPoint(Point(0.2f, 0.0f, 0.0f, 3));
    ASSERT_EQ(tools.MergeClouds({&pair}, &mean, 0.3f), 0);
    ASSERT_EQ(mean.GetNumPoints(), 1);
    // The weights pull the mean towards the heavier point: (1 * 0.0 + 3 * 0.2) / 4 = 0.15, where a
    // plain mean would give 0.1.
    EXPECT_FLOAT_EQ(mean.m_Points[0].x, 0.15f);
    EXPECT_EQ(mean.m_Points[0].state, 2);
    CObjPtCloud zero, none;
    // With both states 0 the weights sum to 0, so there is nothing to average by and the merge has
    // to report failure.
    zero.AddPoint(Point(0, 0, 0, 0));
    zero.AddPoint(Point(1, 0, 0, 0));
    EXPECT_EQ(tools.MergeClouds({&zero}, &none, 0.3f), -1);
}

TEST(VeltCloudTools, SampleOnARegularGridReproducesIt)
{
    CObjPtCloud grid, sampled;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            CQNLPt p = Point(static_cast<float>(i), static_cast<float>(j), 0.0f, 50);
            p.nz = 2.0f;
            grid.AddPoint(p);
        }
    grid.CalcBoundingBox();
    const float d = grid.GetAvgPointDistance();
    // The radius is 0.8 of the average spacing, so on this grid of step 1 no neighbour should be
    // drawn into a sample and each point has to come back unmoved.
    ASSERT_EQ(CVeltTools().SampleByRadius(&grid, &sampled, 0.8f * d), 0);
    ASSERT_EQ(sampled.GetNumPoints(), 64);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(sampled.m_Points[static_cast<size_t>(i)].x, grid.m_Points[static_cast<size_t>(i)].x);
        EXPECT_FLOAT_EQ(sampled.m_Points[static_cast<size_t>(i)].nz, 1.0f); // normalised
        EXPECT_EQ(sampled.m_Points[static_cast<size_t>(i)].state, 50);
    }
}

TEST(VeltCloudTools, BorderWeightsFollowTheWindowAndBecomeStatesWithTheNormals)
{
    CObjPtCloud scan;
    MakeGridScan(scan, 20, 16);
    CVeltTools tools;
    const struct {
        // The border width in pixels; 0 is the edge case in which no pixel counts as border.
        int n;
    } cases[] = {{5}, {0}};
    for (const auto& c : cases) {
        CObjPtCloud marked;
        ASSERT_EQ(tools.MarkBorderPoints(&scan, &marked, c.n), 0);
        ASSERT_EQ(marked.GetNumPoints(), 320);
        for (const CQNLPt& p : marked.m_Points) {
            const int column = p.state & 0xFFFF, row = p.state >> 16;
            // For n = 5 the inner pixels are columns 5 to 14 and rows 5 to 10.
            const bool border = column < c.n || row < c.n || column >= 20 - c.n || row >= 16 - c.n;
            EXPECT_EQ(p.nx, border ? 1.0f : 100.0f) << c.n << " " << column << " " << row;
            EXPECT_EQ(p.ny, 0.0f);
        }
        CObjPtCloud normals;
        // MarkBorderPoints leaves the weight in nx. This call has to move it to the state before
        // the real normal takes its place, so the order of the two calls matters.
        ASSERT_EQ(tools.CalcScanNormals(&marked, &normals), 0);
        ASSERT_EQ(normals.GetNumPoints(), 320);
        int inner = 0;
        for (const CQNLPt& p : normals.m_Points) {
            // The sign is left open because either side of the plane is a valid normal here.
            EXPECT_NEAR(std::fabs(p.nz), 1.0f, 1e-5f);
            inner += p.state == 100 ? 1 : 0;
        }
        EXPECT_EQ(inner, c.n == 5 ? 10 * 6 : 320);
    }
    // Without the border filter every point keeps the placeholder and gets weight 1.
    CObjPtCloud raw;
    ASSERT_EQ(tools.CalcScanNormals(&scan, &raw), 0);
    for (const CQNLPt& p : raw.m_Points)
        EXPECT_EQ(p.state, 1);
    // No pixel grid: failure.
    CObjPtCloud loose, out;
    loose.AddPoint(Point(0, 0, 0));
    // A negative state cannot be split into a column and a row.
    loose.m_Points[0].state = -5;
    EXPECT_EQ(tools.MarkBorderPoints(&loose, &out, 5), -1);
}

TEST(VeltCloudTools, FakeScanConfidenceFromTheViewingAngle)
{
    CObjPtCloud plane;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
            plane.AddPoint(Point(0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j), 0.0f));
    plane.CalcBoundingBox();
    CVeltTools tools;
    const float pi = 3.14159265f;
    const struct {
        float degrees;
        int confidence;
    } cases[] = {{0.0f, 100}, {60.0f, 33}};
    for (const auto& c : cases) {
        // The view is a unit vector that looks down the z axis at 0 degrees and leans towards +x
        // as the angle grows.
        const float view[3] = {std::sin(c.degrees * pi / 180.0f), 0.0f, -std::cos(c.degrees * pi / 180.0f)};
        CObjPtCloud fake;
        ASSERT_EQ(tools.CalcFakeScanData(&plane, &fake, 3.5f * plane.GetAvgPointDistance(), view), 0);
        ASSERT_EQ(fake.GetNumPoints(), 100);
        for (const CQNLPt& p : fake.m_Points) {
            // The expected values fit a linear fall with the angle: 1 - 2 * 0 / 180 gives 100 and
            // 1 - 2 * 60 / 180 = 0.333 gives 33.
            EXPECT_EQ(p.state, c.confidence);
            EXPECT_LT(p.nz, 0.0f); // turned towards the view
        }
    }
}

TEST(VeltCloudTools, SmoothingNeverLeavesTheLimitAroundTheSource)
{
    CObjPtCloud noisy;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i)
            noisy.AddPoint(Point(0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j), ((i + j) % 3) * 0.2f));
    noisy.CalcBoundingBox();
    CVeltTools tools;
    for (const float limit : {0.0f, 0.08f}) {
        CObjPtCloud smooth;
        ASSERT_EQ(tools.SmoothScanCloud(&noisy, &smooth, 1.2f, 25, limit), 0);
        float worst = 0.0f;
        for (size_t i = 0; i < noisy.m_Points.size(); ++i)
            worst = std::max(worst, std::fabs(smooth.m_Points[i].z - noisy.m_Points[i].z));
        EXPECT_LE(worst, limit + 1e-6f);
        // Both directions are checked: a limit of 0 must leave the heights exactly as they were,
        // and a positive limit must let at least one point move.
        EXPECT_EQ(worst > 0.0f, limit > 0.0f);
    }
}
