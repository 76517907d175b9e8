// The neighbour cloud: its lists against brute force, normal estimation with orientation,
// the signed normal variation, and the outward test it ends with.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLNbCloud.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjTriMesh.h"
#include "tests/geometry/cloudfunc/NormalTestClouds.h"
#include "tests/support/RangeImage.h"
#include "tests/support/TestSupport.h"

using namespace normal_test;

TEST(NbCloud, ListsHoldEveryPointWithinTheRadius)
{
    // Seven points (too few for a reserve estimate) and a 20 x 20 sheet with a jitter.
    std::vector<CQNLPt> small = {Pt(0, 0, 0), Pt(0.3f, 0, 0), Pt(0.6f, 0, 0), Pt(0, 0.9f, 0),
                                 Pt(5, 5, 5), Pt(5, 5, 5.5f), Pt(0.3f, 0.3f, 0.3f)};
    std::vector<CQNLPt> sheet;
    for (int i = 0; i < 400; ++i)
        sheet.push_back(Pt(0.5f * (i % 20), 0.5f * (i / 20), 0.01f * ((i * 7) % 5)));
    for (const auto* points : {&small, &sheet}) {
        CObjPtCloud cloud;
        MakeCloud(cloud, *points);
        const float radius = 0.75f;
        CQNLNbCloud nb(&cloud, radius, -1.0f);
        ASSERT_NE(cloud.GetGrid(), nullptr);
        EXPECT_NEAR(cloud.GetGrid()->GetCubeSize(), 3.0f * cloud.m_fAvgPointDistance, 1e-6f);
        const int n = cloud.GetNumPoints();
        ASSERT_EQ(nb.GetNumPoints(), n);
        EXPECT_EQ(nb.m_Offsets[0], 0);
        EXPECT_EQ(nb.m_Offsets[n], static_cast<int64_t>(nb.m_Neighbours.size()));
        for (int i = 0; i < n; ++i) {
            std::vector<const CQNLPt*> listed(nb.m_Neighbours.begin() + nb.GetBegin(i),
                                              nb.m_Neighbours.begin() + nb.GetEnd(i));
            std::vector<const CQNLPt*> expected;
            const CQNLPt& p = cloud.m_Points[i];
            for (const CQNLPt& q : cloud.m_Points) {
                const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
                if (dx * dx + dy * dy + dz * dz <= radius * radius)
                    expected.push_back(&q);
            }
            std::sort(listed.begin(), listed.end());
            ASSERT_EQ(listed, expected) << i; // the point itself included
        }
    }
}

TEST(NbCloud, EstimatedNormalsOnASphereFaceOutward)
{
    CObjPtCloud cloud;
    MakeSphere(cloud, 3000, 10.0f);
    for (CQNLPt& p : cloud.m_Points)
        p.nx = p.ny = p.nz = 0.0f;
    CQNLNbCloud nb(&cloud, 3.0f * cloud.GetAvgPointDistance(), 3.0f);
    nb.EstimateNormals(0.5f);
    for (const CQNLPt& p : cloud.m_Points) {
        ASSERT_EQ(p.state, 0);
        const float outward = (p.x * p.nx + p.y * p.ny + p.z * p.nz) / 10.0f;
        ASSERT_GT(outward, 0.98f) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(NbCloud, SmallNeighbourhoodsGetNoNormal)
{
    // A flat sheet: with factor 1 the border points (fewer neighbours than the average) get
    // state -1 and keep their normal (up to the final outward test, which turns all normals
    // alike); the inner points get one consistent normal along z.
    std::vector<CQNLPt> sheet;
    for (int i = 0; i < 900; ++i)
        sheet.push_back(Pt(static_cast<float>(i % 30), static_cast<float>(i / 30), 0, 1, 0, 0));
    CObjPtCloud cloud;
    MakeCloud(cloud, sheet);
    CQNLNbCloud nb(&cloud, 2.5f, 3.0f);
    nb.EstimateNormals(1.0f);
    int inner = 0;
    float side = 0.0f;
    for (int i = 0; i < 900; ++i) {
        const CQNLPt& p = cloud.m_Points[i];
        const bool border = i % 30 < 2 || i % 30 > 27 || i / 30 < 2 || i / 30 > 27;
        if (border) {
            EXPECT_EQ(p.state, -1) << i;
            EXPECT_EQ(std::fabs(p.nx), 1.0f) << i;
            continue;
        }
        ASSERT_EQ(p.state, 0) << i;
        ASSERT_NEAR(std::fabs(p.nz), 1.0f, 1e-5f) << i;
        if (inner++ == 0)
            side = p.nz;
        ASSERT_EQ(p.nz, side) << i;
    }
    EXPECT_EQ(inner, 26 * 26);
}

TEST(NbCloud, SignedNormalVariation)
{
    // A flat patch with equal normals: every value is 0.
    {
        std::vector<CQNLPt> sheet;
        for (int i = 0; i < 100; ++i)
            sheet.push_back(Pt(static_cast<float>(i % 10), static_cast<float>(i / 10), 0));
        CObjPtCloud cloud;
        MakeCloud(cloud, sheet);
        CQNLNbCloud nb(&cloud, 1.5f, 3.0f);
        std::vector<float> values = {5.0f};
        nb.SignedNormalVariation(values);
        ASSERT_EQ(values.size(), 100u);
        for (float v : values)
            EXPECT_EQ(v, 0.0f);
    }
    // On a sphere the neighbours lie below the tangent plane: negative values with outward
    // normals, positive ones with inward normals; one thread or many give the same values.
    for (float sign : {1.0f, -1.0f}) {
        std::vector<std::vector<float>> runs;
        const int threadsBefore = omp_get_max_threads();
        for (int threads : {1, threadsBefore}) {
            omp_set_num_threads(threads);
            CObjPtCloud cloud;
            MakeSphere(cloud, 2000, 5.0f, sign);
            CQNLNbCloud nb(&cloud, 3.0f * cloud.GetAvgPointDistance(), 3.0f);
            runs.emplace_back();
            nb.SignedNormalVariation(runs.back());
        }
        omp_set_num_threads(threadsBefore);
        for (float v : runs[0])
            ASSERT_LT(v * sign, 0.0f);
        EXPECT_EQ(runs[0], runs[1]);
    }
    // Points whose neighbours all lie closer than 0.1 x radius get state -2 and 0, and hide
    // from the points after them: point B (state -2 from an earlier call) sees A1 and A2 only
    // when it comes before them.
    for (bool bFirst : {false, true}) {
        const CQNLPt a1 = Pt(0, 0, 0), a2 = Pt(0.05f, 0, 0), b = Pt(0.5f, 0, 0, 0, 1, 0, -2);
        std::vector<CQNLPt> points = bFirst ? std::vector<CQNLPt>{b, a1, a2} : std::vector<CQNLPt>{a1, a2, b};
        CObjPtCloud cloud;
        MakeCloud(cloud, points);
        CQNLNbCloud nb(&cloud, 1.0f, 3.0f);
        std::vector<float> values;
        nb.SignedNormalVariation(values);
        for (const CQNLPt& p : cloud.m_Points)
            EXPECT_EQ(p.state, -2);
        const int ib = bFirst ? 0 : 2;
        for (int i = 0; i < 3; ++i)
            if (i != ib) {
                EXPECT_EQ(values[i], 0.0f);
            }
        EXPECT_EQ(values[ib] != 0.0f, bFirst);
    }
}

TEST(NbCloud, OutwardTestOfCloudNormals)
{
    CObjPtCloud inward;
    MakeSphere(inward, 1500, 4.0f, -1.0f);
    CQNLPtCloudFunc func;
    EXPECT_FALSE(func.CheckCloudOrientation(&inward));
    for (const CQNLPt& p : inward.m_Points)
        ASSERT_GT(p.x * p.nx + p.y * p.ny + p.z * p.nz, 0.0f);
    const std::vector<CQNLPt> before = inward.m_Points;
    EXPECT_TRUE(func.CheckCloudOrientation(&inward));
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(inward.m_Points[i].nz, before[i].nz);
    CObjPtCloud empty;
    EXPECT_TRUE(func.CheckCloudOrientation(&empty));
}

// On real scans, as the fissure analysis calls it (6 x the average point distance, factor 0.25)
// and as the normal benchmark does (2.8 x, factor 0.5): the points left without a normal are
// exactly those whose neighbourhood, counted by brute force, holds fewer points than the factor
// times the average neighbourhood, and every other point has a unit normal.
TEST(NbCloud, OnRealScansOnlySmallNeighbourhoodsGoWithoutNormal)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scans not found";
    struct CCase {
        const char* file;
        float radiusFactor, factor;
    };
    const CCase cases[] = {{"lower_full_16k.ply", 6.0f, 0.25f},
                           {"upper_gap_16k.ply", 6.0f, 0.25f},
                           {"upper_ios_100k.stl", 2.8f, 0.5f}};
    for (const CCase& c : cases) {
        CObjTriMesh scan;
        ASSERT_TRUE(ReadDentalScan(c.file, scan)) << c.file;
        CObjPtCloud cloud;
        cloud.m_Points = scan.m_Points;
        for (CQNLPt& p : cloud.m_Points) {
            p.nx = p.ny = p.nz = 0.0f;
            p.state = 5;
        }
        cloud.CalcBoundingBox();
        const float radius = c.radiusFactor * cloud.GetAvgPointDistance();
        CQNLNbCloud nb(&cloud, radius, -1.0f);
        nb.EstimateNormals(c.factor);

        // Brute force over the points sorted along x: the count within the radius of each.
        const int n = cloud.GetNumPoints();
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        const std::vector<CQNLPt>& pts = cloud.m_Points;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return pts[a].x < pts[b].x; });
        std::vector<int64_t> count(static_cast<size_t>(n), 0);
        const float r2 = radius * radius;
        for (int a = 0; a < n; ++a) {
            const CQNLPt& p = pts[order[a]];
            for (int b = a; b < n && pts[order[b]].x - p.x <= radius; ++b) {
                const CQNLPt& q = pts[order[b]];
                const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
                if (dx * dx + dy * dy + dz * dz <= r2) {
                    ++count[order[a]];
                    if (b != a)
                        ++count[order[b]];
                }
            }
        }
        const int64_t total = std::accumulate(count.begin(), count.end(), int64_t{0});
        ASSERT_EQ(static_cast<int64_t>(nb.m_Neighbours.size()), total) << c.file;
        const int64_t minimum = static_cast<int64_t>(static_cast<float>(total) / n * c.factor);
        int without = 0;
        for (int i = 0; i < n; ++i) {
            const CQNLPt& p = pts[i];
            ASSERT_EQ(nb.GetEnd(i) - nb.GetBegin(i), count[i]) << c.file << " point " << i;
            ASSERT_EQ(p.state == -1, count[i] < minimum) << c.file << " point " << i << ": " << count[i]
                                                          << " neighbours, minimum " << minimum;
            if (p.state == -1) {
                ++without;
                continue;
            }
            ASSERT_EQ(p.state, 0) << c.file << " point " << i;
            ASSERT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1.0f, 1e-4f) << c.file << " point " << i;
        }
        std::printf("%s: %d of %d points without a normal (%.1f %%), minimum %lld of %.1f on average\n", c.file,
                    without, n, 100.0 * without / n, static_cast<long long>(minimum), static_cast<double>(total) / n);
    }
}
