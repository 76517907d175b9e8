// The cloud grid's filtered nearest searches, cylinder, slab and line queries, list grids and
// picking a surface point, against brute force where the answer is a set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

// Random points with random unit normals, box computed.
void FillRandom(CObjPtCloud& cloud, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        p.x = u(rng), p.y = u(rng), p.z = u(rng) * 0.5f;
        float nx = u(rng), ny = u(rng), nz = u(rng);
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        p.nx = nx / len, p.ny = ny / len, p.nz = nz / len;
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
}

std::vector<CQNLPt*> Sorted(std::vector<CQNLPt*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

float Dot(const CQNLPt& p, const float* n)
{
    return p.nx * n[0] + p.ny * n[1] + p.nz * n[2];
}

float Dist2(const CQNLPt& p, const float* q)
{
    return (p.x - q[0]) * (p.x - q[0]) + (p.y - q[1]) * (p.y - q[1]) + (p.z - q[2]) * (p.z - q[2]);
}

} // namespace

TEST(CloudGridQueries, FilteredNearestSearches)
{
    CObjPtCloud cloud;
    FillRandom(cloud, 2000, 3);
    for (int i = 0; i < 2000; i += 3)
        cloud.m_Points[i].state = 1;
    const CQNLCloudGrid grid(&cloud, 0.4f);
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    const float n[3] = {0, 0.6f, 0.8f};
    for (int k = 0; k < 100; ++k) {
        const float q[3] = {u(rng), u(rng), u(rng) * 0.5f};
        const float maxDist = 0.2f + 0.01f * k;
        // With the normal filter: the nearest among the accepted normals.
        const CQNLPt* expected = nullptr;
        for (const CQNLPt& p : cloud.m_Points)
            if (Dot(p, n) >= 0.3f && Dist2(p, q) <= maxDist * maxDist && (!expected || Dist2(p, q) < Dist2(*expected, q)))
                expected = &p;
        EXPECT_EQ(grid.FindNearestPointWithNormal(q[0], q[1], q[2], n[0], n[1], n[2], maxDist, 0.3f), expected);

        // Among the marked points, from a point of the cloud, not the point itself.
        const int index = k * 17;
        const CQNLPt& self = cloud.m_Points[index];
        const float s[3] = {self.x, self.y, self.z};
        const CQNLPt* marked = nullptr;
        for (const CQNLPt& p : cloud.m_Points)
            if (&p != &self && p.state == 1 && Dist2(p, s) <= maxDist * maxDist &&
                (!marked || Dist2(p, s) < Dist2(*marked, s)))
                marked = &p;
        EXPECT_EQ(grid.FindNearestOtherMarkedPoint(index, maxDist), marked);
    }
    EXPECT_EQ(grid.FindNearestOtherMarkedPoint(-1, 1.0f), nullptr);
    EXPECT_EQ(grid.FindNearestOtherMarkedPoint(2000, 1.0f), nullptr);

    // Max distance 0 finds only a point at exactly the position; equal distances go to the
    // point stored first.
    const CQNLPt& p = cloud.m_Points[10];
    EXPECT_EQ(grid.FindNearestPoint(p.x, p.y, p.z, 0.0f), &p);
    EXPECT_EQ(grid.FindNearestPoint(p.x + 1e-3f, p.y, p.z, 0.0f), nullptr);
    CObjPtCloud twins;
    for (float x : {1.0f, -1.0f}) {
        CQNLPt t;
        t.x = x;
        twins.AddPoint(t);
    }
    twins.CalcBoundingBox();
    const CQNLCloudGrid wide(&twins, 10.0f);
    EXPECT_EQ(wide.FindNearestPoint(0, 0, 0, 5.0f), &twins.m_Points[0]);
}

TEST(CloudGridQueries, RadiusWithNormalAndCylinders)
{
    CObjPtCloud cloud;
    FillRandom(cloud, 3000, 5);
    const CQNLCloudGrid grid(&cloud, 0.3f);
    CQNLMathCore math;
    const float n[3] = {0.8f, 0, 0.6f};
    const float c[3] = {0.5f, -0.5f, 0.1f};
    std::vector<CQNLPt*> out{nullptr};
    const int total = grid.GetPointsInRadiusWithNormal(c[0], c[1], c[2], n[0], n[1], n[2], out, 1.2f, 0.1f);
    EXPECT_EQ(total, static_cast<int>(out.size())); // old entries counted
    out.erase(out.begin());
    std::vector<CQNLPt*> expected;
    for (CQNLPt& p : cloud.m_Points)
        if (Dist2(p, c) <= 1.44f && Dot(p, n) >= 0.1f)
            expected.push_back(&p);
    EXPECT_EQ(Sorted(out), Sorted(expected));

    // Cylinder around c along n, radius 0.5, half length 1.5.
    const float A[3] = {c[0] - 1.5f * n[0], c[1] - 1.5f * n[1], c[2] - 1.5f * n[2]};
    const float B[3] = {c[0] + 1.5f * n[0], c[1] + 1.5f * n[1], c[2] + 1.5f * n[2]};
    expected.clear();
    std::vector<int> expectedIndices;
    for (size_t i = 0; i < cloud.m_Points.size(); ++i) {
        CQNLPt& p = cloud.m_Points[i];
        if (math.IsInsideCylinder(&p.x, A, B, 0.5f) && Dot(p, n) >= -0.2f) {
            expected.push_back(&p);
            expectedIndices.push_back(static_cast<int>(i));
        }
    }
    ASSERT_GT(expected.size(), 10u);
    out.clear();
    EXPECT_EQ(grid.GetPointsInCylinder(c, n, out, 0.5f, 1.5f, -0.2f), static_cast<int>(expected.size()));
    EXPECT_EQ(Sorted(out), Sorted(expected));
    CQNLPt query;
    query.x = c[0], query.y = c[1], query.z = c[2];
    query.nx = n[0], query.ny = n[1], query.nz = n[2];
    std::vector<int> indices;
    out.clear();
    grid.GetPointsInCylinderIndexed(query, indices, out, 0.5f, 1.5f, -0.2f);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, expectedIndices);

    // A list grid over every other point answers the list cylinder queries with list indices.
    std::vector<CQNLPt*> list;
    for (size_t i = 0; i < cloud.m_Points.size(); i += 2)
        list.push_back(&cloud.m_Points[i]);
    const CQNLCloudGrid listGrid(list, 0.0f);
    EXPECT_EQ(listGrid.GetCubeSize(), 1.0f);
    std::vector<int> listIndices;
    listGrid.GetListPointsInCylinder(query, listIndices, 0.5f, 1.5f, -0.2f);
    std::sort(listIndices.begin(), listIndices.end());
    std::vector<int> expectedList;
    for (int i : expectedIndices)
        if (i % 2 == 0)
            expectedList.push_back(i / 2);
    EXPECT_EQ(listIndices, expectedList);
    listIndices.clear();
    out.clear();
    EXPECT_EQ(listGrid.GetListPointsInCylinderIndexed(query, listIndices, out, 0.5f, 1.5f, -0.2f),
              static_cast<int>(expectedList.size()));
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_EQ(out[k], list[listIndices[k]]);

    std::vector<CQNLPt*> none;
    const CQNLCloudGrid empty(none, 1.0f);
    EXPECT_EQ(empty.GetNumCubes(), 0);
    const size_t before = listIndices.size();
    EXPECT_EQ(empty.GetListPointsInCylinder(query, listIndices, 5.0f, 5.0f, -1.0f), static_cast<int>(before));
    EXPECT_EQ(empty.FindNearestPoint(0, 0, 0, 100.0f), nullptr);
}

// The filed radius query gives the live one's points in the live one's order (its callers'
// tie rules read that order), for a cloud grid and a list grid, at radii below and above the
// cube size, at the box's corner and outside it, and in a cluster of a few hundred points a
// cube (more than the query takes at once); old entries stay.
TEST(CloudGridQueries, FiledRadiusQueryIsTheLiveOne)
{
    CObjPtCloud cloud;
    FillRandom(cloud, 4000, 9);
    std::mt19937 spread(5);
    std::uniform_real_distribution<float> near(-0.15f, 0.15f);
    for (int i = 0; i < 700; ++i) {
        CQNLPt p;
        p.x = 0.6f + near(spread), p.y = 0.6f + near(spread), p.z = 0.1f + near(spread);
        p.nz = 1.0f;
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
    std::vector<CQNLPt*> list;
    for (size_t i = 0; i < cloud.m_Points.size(); i += 2)
        list.push_back(&cloud.m_Points[i]);
    const CQNLCloudGrid cloudGrid(&cloud, 0.25f), listGrid(list, 0.4f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-3.5f, 3.5f);
    for (const CQNLCloudGrid* grid : {&cloudGrid, &listGrid})
        for (int q = 0; q < 200; ++q) {
            float c[3] = {q == 0 ? -3.0f : u(rng), q == 0 ? -3.0f : u(rng), q == 0 ? -1.5f : 0.5f * u(rng)};
            if (q % 10 == 1)
                for (int k = 0; k < 3; ++k)
                    c[k] = (k == 2 ? 0.1f : 0.6f) + 0.1f * u(rng) / 3.5f;
            const float radius = q % 3 == 0 ? 0.1f : (q % 3 == 1 ? 0.45f : 1.3f);
            std::vector<CQNLPt*> live{nullptr}, filed{nullptr};
            const int n = grid->GetPointsInRadius(c[0], c[1], c[2], live, radius);
            EXPECT_EQ(grid->GetFiledPointsInRadius(c[0], c[1], c[2], filed, radius), n);
            ASSERT_EQ(filed, live) << "query " << q;
        }
    std::vector<CQNLPt*> all;
    EXPECT_EQ(cloudGrid.GetFiledPointsInRadius(0, 0, 0, all, 100.0f), 4700);
}

TEST(CloudGridQueries, SlabMarksItsPoints)
{
    CObjPtCloud cloud;
    FillRandom(cloud, 1500, 9);
    CQNLCloudGrid grid(&cloud, 0.5f);
    const float p[3] = {0, 0, 0.1f}, n[3] = {0, 0, 1};
    std::vector<CQNLPt*> out(3, nullptr);
    grid.GetPointsInSlab(p, n, 0.2f, out);
    ASSERT_FALSE(out.empty());
    for (const CQNLPt* q : out) {
        EXPECT_LT(std::fabs(0.1f - q->z), 0.2f);
        EXPECT_EQ(q->state, (0.1f - q->z) > 0 ? 1 : -1);
    }
    size_t inside = 0;
    for (const CQNLPt& q : cloud.m_Points)
        inside += std::fabs(0.1f - q.z) < 0.2f;
    EXPECT_EQ(out.size(), inside);
    std::vector<CQNLPt*> again;
    grid.GetPointsInSlab(p, n, 0.3f, again);
    for (const CQNLPt* q : again)
        EXPECT_EQ(std::count(out.begin(), out.end(), q), 0);
}

TEST(CloudGridQueries, LinesAndPicking)
{
    // A flat sheet z = 0 of points every 0.1 on [0, 2] x [0, 2].
    CObjPtCloud sheet;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            CQNLPt p;
            p.x = 0.1f * i, p.y = 0.1f * j;
            sheet.AddPoint(p);
        }
    sheet.CalcBoundingBox();
    sheet.UpdateGrid(0.25f);
    CQNLCloudGrid& grid = *sheet.GetGrid();
    const float origin[3] = {0.52f, 0.71f, 5}, down[3] = {0, 0, -1};
    float toOrigin = 0, toLine = 0;
    const CQNLPt* closest = grid.FindPointClosestToLine(origin, down, 0.01f, toOrigin, toLine);
    ASSERT_NE(closest, nullptr);
    EXPECT_NEAR(closest->x, 0.5f, 1e-6f);
    EXPECT_NEAR(closest->y, 0.7f, 1e-6f);
    EXPECT_NEAR(toLine, 0.0005f, 1e-6f);
    EXPECT_NEAR(toOrigin, 25.0005f, 1e-3f);
    EXPECT_EQ(grid.FindPointClosestToLine(origin, down, 1e-5f, toOrigin, toLine), nullptr);

    // Picking along a slanted view ray: every candidate gets the sheet's normal; the hit is on
    // the sheet where the line crosses it.
    const float from[3] = {1.0f, 1.0f, 2.0f};
    float dir[3] = {0.1f, 0.05f, -1.0f};
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (float& v : dir)
        v /= len;
    float hit[3] = {0, 0, 0};
    const CQNLPt* picked = grid.PickSurfacePointOnLine(from, dir, dir, 0.0225f, 0.25f, 0.5f, hit);
    ASSERT_NE(picked, nullptr);
    EXPECT_NEAR(std::fabs(picked->nz), 1.0f, 1e-5f);
    EXPECT_NEAR(hit[2], 0.0f, 1e-5f);
    EXPECT_NEAR(hit[0], 1.2f, 1e-4f);
    EXPECT_NEAR(hit[1], 1.1f, 1e-4f);
    // A view direction lying in the sheet sees no surface.
    const float along[3] = {1, 0, 0};
    EXPECT_EQ(grid.PickSurfacePointOnLine(from, along, dir, 0.0225f, 0.25f, 0.5f, hit), nullptr);
}
