#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

CQNLPt Pt(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

float Dist2(const CQNLPt& p, const float* q)
{
    const float dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2];
    return dx * dx + dy * dy + dz * dz;
}

// A random cloud with clusters and duplicates, box computed.
void FillRandom(CObjPtCloud& cloud, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    for (int i = 0; i < n; ++i) {
        if (i % 17 == 16)
            cloud.AddPoint(cloud.m_Points[i / 2]); // an exact duplicate
        else
            cloud.AddPoint(Pt(u(rng), u(rng) * 0.5f, u(rng) * 0.1f));
    }
    cloud.CalcBoundingBox();
}

} // namespace

// Nearest and radius queries agree with brute force for several cube sizes and radii,
// including query positions outside the grid's box.
TEST(CloudGrid, QueriesMatchBruteForce)
{
    CObjPtCloud cloud;
    FillRandom(cloud, 3000, 11);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-7.0f, 7.0f);
    for (float cube : {0.05f, 0.3f, 2.0f}) {
        CQNLCloudGrid grid(&cloud, cube);
        for (int k = 0; k < 200; ++k) {
            const float q[3] = {u(rng), u(rng) * 0.5f, u(rng) * 0.3f};
            for (float radius : {0.0f, 0.1f, 0.7f, 3.0f}) {
                // Nearest: the smallest squared distance within the radius.
                float best = std::numeric_limits<float>::infinity();
                for (const CQNLPt& p : cloud.m_Points)
                    best = std::min(best, Dist2(p, q));
                const CQNLPt* found = grid.FindNearestPoint(q[0], q[1], q[2], radius);
                if (best <= radius * radius) {
                    ASSERT_NE(found, nullptr);
                    EXPECT_EQ(Dist2(*found, q), best);
                } else {
                    EXPECT_EQ(found, nullptr);
                }
                // Radius: the same set as brute force.
                std::vector<CQNLPt*> out;
                grid.GetPointsInRadius(q[0], q[1], q[2], out, radius);
                size_t expected = 0;
                for (const CQNLPt& p : cloud.m_Points)
                    expected += Dist2(p, q) <= radius * radius;
                EXPECT_EQ(out.size(), expected);
                for (const CQNLPt* p : out)
                    EXPECT_LE(Dist2(*p, q), radius * radius);
            }
        }
    }
}

TEST(CloudGrid, NearestEdgeCases)
{
    CObjPtCloud cloud;
    for (const CQNLPt& p : {Pt(0, 0, 0), Pt(3, 0, 0), Pt(1, 1, 0), Pt(1, -1, 0), Pt(3, 0, 0)})
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    CQNLCloudGrid grid(&cloud, 0.5f);
    // Max distance 0: only an exact position.
    EXPECT_EQ(grid.FindNearestPoint(0, 0, 0, 0.0f), &cloud.m_Points[0]);
    EXPECT_EQ(grid.FindNearestPoint(0.01f, 0, 0, 0.0f), nullptr);
    // A point exactly at the max distance counts.
    EXPECT_EQ(grid.FindNearestPoint(0, 0, 2, 2.0f), &cloud.m_Points[0]);
    // Equal distances: the first met in search order (shells outwards; in a shell the low-x
    // face comes first, then the y faces).
    EXPECT_EQ(grid.FindNearestPoint(1, 0, 0, 5.0f), &cloud.m_Points[0]);
    // Far outside the box.
    EXPECT_EQ(grid.FindNearestPoint(-10, 0, 0, 10.5f), &cloud.m_Points[0]);
    EXPECT_EQ(grid.FindNearestPoint(-10, 0, 0, 9.5f), nullptr);
    // A duplicate is the nearest other point of its twin, at distance 0.
    EXPECT_EQ(grid.FindNearestOtherPoint(1, 1.0f), &cloud.m_Points[4]);
    EXPECT_EQ(grid.FindNearestOtherPoint(4, 1.0f), &cloud.m_Points[1]);
    EXPECT_EQ(grid.FindNearestOtherPoint(0, 1.0f), nullptr);
    EXPECT_EQ(grid.FindNearestOtherPoint(0, 1.5f), &cloud.m_Points[3]);
    EXPECT_EQ(grid.FindNearestOtherPoint(5, 1.0f), nullptr);
    EXPECT_EQ(grid.FindNearestOtherPoint(-1, 1.0f), nullptr);
    // Unusable distances find nothing and end.
    EXPECT_EQ(grid.FindNearestPoint(0, 0, 0, -1.0f), nullptr);
    EXPECT_EQ(grid.FindNearestPoint(0, 0, 0, std::nanf("")), nullptr);
    EXPECT_EQ(grid.FindNearestPoint(1e30f, 0, 0, 1.0f), nullptr);
    EXPECT_EQ(grid.FindNearestPoint(std::nanf(""), 0, 0, 1.0f), nullptr);
    EXPECT_NE(grid.FindNearestPoint(0, 0, 0, std::numeric_limits<float>::max()), nullptr);
    EXPECT_EQ(grid.FindNearestPoint(1e30f, 0, 0, std::numeric_limits<float>::infinity()), &cloud.m_Points[1]);
}

TEST(CloudGrid, RadiusAppendsAndCubeSizeIsAlwaysPositive)
{
    CObjPtCloud cloud;
    for (const CQNLPt& p : {Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0)})
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    CQNLCloudGrid grid(&cloud, -3.0f);
    EXPECT_FLOAT_EQ(grid.GetCubeSize(), 1.0f);
    std::vector<CQNLPt*> out(2, nullptr);
    EXPECT_EQ(grid.GetPointsInRadius(1, 0, 0, out, 1.0f), 5); // exactly on the radius counts
    EXPECT_EQ(out[2], &cloud.m_Points[0]);

    CObjPtCloud empty;
    empty.CalcBoundingBox();
    CQNLCloudGrid none(&empty, 0.1f);
    EXPECT_EQ(none.GetNumCubes(), 0);
    EXPECT_EQ(none.FindNearestPoint(0, 0, 0, 100.0f), nullptr);
    std::vector<CQNLPt*> reps;
    none.GetCubeRepresentatives(reps);
    EXPECT_TRUE(reps.empty());
}

TEST(CloudGrid, RepresentativeIsThePointNearestTheCubeCentre)
{
    CObjPtCloud cloud;
    // Cube size 1 from the box corner (0, 0, 0): the first cube's centre is (0.5, 0.5, 0.5).
    for (const CQNLPt& p : {Pt(0, 0, 0), Pt(0.6f, 0.4f, 0.5f), Pt(0.9f, 0.9f, 0.9f), Pt(2.5f, 2.5f, 2.5f)})
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    CQNLCloudGrid grid(&cloud, 1.0f);
    std::vector<CQNLPt*> reps;
    grid.GetCubeRepresentatives(reps);
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_EQ(reps[0], &cloud.m_Points[1]);
    EXPECT_EQ(reps[1], &cloud.m_Points[3]);
}

// Only the cubes the ray crosses from its origin onwards are searched; the nearest to the
// origin among the points near the line wins.
TEST(CloudGrid, PointsNearARay)
{
    CObjPtCloud cloud;
    for (const CQNLPt& p : {Pt(0, 0, 0), Pt(5, 0.05f, 0), Pt(3, -0.02f, 0), Pt(8, 0, 0), Pt(3, 4, 0), Pt(9, 9, 9)})
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    CQNLCloudGrid grid(&cloud, 1.0f);
    const float origin[3] = {1.5f, 0.0f, 0.0f}, dir[3] = {1.0f, 0.0f, 0.0f};
    std::vector<CQNLPt*> out;
    EXPECT_EQ(grid.GetPointsNearLine(origin, dir, 0.01f, out), 3);
    for (const CQNLPt* p : out)
        EXPECT_GT(p->x, 1.0f); // (0, 0, 0) is near the line but behind the origin's cube
    EXPECT_EQ(grid.FindNearestPointNearLine(origin, dir, 0.01f), &cloud.m_Points[2]);
    EXPECT_EQ(grid.FindNearestPointNearLine(origin, dir, 0.0001f), &cloud.m_Points[3]);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float below[3] = {3.0f, -5.0f, 0.0f};
    EXPECT_EQ(grid.FindNearestPointNearLine(below, up, 0.01f), &cloud.m_Points[2]);
    // A second query sees clean cube marks.
    EXPECT_EQ(grid.FindNearestPointNearLine(below, up, 0.01f), &cloud.m_Points[2]);
}
