#include "objects/CObjPointCloudHashGrid.h"

#include <cstdlib>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudGrid.h"

CObjPointCloudHashGrid::CObjPointCloudHashGrid(CObjPointCloud* cloud, float cellSize)
    : m_pCloud(cloud), m_Table(kBuckets), m_fRequestedSize(cellSize)
{
}

CObjPointCloudHashGrid::~CObjPointCloudHashGrid() = default;

int CObjPointCloudHashGrid::BucketOf(int ix, int iy, int iz)
{
    return ((std::abs(ix) & kIndexMask) * 64 + (std::abs(iy) & kIndexMask)) * 64 + (std::abs(iz) & kIndexMask);
}

int CObjPointCloudHashGrid::CellIndex(float value, int axis) const
{
    return CObjPointCloudGrid::ClampedCell(value, m_Box[2 * axis], m_CellSize[axis], m_Count[axis]);
}

void CObjPointCloudHashGrid::Fill()
{
    for (auto& bucket : m_Table)
        bucket.reset();
    m_nCells = 0;
    m_pCloud->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
    // Cells exist only where points lie, so the number of cells is not bounded here.
    CObjPointCloudGrid::SizeCells(m_Box, m_fRequestedSize, m_pCloud->GetNumPoints() / 10, 1LL << 62, m_Count,
                                  m_CellSize);
    for (CQNLPoint* p : m_pCloud->m_Points)
        GetCell(CellIndex(p->x, 0), CellIndex(p->y, 1), CellIndex(p->z, 2))->points.push_back(p);
}

CObjPointCloudHashGrid::Cell* CObjPointCloudHashGrid::GetCell(int ix, int iy, int iz)
{
    std::unique_ptr<Bucket>& bucket = m_Table[BucketOf(ix, iy, iz)];
    if (!bucket)
        bucket = std::make_unique<Bucket>();
    for (auto& cell : bucket->cells)
        if (cell->ix == ix && cell->iy == iy && cell->iz == iz)
            return cell.get();
    bucket->cells.push_back(std::make_unique<Cell>(Cell{ix, iy, iz, {}}));
    ++m_nCells;
    return bucket->cells.back().get();
}

const CObjPointCloudHashGrid::Cell* CObjPointCloudHashGrid::FindCell(int ix, int iy, int iz) const
{
    const std::unique_ptr<Bucket>& bucket = m_Table[BucketOf(ix, iy, iz)];
    if (!bucket)
        return nullptr;
    for (const auto& cell : bucket->cells)
        if (cell->ix == ix && cell->iy == iy && cell->iz == iz)
            return cell.get();
    return nullptr;
}

void CObjPointCloudHashGrid::GetPointsInRadius(const CQNLPoint* centre, CObjPointCloud* out, float radius) const
{
    GetPointsInRadiusXYZ(centre->x, centre->y, centre->z, out, radius);
}

void CObjPointCloudHashGrid::GetPointsInRadiusXYZ(float x, float y, float z, CObjPointCloud* out, float radius) const
{
    if (m_nCells == 0)
        return;
    const float q[3] = {x, y, z};
    int lo[3], hi[3];
    CObjPointCloudGrid::RadiusCells(m_Box, m_CellSize, m_Count, q, radius, lo, hi);
    for (int ix = lo[0]; ix <= hi[0]; ++ix)
        for (int iy = lo[1]; iy <= hi[1]; ++iy)
            for (int iz = lo[2]; iz <= hi[2]; ++iz)
                if (const Cell* cell = FindCell(ix, iy, iz))
                    CObjPointCloudGrid::AppendWithin(cell->points, q, radius * radius, out);
}

CQNLPoint* CObjPointCloudHashGrid::GetFirstCellCentroid()
{
    m_nIterBucket = 0;
    m_nIterCell = 0;
    return CentroidFromPosition();
}

CQNLPoint* CObjPointCloudHashGrid::GetNextCellCentroid()
{
    if (m_nIterBucket >= kBuckets)
        return nullptr;
    ++m_nIterCell;
    return CentroidFromPosition();
}

CQNLPoint* CObjPointCloudHashGrid::CentroidFromPosition()
{
    for (; m_nIterBucket < kBuckets; ++m_nIterBucket, m_nIterCell = 0) {
        const std::unique_ptr<Bucket>& bucket = m_Table[m_nIterBucket];
        if (!bucket)
            continue;
        for (; m_nIterCell < static_cast<int>(bucket->cells.size()); ++m_nIterCell) {
            const Cell& cell = *bucket->cells[m_nIterCell];
            if (cell.points.empty())
                continue;
            double sum[3] = {0, 0, 0};
            for (const CQNLPoint* p : cell.points) {
                sum[0] += p->x;
                sum[1] += p->y;
                sum[2] += p->z;
            }
            const double n = static_cast<double>(cell.points.size());
            return new CQNLPoint(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                                 static_cast<float>(sum[2] / n));
        }
    }
    return nullptr;
}
