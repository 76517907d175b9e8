// The noise-reduction pipeline of scan clouds: skipped stages, the artifact filter, merging of
// scan layers by the cylinder sampling, and the limited smoothing along the normals.

#include <gtest/gtest.h>

#include <cmath>

#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/LogCapture.h"

namespace {

// An n x n grid 'spacing' apart at height z with normals +z, states 'state', heights wobbled
// by 'noise'.
void AddLayer(CObjPtCloud& cloud, int n, float spacing, float z, int state, float noise = 0.0f)
{
    // Point i * n + j gets x from i and y from j, so two layers with the same n and spacing line
    // up point for point in x and y.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            CQNLPt p;
            p.x = spacing * i;
            p.y = spacing * j;
            p.z = z + noise * std::sin(2.7f * i + 1.9f * j * j);
            p.nz = 1;
            p.state = state;
            cloud.AddPoint(p);
        }
    cloud.m_bHasNormals = true;
    // Has to follow the loop so the box covers the new points; adding a second layer to the same
    // cloud renews it.
    cloud.CalcBoundingBox();
}

} // namespace

TEST(ReduceNoise, AllStagesSkippedGiveACopy)
{
    CObjPtCloud cloud;
    AddLayer(cloud, 5, 0.1f, 0, 7);
    CObjPtCloud dest;
    CMonitorLogCapture log;
    // With these arguments none of the four stages runs. The log capture is created before the
    // call because the "ignored" lines are checked afterwards.
    ASSERT_EQ(CQNLSmoother().ReduceNoise(&cloud, -1, 0.08f, 0, 0, 0, 0.15f, 0, 3, 0, 0.05f, 0.5f, &dest), 0);
    ASSERT_EQ(dest.GetNumPoints(), cloud.GetNumPoints());
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        EXPECT_EQ(dest.m_Points[i].x, cloud.m_Points[i].x);
        EXPECT_EQ(dest.m_Points[i].state, 7);
    }
    for (const char* line : {"Input cloud: 25 points\n", "Filter Artifacts: ignored\n", "Cylinder Sampling: ignored\n",
                             "Smooth Sampling: ignored\n", "Smoothing: ignored\n"})
        EXPECT_TRUE(log.Has(line)) << line;
}

TEST(ReduceNoise, CylinderSamplingMergesTwoLayersAndNeedsConfidence)
{
    CObjPtCloud layers;
    AddLayer(layers, 6, 0.2f, 0.0f, 10);
    AddLayer(layers, 6, 0.2f, 0.05f, 30);
    CObjPtCloud merged;
    CQNLSmoother().CylinderSampling(&layers, 0.05f, 0.15f, 0.5f, &merged);
    // The 72 input points form 36 pairs with equal x and y, 0.05 apart in height, and each pair
    // becomes one point.
    ASSERT_EQ(merged.GetNumPoints(), 36);
    for (const CQNLPt& p : merged.m_Points) {
        EXPECT_NEAR(p.z, 0.0375f, 1e-5f); // (10 x 0 + 30 x 0.05) / 40
        // The state is the plain mean (10 + 30) / 2, whereas the height is weighted by state; an
        // unweighted height would be 0.025.
        EXPECT_EQ(p.state, 20);
        EXPECT_NEAR(p.nz, 1.0f, 1e-6f);
    }
    // No confidence anywhere: no point is made.
    CObjPtCloud zero;
    AddLayer(zero, 6, 0.2f, 0.0f, 0);
    CObjPtCloud none;
    CQNLSmoother().CylinderSampling(&zero, 0.05f, 0.15f, 0.5f, &none);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(ReduceNoise, SmoothingMovesPointsOnlyAlongTheirNormalsAndAtMostTheLimit)
{
    CObjPtCloud noisy;
    AddLayer(noisy, 12, 0.1f, 0.0f, 5, 0.2f);
    CObjPtCloud dest;
    CQNLSmoother().SmoothCloudByNormals(&noisy, 0.25f, 10, 0.05f, 0.5f, &dest);
    ASSERT_EQ(dest.GetNumPoints(), noisy.GetNumPoints());
    double before = 0, after = 0;
    for (int i = 0; i < dest.GetNumPoints(); ++i) {
        const CQNLPt& o = noisy.m_Points[i];
        const CQNLPt& p = dest.m_Points[i];
        // Exact equality is possible because the normals are (0, 0, 1), so a move along them adds
        // nothing to x or y.
        EXPECT_EQ(p.x, o.x);
        EXPECT_EQ(p.y, o.y);
        EXPECT_LE(std::fabs(p.z - o.z), 0.05f + 1e-6f);
        before += std::fabs(o.z);
        after += std::fabs(p.z);
        EXPECT_EQ(p.state, 5);
    }
    EXPECT_LT(after, before); // the noise got smaller
    EXPECT_LT(dest.m_fAvgPointDistance, 0.0f);
}

TEST(ReduceNoise, ArtifactFilterDropsPointsAwayFromTheRoughMesh)
{
    CObjPtCloud scan;
    AddLayer(scan, 30, 0.05f, 0.0f, 3);
    CQNLPt stray;
    stray.x = stray.y = 0.7f;
    stray.z = 0.3f;
    stray.nz = 1;
    stray.state = 3;
    scan.AddPoint(stray);
    // AddLayer computed the box before the stray point at height 0.3 existed, so it is renewed
    // here.
    scan.CalcBoundingBox();
    CObjPtCloud kept;
    ASSERT_EQ(CQNLSmoother().FilterArtifacts(&scan, 0.1f, 0.08f, 0, 0, &kept), 0);
    // At least 721 of the 900 grid points must survive, so a filter that drops nearly everything
    // cannot pass the height check below.
    EXPECT_GT(kept.GetNumPoints(), 30 * 30 * 8 / 10);
    for (const CQNLPt& p : kept.m_Points) {
        EXPECT_LT(std::fabs(p.z), 0.08f);
        EXPECT_EQ(p.state, 1000);
    }
}
