#include "objects/CObjPointCloudHashGrid.h"

#include <cstdlib>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudGrid.h"

CObjPointCloudHashGrid::CObjPointCloudHashGrid(CObjPointCloud* cloud, float cellSize)
    : m_pCloud(cloud), m_fRequestedSize(cellSize)
{
}

CObjPointCloudHashGrid::~CObjPointCloudHashGrid() = default;

int CObjPointCloudHashGrid::CellIndex(float value, int axis) const
{
    return CObjPointCloudGrid::ClampedCell(value, m_Box[2 * axis], m_CellSize[axis], m_Count[axis]);
}

void CObjPointCloudHashGrid::Fill()
{
    m_Table.Clear();
    m_pCloud->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
    // Cells exist only where points lie, so the number of cells is not bounded here.
    CObjPointCloudGrid::SizeCells(m_Box, m_fRequestedSize, m_pCloud->GetNumPoints() / 10, 1LL << 62, m_Count,
                                  m_CellSize);
    for (CQNLPoint* p : m_pCloud->m_Points)
        GetCell(CellIndex(p->x, 0), CellIndex(p->y, 1), CellIndex(p->z, 2))->points.push_back(p);
}

void CObjPointCloudHashGrid::GetPointsInRadius(const CQNLPoint* centre, CObjPointCloud* out, float radius) const
{
    GetPointsInRadiusXYZ(centre->x, centre->y, centre->z, out, radius);
}

void CObjPointCloudHashGrid::GetPointsInRadiusXYZ(float x, float y, float z, CObjPointCloud* out, float radius) const
{
    if (m_Table.GetCellCount() == 0)
        return;
    const float q[3] = {x, y, z};
    int lo[3], hi[3];
    CObjPointCloudGrid::RadiusCells(m_Box, m_CellSize, m_Count, q, radius, lo, hi);
    m_Table.ForCells(lo, hi, [&](const Cell& cell) {
        CObjPointCloudGrid::AppendWithin(cell.points, q, radius * radius, out);
    });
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
        const auto* cells = m_Table.BucketCells(m_nIterBucket);
        if (!cells)
            continue;
        for (; m_nIterCell < static_cast<int>(cells->size()); ++m_nIterCell) {
            const Cell& cell = *(*cells)[m_nIterCell];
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
