// Smoothing of scanned clouds: the Laplacian smoothing along normals with its limit, and the
// general smoothing of clouds and meshes (radius or edge neighbours, mean or median,
// non-shrinking, along normals, move checks, final limit).
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>
#include <vector>

#include "meshops/smoothing/CQNLNeighbourRuns.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace cloud_fixtures;

namespace {

// A 21 x 21 grid of spacing 1 on z = 0 with its centre point lifted by the height.
void MakeGridWithOutlier(CObjPtCloud& cloud, float height)
{
    MakeGrid(cloud, 21, 1.0f);
    // Row 10, column 10 of 21 is index 220, the exact middle, so the neighbourhood of the lifted
    // point is symmetric and its sideways pulls cancel.
    cloud.m_Points[10 * 21 + 10].z = height;
}

float MaxDeviation(const CObjPtCloud& a, const CObjPtCloud& b)
{
    // Points are paired by index, so b needs at least as many points as a. The result is the
    // largest single distance, and 0 means that no point differs.
    float worst = 0.0f;
    for (size_t i = 0; i < a.m_Points.size(); ++i) {
        const CQNLPt &p = a.m_Points[i], &q = b.m_Points[i];
        worst = std::max(worst, std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z)));
    }
    return worst;
}

} // namespace

TEST(SmoothCloudWithNormals, AnOutlierMovesAlongItsNormalByAtMostTheLimit)
{
    CObjPtCloud cloud, out;
    MakeGridWithOutlier(cloud, 1.0f);
    CQNLSmoother s;
    for (int iterations : {1, 5, 40}) {
        // Each run starts again from the untouched cloud and reuses out, so the size check below
        // also shows that old results are replaced and not added to.
        ASSERT_EQ(s.SmoothCloudWithNormals(&cloud, &out, 2.5f, iterations, 0.1f, 1), 0);
        ASSERT_EQ(out.GetNumPoints(), cloud.GetNumPoints());
        const CQNLPt& p = out.m_Points[10 * 21 + 10];
        EXPECT_FLOAT_EQ(p.x, 10.0f);
        EXPECT_FLOAT_EQ(p.y, 10.0f);
        // The limit counts from the source position, not per iteration: 1.0 - 0.1 = 0.9 after 1, 5
        // or 40 iterations. A limit per step would allow 0.5 after five.
        EXPECT_NEAR(p.z, 0.9f, 1e-6f) << iterations << " iterations pull it down by the full limit";
        for (size_t i = 0; i < out.m_Points.size(); ++i) {
            EXPECT_EQ(out.m_Points[i].x, cloud.m_Points[i].x);
            // The neighbours of the outlier are drawn upwards by it, so the limit is checked on
            // the whole grid in both directions.
            EXPECT_LE(std::fabs(out.m_Points[i].z - cloud.m_Points[i].z), 0.1f + 1e-6f);
        }
    }
    EXPECT_LT(out.m_fAvgPointDistance, 0.0f);
    EXPECT_EQ(out.GetGrid(), nullptr);
}

TEST(SmoothCloudWithNormals, LimitZeroZeroNormalsAndNoIterationsLeaveThePointsWhereTheyStarted)
{
    CObjPtCloud cloud, out;
    MakeGridWithOutlier(cloud, 1.0f);
    CQNLSmoother s;
    // Limit 0 forbids every move. It differs from the negative limit used with SmoothGeneralCloud
    // below, which switches clamping off.
    ASSERT_EQ(s.SmoothCloudWithNormals(&cloud, &out, 2.5f, 10, 0.0f, 1), 0);
    EXPECT_EQ(MaxDeviation(cloud, out), 0.0f) << "limit 0";
    ASSERT_EQ(s.SmoothCloudWithNormals(&cloud, &out, 2.5f, 0, 0.1f, 1), 0);
    EXPECT_EQ(MaxDeviation(cloud, out), 0.0f) << "no iterations";
    CObjPtCloud flat;
    MakeGrid(flat, 15, 1.0f);
    ASSERT_EQ(s.SmoothCloudWithNormals(&flat, &out, 2.5f, 10, 0.1f, 1), 0);
    // Points on the outline have neighbours on one side only, but that pull lies in the plane and
    // has no part along the normal. The tolerance leaves room for rounding.
    EXPECT_LT(MaxDeviation(flat, out), 1e-6f) << "an even plane has nothing to smooth";
    // This overwrites the source cloud, so it has to come after the runs that need its real
    // normals.
    for (CQNLPt& p : cloud.m_Points)
        p.nx = p.ny = p.nz = 0.0f;
    ASSERT_EQ(s.SmoothCloudWithNormals(&cloud, &out, 2.5f, 10, 0.1f, 1), 0);
    EXPECT_EQ(MaxDeviation(cloud, out), 0.0f) << "zero normals give no line to move along";
}

TEST(SmoothCloudWithNormals, EstimatedNormalsSmoothANoisySphereWithoutShrinkingIt)
{
    CObjPtCloud sphere, out;
    MakeSphere(sphere, 4000, 10.0f, 0.05f);
    for (CQNLPt& p : sphere.m_Points)
        p.nx = p.ny = p.nz = 0.0f; // estimated, not taken
    CQNLSmoother s;
    // The last argument 0 asks for estimated normals, where the tests above pass 1 to use the
    // stored ones. If the zeroed normals were used, nothing would move and the spread check would
    // fail. The radius follows the point spacing, so it suits the density of the cloud.
    ASSERT_EQ(s.SmoothCloudWithNormals(&sphere, &out, 3.5f * sphere.GetAvgPointDistance(), 10, 0.1f, 0), 0);
    ASSERT_GT(out.GetNumPoints(), 3900);
    std::vector<float> before, after;
    QnlGatherPositions(sphere.m_Points, before);
    QnlGatherPositions(out.m_Points, after);
    // Plain averaging pulls the points of a curved surface inwards, so a steady mean radius shows
    // that the smoothing makes up for it.
    EXPECT_NEAR(MeanRadius(after), MeanRadius(before), 0.01f);
    // The noise shrinks: the spread of the radii falls.
    auto spread = [](const std::vector<float>& xyz) {
        // The start values lie outside the radii expected here, so the first point replaces both.
        // The list must not be empty.
        float lo = 1e9f, hi = 0.0f;
        for (size_t i = 0; i < xyz.size(); i += 3) {
            const float r = std::sqrt(xyz[i] * xyz[i] + xyz[i + 1] * xyz[i + 1] + xyz[i + 2] * xyz[i + 2]);
            lo = std::min(lo, r), hi = std::max(hi, r);
        }
        return hi - lo;
    };
    EXPECT_LT(spread(after), 0.6f * spread(before));
    EXPECT_TRUE(out.m_bHasNormals);
}

TEST(SmoothGeneralCloud, AlongNormalsWithALimitMovesOnlyAlongTheSourceNormals)
{
    CObjPtCloud cloud, out;
    MakeGridWithOutlier(cloud, 1.0f);
    // Tilted normals: the moves follow them, not the plane's.
    for (CQNLPt& p : cloud.m_Points)
        p.nx = 0.6f, p.ny = 0.0f, p.nz = 0.8f;
    CQNLSmoother s;
    ASSERT_EQ(s.SmoothGeneralCloud(&cloud, &out, 2.5f, 10, 0.05f, -1.0f, 1, 1, 0), 0);
    int moved = 0;
    for (size_t i = 0; i < out.m_Points.size(); ++i) {
        const CQNLPt &o = cloud.m_Points[i], &p = out.m_Points[i];
        const float d[3] = {p.x - o.x, p.y - o.y, p.z - o.z};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_LE(len, 0.05f + 1e-6f);
        EXPECT_NEAR(d[1], 0.0f, 1e-6f);
        // The normal is (0.6, 0, 0.8), so a move along it keeps 0.8 * dx equal to 0.6 * dz. A full
        // step of 0.05 is (0.03, 0, 0.04), giving 0.024 - 0.024 = 0.
        EXPECT_NEAR(d[0] * 0.8f - d[2] * 0.6f, 0.0f, 1e-5f) << "off the normal line at " << i;
        moved += len > 1e-4f ? 1 : 0;
    }
    // Without this count a result that never moved would pass all the checks above. More than one
    // means that points beside the outlier moved too.
    EXPECT_GT(moved, 1);
}

TEST(SmoothGeneralCloud, TheMedianIgnoresAStrayPointTheMeanFollows)
{
    CObjPtCloud cloud, mean, median;
    MakeGridWithOutlier(cloud, 1.0f);
    CQNLSmoother s;
    ASSERT_EQ(s.SmoothGeneralCloud(&cloud, &mean, 1.5f, 1, -1.0f, -1.0f, 0, 0, 0), 0);
    // Only the last argument differs from the call before: 0 takes the mean, 1 the median.
    ASSERT_EQ(s.SmoothGeneralCloud(&cloud, &median, 1.5f, 1, -1.0f, -1.0f, 0, 0, 1), 0);
    // Within 1.5 the stray point (1 above the grid) sees its four edge neighbours, and the
    // left one sees it among its eight.
    const int stray = 10 * 21 + 10, left = 10 * 21 + 9;
    // The point counts itself: eight heights of 0 and one of 1 give a mean of 1/9, while the
    // middle value of the nine is 0.
    EXPECT_NEAR(mean.m_Points[left].z, 1.0f / 9.0f, 1e-6f);
    EXPECT_EQ(median.m_Points[left].z, 0.0f);
    EXPECT_EQ(median.m_Points[stray].z, 0.0f) << "the stray point itself goes back to the plane";
    // A negative limit clamps nothing: the mean moved the stray point by 0.8.
    EXPECT_NEAR(mean.m_Points[stray].z, 0.2f, 1e-6f);
}

TEST(SmoothGeneralMesh, RadiusNeighboursReadTheSourcePositionsInEveryIteration)
{
    CObjTriMesh sheet, once, twice;
    MakeSheet(sheet, 12, 12);
    for (size_t i = 0; i < sheet.m_Points.size(); ++i)
        sheet.m_Points[i].z = 0.2f * Noise(static_cast<int>(i), 2);
    sheet.CalcNormals();
    CQNLSmoother s;
    ASSERT_EQ(s.SmoothGeneralMesh(&sheet, &once, 1.5f, 1, -1.0f, -1.0f, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(s.SmoothGeneralMesh(&sheet, &twice, 1.5f, 2, -1.0f, -1.0f, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(once.GetNumPoints(), sheet.GetNumPoints());
    for (size_t i = 0; i < once.m_Points.size(); ++i) {
        // Each pass averages the same source positions, so a second pass repeats the first and the
        // heights match exactly.
        EXPECT_EQ(once.m_Points[i].z, twice.m_Points[i].z) << i;
        EXPECT_EQ(once.m_Points[i].state, static_cast<int>(i));
    }
    // Edge neighbours read the moving positions: two iterations smooth further.
    ASSERT_EQ(s.SmoothGeneralMesh(&sheet, &once, 1.5f, 1, -1.0f, -1.0f, 0, 0, 0, 1, 0), 0);
    // The last argument but one, now 1, selects edge neighbours; the other settings are those of
    // the radius runs.
    ASSERT_EQ(s.SmoothGeneralMesh(&sheet, &twice, 1.5f, 2, -1.0f, -1.0f, 0, 0, 0, 1, 0), 0);
    float differ = 0.0f;
    for (size_t i = 0; i < once.m_Points.size(); ++i)
        differ = std::max(differ, std::fabs(once.m_Points[i].z - twice.m_Points[i].z));
    EXPECT_GT(differ, 1e-3f);
}

TEST(SmoothGeneralMesh, TheLimitHoldsEveryVertexAndNoIterationsCopyTheSource)
{
    // A sheet with one vertex lifted high: smoothing pulls it down far more than the limit.
    CObjTriMesh sheet, limited;
    MakeSheet(sheet, 8, 8);
    // A sheet of 8 x 8 squares has 9 vertices per row, so index 4 * 9 + 4 is its centre.
    sheet.m_Points[4 * 9 + 4].z = 6.0f;
    sheet.CalcNormals();
    CQNLSmoother s;
    ASSERT_EQ(s.SmoothGeneralMesh(&sheet, &limited, 1.0f, 3, 0.25f, -1.0f, 0, 1, 0, 1, 0), 0);
    for (size_t i = 0; i < limited.m_Points.size(); ++i) {
        const CQNLPt &o = sheet.m_Points[i], &p = limited.m_Points[i];
        EXPECT_LE(std::sqrt((p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y) + (p.z - o.z) * (p.z - o.z)),
                  0.25f + 1e-5f);
    }
    // 6.0 less the limit of 0.25. The tolerance is wider here because the pull need not be exactly
    // vertical.
    EXPECT_NEAR(limited.m_Points[4 * 9 + 4].z, 5.75f, 1e-2f);
    // Iterations 0: a copy of the source with its normals computed.
    CObjTriMesh copy;
    ASSERT_EQ(s.SmoothGeneralMesh(&sheet, &copy, 1.0f, 0, 0.25f, -1.0f, 1, 1, 0, 1, 1), 0);
    for (size_t i = 0; i < copy.m_Points.size(); ++i)
        EXPECT_EQ(copy.m_Points[i].z, sheet.m_Points[i].z);
    EXPECT_GT(copy.m_Triangles[0].nz, 0.99f);
}

TEST(CloudSmoothers, TheResultDoesNotDependOnTheThreadCount)
{
    CObjPtCloud sphere;
    MakeSphere(sphere, 6000, 10.0f, 0.05f);
    CQNLSmoother s;
    const float r = 3.5f * sphere.GetAvgPointDistance();
    CObjPtCloud one, many, gOne, gMany;
    // The team size holds beyond this test, so it is saved here and put back after the last run.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    s.SmoothCloudWithNormals(&sphere, &one, r, 5, 0.1f, 1);
    s.SmoothGeneralCloud(&sphere, &gOne, r, 5, 0.05f, -1.0f, 1, 1, 1);
    omp_set_num_threads(8);
    s.SmoothCloudWithNormals(&sphere, &many, r, 5, 0.1f, 1);
    s.SmoothGeneralCloud(&sphere, &gMany, r, 5, 0.05f, -1.0f, 1, 1, 1);
    omp_set_num_threads(threads);
    // The difference must be exactly 0: a float sum whose order depended on the threads could
    // already differ in the last bits.
    EXPECT_EQ(MaxDeviation(one, many), 0.0f);
    EXPECT_EQ(MaxDeviation(gOne, gMany), 0.0f);
    // Rules out that the runs agree merely because nothing was smoothed.
    EXPECT_GT(MaxDeviation(sphere, one), 0.0f);
}
