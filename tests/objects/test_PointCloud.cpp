// The indexed point cloud and its regular and hash neighbour grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudGrid.h"
#include "objects/CObjPointCloudHashGrid.h"
#include "platform/CFile.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

// A cloud of nx x ny x nz points on a lattice of the given spacing, box computed.
std::unique_ptr<CObjPointCloud> Lattice(int nx, int ny, int nz, float spacing)
{
    auto cloud = std::make_unique<CObjPointCloud>(1, true);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                cloud->AddPoint(i * spacing, j * spacing, k * spacing);
    cloud->CalcBoundingBox();
    return cloud;
}

std::vector<CQNLPoint*> Sorted(std::vector<CQNLPoint*> points)
{
    std::sort(points.begin(), points.end());
    return points;
}

// Brute-force answer of a radius query (strictly inside).
std::vector<CQNLPoint*> Within(const CObjPointCloud& cloud, float x, float y, float z, float r)
{
    std::vector<CQNLPoint*> out;
    for (CQNLPoint* p : cloud.m_Points)
        if ((p->x - x) * (p->x - x) + (p->y - y) * (p->y - y) + (p->z - z) * (p->z - z) < r * r)
            out.push_back(p);
    return Sorted(out);
}

} // namespace

TEST(PointCloud, InformationAndBoxOfSmallClouds)
{
    CObjPointCloud empty(3, true);
    EXPECT_EQ(empty.GetType(), 17);
    EXPECT_EQ(empty.GetId(), 3);
    EXPECT_EQ(empty.GetDisplayMode(), 3);
    std::string text;
    empty.GetInfo(text);
    EXPECT_EQ(text, "Points: 0\n");
    empty.CalcBoundingBox();
    float b[6];
    empty.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{-0.01f, 0.01f, -0.01f, 0.01f, -0.01f, 0.01f}));

    CObjPointCloud one(1, true);
    one.AddPoint(1, 2, 3);
    one.CalcBoundingBox();
    one.GetInfo(text);
    EXPECT_EQ(text, "Points: 1\nAvgPtDist: -1.000000\n");
}

TEST(PointCloud, AveragePointDistance)
{
    // Brute force below 500 points, 500 samples through the grid above; a lattice of spacing
    // 0.5 gives 0.5 either way, and the value is cached until RemoveAll.
    for (int n : {7, 30}) {
        auto cloud = Lattice(n, n, 1, 0.5f);
        EXPECT_NEAR(cloud->GetAvgPointDistance(), 0.5f, 1e-5f) << n;
        cloud->m_Points[0]->x = 100; // cached
        EXPECT_NEAR(cloud->GetAvgPointDistance(), 0.5f, 1e-5f);
    }
    // Coincident points do not count as neighbours.
    auto twins = Lattice(3, 3, 1, 0.1f);
    twins->AddPoint(0.1f, 0.1f, 0);
    twins->CalcBoundingBox();
    EXPECT_NEAR(twins->GetAvgPointDistance(), 0.1f, 1e-6f);
}

TEST(PointCloud, GridsFindWhatBruteForceFinds)
{
    auto cloud = Lattice(12, 9, 5, 0.3f);
    CObjPointCloudGrid* grid = cloud->GetGrid(0.0f);
    CObjPointCloudHashGrid* hash = cloud->GetHashGrid(0.0f);
    const float queries[][4] = {{1, 1, 0.5f, 0.45f}, {0, 0, 0, 0.3f}, {3.3f, 2.4f, 1.2f, 1.0f},
                                {-5, -5, -5, 1.0f},  {1.5f, 1.2f, 0.6f, 0.6f}, {0.9f, 0.6f, 0.3f, 10}};
    for (const auto& q : queries) {
        CObjPointCloud a(2, false), b(3, false);
        grid->GetPointsInRadiusXYZ(q[0], q[1], q[2], &a, q[3]);
        hash->GetPointsInRadiusXYZ(q[0], q[1], q[2], &b, q[3]);
        const std::vector<CQNLPoint*> expected = Within(*cloud, q[0], q[1], q[2], q[3]);
        EXPECT_EQ(Sorted(a.m_Points), expected) << q[0] << " " << q[3];
        EXPECT_EQ(Sorted(b.m_Points), expected) << q[0] << " " << q[3];
    }
    // A point at exactly the radius is left out.
    CObjPointCloud out(2, false);
    grid->GetPointsInRadius(cloud->m_Points[0], &out, 0.3f);
    EXPECT_EQ(out.GetNumPoints(), 1);
}

TEST(PointCloud, GridSizing)
{
    // Given cell size: ceil(extent / size) cells; the point on the maximum face lands in the
    // last cell of both grids and is found.
    CObjPointCloud cloud(1, true);
    cloud.AddPoint(0, 0, 0);
    cloud.AddPoint(2, 1, 1);
    cloud.AddPoint(2, 0.2f, 1);
    cloud.SetBoundingBox(0, 2, 0, 1, 0, 1);
    CObjPointCloudGrid* grid = cloud.GetGrid(0.5f);
    int n[3];
    grid->GetCellCounts(n[0], n[1], n[2]);
    EXPECT_EQ(std::vector<int>(n, n + 3), (std::vector<int>{4, 2, 2}));
    ASSERT_NE(grid->GetCell(3, 1, 1), nullptr);
    EXPECT_EQ(grid->GetCell(3, 1, 1)->m_Points, std::vector<CQNLPoint*>{cloud.m_Points[1]});
    EXPECT_EQ(grid->GetCell(4, 0, 0), nullptr);
    CObjPointCloud found(2, false);
    grid->GetPointsInRadiusXYZ(2, 1, 1, &found, 0.01f);
    EXPECT_EQ(found.GetNumPoints(), 1);
    // A later request with another size returns the same grid.
    EXPECT_EQ(cloud.GetGrid(2.0f), grid);
    float s[3];
    grid->GetCellSizes(s[0], s[1], s[2]);
    EXPECT_EQ(s[0], 0.5f);

    CObjPointCloudHashGrid* hash = cloud.GetHashGrid(0.5f);
    EXPECT_EQ(hash->GetCellCount(), 3);
    EXPECT_EQ(cloud.GetHashGrid(0.1f), hash);

    // Automatic sizing aims at about ten points per cell; below ten points the hash grid has
    // one cell.
    auto lattice = Lattice(20, 20, 20, 1.0f);
    CObjPointCloudGrid* auto_ = lattice->GetGrid(0);
    EXPECT_GE(auto_->GetNumCells(), 800);
    EXPECT_LE(auto_->GetNumCells(), 1000);
    auto small = Lattice(3, 3, 1, 1.0f);
    EXPECT_EQ(small->GetHashGrid(0)->GetCellCount(), 1);

    // A tiny requested size over a large box does not allocate a cell per micrometre.
    CObjPointCloud wide(1, true);
    wide.AddPoint(0, 0, 0);
    wide.AddPoint(1000, 1000, 1000);
    wide.CalcBoundingBox();
    CObjPointCloudGrid* coarse = wide.GetGrid(0.001f);
    EXPECT_LE(coarse->GetNumCells(), 4096);
    CObjPointCloud both(2, false);
    coarse->GetPointsInRadiusXYZ(1000, 1000, 1000, &both, 1.0f);
    EXPECT_EQ(both.GetNumPoints(), 1);
}

TEST(PointCloud, HashGridCellsAndCentroids)
{
    auto cloud = Lattice(4, 4, 4, 1.0f);
    CObjPointCloudHashGrid* hash = cloud->GetHashGrid(2.0f);
    // Extent 3 with cells of 2: 2 x 2 x 2 occupied cells.
    EXPECT_EQ(hash->GetCellCount(), 8);
    // A radius query over empty space creates no cell.
    CObjPointCloud none(2, false);
    hash->GetPointsInRadiusXYZ(50, 50, 50, &none, 5.0f);
    EXPECT_EQ(none.GetNumPoints(), 0);
    EXPECT_EQ(hash->GetCellCount(), 8);
    // GetCell creates and counts a missing cell; the iteration skips empty cells.
    EXPECT_TRUE(hash->GetCell(7, 7, 7)->points.empty());
    EXPECT_EQ(hash->GetCell(0, 0, 0)->points.size(), 8u);
    EXPECT_EQ(hash->GetCellCount(), 9);

    std::set<std::tuple<float, float, float>> centroids;
    std::unique_ptr<CQNLPoint> c(hash->GetFirstCellCentroid());
    int count = 0;
    while (c) {
        centroids.insert({c->x, c->y, c->z});
        ++count;
        c.reset(hash->GetNextCellCentroid());
    }
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(centroids.count({0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(centroids.count({2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(hash->GetNextCellCentroid(), nullptr);
}

TEST(PointCloud, OwnershipOfPoints)
{
    auto owner = Lattice(2, 2, 1, 1.0f);
    {
        CObjPointCloud refs(2, false);
        for (CQNLPoint* p : owner->m_Points)
            refs.AddPointRef(p);
        refs.RemoveAll();
        EXPECT_EQ(refs.GetNumPoints(), 0);
        refs.AddPointRef(owner->m_Points[0]);
    }
    // The references are gone, the points alive (ASan would report a use after free).
    EXPECT_EQ(owner->m_Points[3]->x + owner->m_Points[3]->y, 2.0f);
    owner->GetGrid(0);
    owner->RemoveAll();
    EXPECT_EQ(owner->GetNumPoints(), 0);
    owner->AddPoint(5, 5, 5);
    owner->CalcBoundingBox();
    CObjPointCloud found(2, false);
    owner->GetGrid(0)->GetPointsInRadiusXYZ(5, 5, 5, &found, 1.0f);
    EXPECT_EQ(found.GetNumPoints(), 1);
}

TEST(PointCloud, RecordAndPicking)
{
    auto cloud = Lattice(2, 1, 2, 1.5f);
    CMemFile file;
    ASSERT_TRUE(cloud->Write(file));
    ASSERT_EQ(file.GetBytes().size(), 4u + 12u * 4);
    CObjPointCloud copy(2, true);
    CMemFile in(file.GetBytes());
    ASSERT_TRUE(copy.Read(in));
    ASSERT_EQ(copy.GetNumPoints(), 4);
    EXPECT_EQ(copy.m_Points[3]->x, 1.5f);
    EXPECT_EQ(copy.m_Points[3]->z, 1.5f);

    std::vector<unsigned char> bytes = file.GetBytes();
    bytes.pop_back();
    CMemFile shortFile(bytes);
    EXPECT_FALSE(copy.Read(shortFile));
    CObjPointCloud refs(3, false);
    CMemFile again(file.GetBytes());
    EXPECT_FALSE(refs.Read(again));
    EXPECT_EQ(copy.GetNumPoints(), 4);

    // The nearest of the points along the ray window wins: both (0,0,0) and (0,0,1.5) lie on the
    // ray from z = 10; (0,0,1.5) is nearer along it.
    int element = 9, second = 9;
    float hit[3];
    const float origin[3] = {0, 0, 10}, down[3] = {0, 0, -1};
    EXPECT_FLOAT_EQ(cloud->PickDistance(origin, down, 0.01f, element, second, hit), 8.5f);
    EXPECT_EQ(element, 1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(hit[2], 1.5f);
    const float aside[3] = {0.7f, 0, 10};
    EXPECT_EQ(cloud->PickDistance(aside, down, 0.01f, element, second, hit), -1.0f);
}
