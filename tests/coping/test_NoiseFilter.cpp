// The point-cloud noise filter: the cluster split shared with the point-cloud toolbox, small-part
// removal and the constrained Laplacian smoothing.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <random>
#include <string>

#include "coping/CVorlo_NoiseFilter.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The state starts at 5, a value the tests do not expect back, so a state of 0, 1 or -1 found
// later must have been written by the filter.
CQNLPt Point(float x, float y, float z)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.state = 5;
    return p;
}

// Two square patches of points one unit apart, the second 10 units beyond the first; the
// points of both are interleaved, the second patch's first point first.
void MakeTwoGroups(CObjPtCloud& cloud, int firstSide, int secondSide)
{
    // With sides 10 and 6 the first patch covers x from 0 to 9 and the second x from 20 to 25. A
    // split radius between the spacing of 1 and the gap of 11 separates them.
    std::vector<CQNLPt> a, b;
    for (int i = 0; i < firstSide * firstSide; ++i)
        a.push_back(Point(static_cast<float>(i % firstSide), static_cast<float>(i / firstSide), 0));
    for (int i = 0; i < secondSide * secondSide; ++i)
        b.push_back(Point(static_cast<float>(firstSide + 10 + i % secondSide), static_cast<float>(i / secondSide), 0));
    // The order is b0, a0, b1, a1 and so on until the shorter list runs out. Since point 0 lies in
    // the second patch, a split that sorted clusters by position would be told apart from one that
    // follows the first points.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < b.size())
            cloud.AddPoint(b[i]);
        if (i < a.size())
            cloud.AddPoint(a[i]);
    }
    cloud.CalcBoundingBox();
}

} // namespace

TEST(NoiseFilter, SplitGivesOneClusterPerGroupInOrderOfFirstPoints)
{
    CObjPtCloud cloud;
    MakeTwoGroups(cloud, 10, 6);
    const float radius = 3.0f * cloud.GetAvgPointDistance();
    ASSERT_LT(radius, 10.0f) << "the groups stay apart";
    CVorlo_NoiseFilter filter;
    std::vector<CObjPtCloud*> clusters;
    filter.SplitIntoClusters(&cloud, clusters, radius);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0]->GetNumPoints(), 36) << "point 0 belongs to the second patch";
    EXPECT_EQ(clusters[1]->GetNumPoints(), 100);
    for (const CObjPtCloud* c : clusters)
        for (const CQNLPt& p : c->m_Points)
            EXPECT_EQ(p.state, 0);
    EXPECT_GT(clusters[0]->m_Points[0].x, 10.0f);
    // The split writes to its source too: the states given as 5 are 0 afterwards.
    for (const CQNLPt& p : cloud.m_Points)
        ASSERT_EQ(p.state, 0);
    for (CObjPtCloud* c : clusters)
        delete c;
    // The deleted clusters must leave the vector before it is used again, or the next loop could
    // delete them twice.
    clusters.clear();

    // The toolbox runs the very same split.
    CQNLPtCloudFunc func;
    // Neighbours are one unit apart, so at half a unit each of the 136 points becomes a cluster of
    // its own.
    filter.SplitIntoClusters(&cloud, clusters, 0.5f);
    EXPECT_EQ(clusters.size(), cloud.m_Points.size()) << "no two points within half a unit";
    for (CObjPtCloud* c : clusters)
        delete c;
    clusters.clear();
    func.SplitIntoClusters(&cloud, clusters, radius);
    EXPECT_EQ(clusters.size(), 2u);
    for (CObjPtCloud* c : clusters)
        delete c;
}

TEST(NoiseFilter, SmallPartsAreDroppedAndCounted)
{
    CObjPtCloud cloud;
    MakeTwoGroups(cloud, 10, 6);
    CMonitorLogCapture log;
    CVorlo_NoiseFilter filter;
    CObjPtCloud kept;
    // The limit of 50 lies between the two part sizes, so the 36 points go and the 100 stay.
    filter.RemoveSmallParts(&cloud, &kept, 3.0f * cloud.GetAvgPointDistance(), 50);
    EXPECT_EQ(kept.GetNumPoints(), 100);
    for (const CQNLPt& p : kept.m_Points)
        EXPECT_LT(p.x, 10.0f);
    EXPECT_TRUE(log.Has("1 parts >= 50 points\n")) << log.Text();

    CObjPtCloud none;
    filter.RemoveSmallParts(&cloud, &none, 3.0f * cloud.GetAvgPointDistance(), 1000);
    EXPECT_EQ(none.GetNumPoints(), 0) << "all parts too small: an empty result";
}

namespace {

// A 40 x 40 grid in the plane z = 0 with noise along z, and one point far away.
void MakeNoisyPlane(CObjPtCloud& cloud)
{
    // The fixed seed makes the noise repeatable from run to run, so the thresholds in the tests
    // meet the same cloud each time.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    for (int i = 0; i < 1600; ++i)
        cloud.AddPoint(Point(static_cast<float>(i % 40), static_cast<float>(i / 40), noise(random)));
    // The far point must be added last. The tests reach it with back() and treat the first 1600
    // indices as the plane.
    cloud.AddPoint(Point(500, 500, 500));
    cloud.CalcBoundingBox();
}

// Only the plane's 1600 points are averaged. The far point's z of 500 would add about 0.3 to the
// mean, more than the largest noise of 0.2, and hide the effect of the smoothing.
double MeanAbsZ(const CObjPtCloud& cloud)
{
    double sum = 0;
    for (int i = 0; i < 1600; ++i)
        sum += std::fabs(cloud.m_Points[static_cast<size_t>(i)].z);
    return sum / 1600;
}

} // namespace

TEST(NoiseFilter, SmoothingMovesPointsOnlyAlongTheirFittedNormals)
{
    CObjPtCloud scanned;
    MakeNoisyPlane(scanned);
    CVorlo_NoiseFilter filter;
    CObjPtCloud fitted, smoothed;
    // With 0 iterations the plane fit still runs, so the states and normals can be checked while
    // the positions stay as scanned. State 1 marks a point with a fitted plane, -1 one without.
    filter.SmoothCloud(&scanned, &fitted, 2.5f, 0, 1);
    ASSERT_EQ(fitted.GetNumPoints(), scanned.GetNumPoints());
    for (size_t i = 0; i < 1600; ++i) {
        ASSERT_EQ(fitted.m_Points[i].state, 1) << i;
        // A fitted plane does not settle which side its normal points to, hence the absolute
        // value.
        EXPECT_GT(std::fabs(fitted.m_Points[i].nz), 0.9f) << i;
        EXPECT_EQ(fitted.m_Points[i].z, scanned.m_Points[i].z) << "0 iterations move nothing";
    }
    EXPECT_EQ(fitted.m_Points.back().state, -1) << "a lone point admits no plane";

    filter.SmoothCloud(&scanned, &smoothed, 2.5f, 5, 1);
    EXPECT_LT(MeanAbsZ(smoothed), 0.5 * MeanAbsZ(scanned)) << "the noise shrinks towards the plane";
    for (size_t i = 0; i < 1600; ++i) {
        // The foot on the normal line through the scanned position: the sideways offset from the
        // scanned point is perpendicular to the normal.
        const CQNLPt& s = scanned.m_Points[i];
        const CQNLPt& p = smoothed.m_Points[i];
        const float d[3] = {p.x - s.x, p.y - s.y, p.z - s.z};
        // The cross product of the displacement and the normal vanishes when the two are parallel.
        // It is also 0 for a point that did not move, so the check on the mean above is what shows
        // that the smoothing did something.
        const float cross[3] = {d[1] * p.nz - d[2] * p.ny, d[2] * p.nx - d[0] * p.nz, d[0] * p.ny - d[1] * p.nx};
        EXPECT_LT(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(smoothed.m_Points.back().x, 500.0f) << "a point without a fit keeps its scanned place";
}

TEST(NoiseFilter, SmoothingIsTheSameOnOneAndManyThreads)
{
    CObjPtCloud scanned;
    MakeNoisyPlane(scanned);
    CVorlo_NoiseFilter filter;
    CObjPtCloud one, many;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    filter.SmoothCloud(&scanned, &one, 2.5f, 3, 1);
    // At least 4 threads are requested even where the default is lower, so the second run is not
    // simply a repeat of the first.
    omp_set_num_threads(std::max(4, threads));
    filter.SmoothCloud(&scanned, &many, 2.5f, 3, 1);
    // The old thread number is restored before the first ASSERT, because a failing ASSERT leaves
    // the test at once and would pass the changed setting on to the tests after it.
    omp_set_num_threads(threads);
    ASSERT_EQ(one.GetNumPoints(), many.GetNumPoints());
    for (size_t i = 0; i < one.m_Points.size(); ++i) {
        // The comparison is exact on purpose: a sum whose order depended on the threads could
        // differ in the last bits and would fail here.
        ASSERT_EQ(one.m_Points[i].x, many.m_Points[i].x) << i;
        ASSERT_EQ(one.m_Points[i].y, many.m_Points[i].y) << i;
        ASSERT_EQ(one.m_Points[i].z, many.m_Points[i].z) << i;
        ASSERT_EQ(one.m_Points[i].state, many.m_Points[i].state) << i;
    }
}

TEST(NoiseFilter, RealScanLosesExactlyTheFarPointsAdded)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    CObjPtCloud cloud;
    cloud.m_Points = scan.m_Points;
    const size_t original = cloud.m_Points.size();
    // A small far cluster: 3 points 50 mm above the arch; and single points further out.
    for (int i = 0; i < 3; ++i)
        cloud.AddPoint(Point(0.1f * static_cast<float>(i), 0, 50));
    for (float x : {60.0f, -70.0f, 80.0f})
        cloud.AddPoint(Point(x, x, x));
    cloud.CalcBoundingBox();
    CVorlo_NoiseFilter filter;
    CObjPtCloud cleaned;
    // The added cluster has 3 points and the far ones stand alone, so all six fall below the limit
    // of 100. The test also needs the scan itself to hold together at this radius.
    filter.RemoveSmallParts(&cloud, &cleaned, 3.0f * cloud.GetAvgPointDistance(), 100);
    ASSERT_EQ(cleaned.m_Points.size(), original);
    double sumIn = 0, sumOut = 0;
    for (size_t i = 0; i < original; ++i) {
        sumIn += scan.m_Points[i].x + scan.m_Points[i].y + scan.m_Points[i].z;
        sumOut += cleaned.m_Points[i].x + cleaned.m_Points[i].y + cleaned.m_Points[i].z;
    }
    // Sums do not depend much on the order of the points, so the check allows a reordered result.
    // The added 1e-3 keeps the tolerance above zero when the sum is close to 0.
    EXPECT_NEAR(sumOut, sumIn, 1e-3 * std::fabs(sumIn) + 1e-3) << "the scan's own points are all kept";

    // The smoothing holds the added single points where they were (no plane through them).
    CObjPtCloud smoothed;
    filter.SmoothCloud(&cloud, &smoothed, 5.0f * cloud.GetAvgPointDistance(), 3, 1);
    EXPECT_EQ(smoothed.m_Points.back().state, -1);
    EXPECT_FLOAT_EQ(smoothed.m_Points.back().x, 80.0f);
}

TEST(NoiseFilter, DegenerateCloudsNeitherCrashNorHang)
{
    // One point (no average distance) and a cloud of one repeated position (distance 0).
    CObjPtCloud single, repeated;
    single.AddPoint(Point(1, 2, 3));
    for (int i = 0; i < 50; ++i)
        repeated.AddPoint(Point(1, 2, 3));
    for (CObjPtCloud* cloud : {&single, &repeated}) {
        cloud->CalcBoundingBox();
        CVorlo_NoiseFilter filter;
        CObjPtCloud kept, smoothed;
        // With a minimum of 1 no part is too small. All points must come back whether the 50 equal
        // ones form one cluster or 50, even though their radius is 3 * 0 = 0.
        filter.RemoveSmallParts(cloud, &kept, 3.0f * cloud->GetAvgPointDistance(), 1);
        EXPECT_EQ(kept.GetNumPoints(), cloud->GetNumPoints());
        filter.SmoothCloud(cloud, &smoothed, 5.0f * cloud->GetAvgPointDistance(), 3, 1);
        // This has to be an ASSERT, since the next line reads point 0 and an empty result would be
        // read out of range.
        ASSERT_EQ(smoothed.GetNumPoints(), cloud->GetNumPoints());
        EXPECT_FLOAT_EQ(smoothed.m_Points[0].z, 3.0f);
    }
}
