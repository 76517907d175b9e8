#include "objects/CObjPointCloudHashGrid.h"

#include <array>
#include <cmath>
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
    // The cells of the box in ix, iy, iz order, leaving out those that lie wholly outside the
    // sphere (their points would all be refused): the squared distance from q to each cell's
    // slab per axis, the slabs widened a little and the outer cells open to the outside, so a
    // cell that may hold a point within the radius is always visited.
    const double r2 = static_cast<double>(radius) * radius;
    // Small ranges (the usual query) stay on the stack.
    double local[3][8];
    std::vector<double> wide[3];
    double* slab[3];
    for (int a = 0; a < 3; ++a) {
        const int n = hi[a] - lo[a] + 1;
        if (n <= 8) {
            slab[a] = local[a];
        } else {
            wide[a].resize(static_cast<size_t>(n));
            slab[a] = wide[a].data();
        }
    }
    for (int a = 0; a < 3; ++a) {
        const double size = m_CellSize[a], margin = 0.01 * size;
        for (int i = lo[a]; i <= hi[a]; ++i) {
            const double from = i == 0 ? -HUGE_VAL : m_Box[2 * a] + i * size - margin;
            const double to = i == m_Count[a] - 1 ? HUGE_VAL : m_Box[2 * a] + (i + 1) * size + margin;
            const double d = q[a] < from ? from - q[a] : q[a] > to ? q[a] - to : 0.0;
            slab[a][i - lo[a]] = d * d;
        }
    }
    const float radius2 = radius * radius;
    for (int ix = lo[0]; ix <= hi[0]; ++ix) {
        const double dx = slab[0][ix - lo[0]];
        if (dx > r2)
            continue;
        for (int iy = lo[1]; iy <= hi[1]; ++iy) {
            const double dxy = dx + slab[1][iy - lo[1]];
            if (dxy > r2)
                continue;
            for (int iz = lo[2]; iz <= hi[2]; ++iz)
                if (dxy + slab[2][iz - lo[2]] <= r2)
                    if (const Cell* cell = m_Table.FindCell(ix, iy, iz))
                        CObjPointCloudGrid::AppendWithin(cell->points, q, radius2, out);
        }
    }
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

void CObjPointCloudHashGrid::AppendCellCentroids(const CObjPointCloud* cloud, float cellSize,
                                                 std::vector<CQNLPoint*>& out)
{
    const int n = cloud->GetNumPoints();
    if (n == 0)
        return;
    // The cells as Fill sizes and files them.
    float box[6], size[3];
    int count[3];
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    CObjPointCloudGrid::SizeCells(box, cellSize, n / 10, 1LL << 62, count, size);
    // Threads pay off only for large clouds (the bucket loops run over the whole table).
    const bool parallel = n > 20000;
    std::vector<std::array<int, 3>> cellOf(static_cast<size_t>(n));
    std::vector<int> bucketOf(static_cast<size_t>(n));
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i) {
        const CQNLPoint* p = cloud->m_Points[i];
        cellOf[i] = {CObjPointCloudGrid::ClampedCell(p->x, box[0], size[0], count[0]),
                     CObjPointCloudGrid::ClampedCell(p->y, box[2], size[1], count[1]),
                     CObjPointCloudGrid::ClampedCell(p->z, box[4], size[2], count[2])};
        bucketOf[i] = CHashCellTable<CQNLPoint>::BucketOf(cellOf[i][0], cellOf[i][1], cellOf[i][2]);
    }
    // The points bucket by bucket, in cloud order within each bucket (a stable counting sort).
    std::vector<int> bucketStart(kBuckets + 1, 0);
    for (int b : bucketOf)
        ++bucketStart[b + 1];
    for (int b = 0; b < kBuckets; ++b)
        bucketStart[b + 1] += bucketStart[b];
    std::vector<int> order(static_cast<size_t>(n));
    {
        std::vector<int> next(bucketStart.begin(), bucketStart.end() - 1);
        for (int i = 0; i < n; ++i)
            order[next[bucketOf[i]]++] = i;
    }
    // Within a bucket the grid creates its cells in the order of their first point: each point's
    // cell gets its number in that order. One thread works through a whole bucket.
    std::vector<int> ordinal(static_cast<size_t>(n));
    std::vector<int> cellStart(kBuckets + 1, 0);
#pragma omp parallel if (parallel)
    {
        std::vector<std::array<int, 3>> cells;
#pragma omp for schedule(dynamic, 1024)
        for (int b = 0; b < kBuckets; ++b) {
            cells.clear();
            for (int k = bucketStart[b]; k < bucketStart[b + 1]; ++k) {
                const int i = order[k];
                size_t c = 0;
                while (c < cells.size() && cells[c] != cellOf[i])
                    ++c;
                if (c == cells.size())
                    cells.push_back(cellOf[i]);
                ordinal[i] = static_cast<int>(c);
            }
            cellStart[b + 1] = static_cast<int>(cells.size());
        }
    }
    for (int b = 0; b < kBuckets; ++b)
        cellStart[b + 1] += cellStart[b];
    // Each cell's mean, its points summed in cloud order as the grid's iteration sums them.
    const int cellCount = cellStart[kBuckets];
    std::vector<double> sums(3 * static_cast<size_t>(cellCount), 0.0);
    std::vector<int> members(static_cast<size_t>(cellCount), 0);
#pragma omp parallel for schedule(dynamic, 1024) if (parallel)
    for (int b = 0; b < kBuckets; ++b)
        for (int k = bucketStart[b]; k < bucketStart[b + 1]; ++k) {
            const int i = order[k];
            const size_t c = static_cast<size_t>(cellStart[b] + ordinal[i]);
            const CQNLPoint* p = cloud->m_Points[i];
            sums[3 * c] += p->x;
            sums[3 * c + 1] += p->y;
            sums[3 * c + 2] += p->z;
            ++members[c];
        }
    const size_t first = out.size();
    out.resize(first + static_cast<size_t>(cellCount));
#pragma omp parallel for schedule(static) if (parallel)
    for (int c = 0; c < cellCount; ++c) {
        const double m = static_cast<double>(members[c]);
        const double* sum = &sums[3 * static_cast<size_t>(c)];
        out[first + c] = new CQNLPoint(static_cast<float>(sum[0] / m), static_cast<float>(sum[1] / m),
                                       static_cast<float>(sum[2] / m));
    }
}
