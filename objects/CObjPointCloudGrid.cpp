/*
 * Sorts the points of a cloud into box-shaped cells so that a radius query visits only the cells
 * near its centre. Fill copies the cloud's cached box, lets SizeCells choose counts and sizes, and
 * files each point; queries do nothing before that. Filing and querying clamp cell indices in the
 * same way, which is how points outside the box are still found. The cells refer to the cloud's
 * points, so those must outlive any query.
 */
#include "objects/CObjPointCloudGrid.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPointCloud.h"

namespace {

// A regular grid holds one allocated cell per slot; whatever cell size a caller asks for, it
// holds at most 16 cells per point (at least 4096, at most about 4 million cells). Coarser
// cells keep every query's answer and only make it visit more points.
long long MaxRegularCells(long long points)
{
    // 100 points get the lower limit of 4096, 1000 points get 16000, and from 262144 points on the
    // upper limit of 4194304 applies.
    return std::clamp(16 * points, 4096LL, 1LL << 22);
}

} // namespace

void CObjPointCloudGrid::SizeCells(const float* box, float requested, long long target, long long maxCells,
                                   int* count, float* size)
{
    float extent[3];
    bool usable = true;
    for (int a = 0; a < 3; ++a) {
        extent[a] = std::fabs(box[2 * a + 1] - box[2 * a]);
        if (!std::isfinite(extent[a]))
            usable = false;
    }
    double cells[3] = {1, 1, 1};
    if (!usable) {
        // A box that is no number holds everything in one cell.
        for (int a = 0; a < 3; ++a) {
            // With a count of 1, ClampedCell returns 0 for every value, even one that is no
            // number.
            count[a] = 1;
            size[a] = 1.0f;
        }
        return;
    }
    if (requested > 0.0f) {
        // An extent of 10 with a requested size of 3 gives 4 cells, which together reach 12.
        for (int a = 0; a < 3; ++a)
            cells[a] = std::max(1.0, std::ceil(static_cast<double>(extent[a]) / requested));
    } else {
        const double mean = (static_cast<double>(extent[0]) + extent[1] + extent[2]) / 3.0;
        double x = 0, y = 0, z = 0;
        if (mean > 0.0) {
            // Extents 30, 20, 10 have mean 20 and grow as 1.5w, w, 0.5w. For a target of 100, w =
            // 5 gives 93.75 and w = 6 gives 162, so the grid is 9 x 6 x 3.
            for (long long w = 1; x * y * z < static_cast<double>(target); ++w) {
                x = w * extent[0] / mean;
                y = w * extent[1] / mean;
                z = w * extent[2] / mean;
                // An axis of extent 0 keeps the product at 0, so the loop needs this second way
                // out.
                if (w > 1000000)
                    break;
            }
        }
        cells[0] = std::max(1.0, std::ceil(x));
        cells[1] = std::max(1.0, std::ceil(y));
        cells[2] = std::max(1.0, std::ceil(z));
    }
    const double total = cells[0] * cells[1] * cells[2];
    if (total > static_cast<double>(maxCells)) {
        // The cube root spreads the excess evenly over the axes: 200 x 100 x 50 cells against a
        // limit of 125000 shrink by 2 to 100 x 50 x 25.
        const double shrink = std::cbrt(total / static_cast<double>(maxCells));
        for (double& c : cells)
            c = std::max(1.0, std::floor(c / shrink));
    }
    for (int a = 0; a < 3; ++a) {
        // Cell indices stay far inside int, whatever the requested size.
        count[a] = static_cast<int>(std::min(cells[a], 536870912.0));
        // The requested size holds only if the grid was not coarsened; otherwise the size follows
        // from the count. A flat axis gets size 1, because ClampedCell divides by it.
        if (requested > 0.0f && total <= static_cast<double>(maxCells))
            size[a] = requested;
        else
            size[a] = extent[a] > 0.0f ? extent[a] / static_cast<float>(count[a]) : 1.0f;
    }
}

void CObjPointCloudGrid::AppendWithin(const std::vector<CQNLPoint*>& cell, const float* q, float r2, CObjPointCloud* out)
{
    for (CQNLPoint* p : cell) {
        const float dx = p->x - q[0], dy = p->y - q[1], dz = p->z - q[2];
        // The comparison is strict, so radius 0 finds nothing. A centre that is itself in the
        // cloud is found at distance 0, and callers such as GetAvgPointDistance skip it.
        if (dx * dx + dy * dy + dz * dz < r2)
            out->AddPointRef(p);
    }
}

CObjPointCloudGrid::CObjPointCloudGrid(CObjPointCloud* cloud, float cellSize)
    : m_pCloud(cloud), m_fRequestedSize(cellSize)
{
}

CObjPointCloudGrid::~CObjPointCloudGrid() = default;

int CObjPointCloudGrid::CellIndex(float value, int axis) const
{
    // With min 0, size 2.5 and 4 cells, 7 falls into cell 2 and 12 is clamped to cell 3.
    return ClampedCell(value, m_Box[2 * axis], m_CellSize[axis], m_Count[axis]);
}

void CObjPointCloudGrid::Fill()
{
    m_pCloud->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
    const long long n = m_pCloud->GetNumPoints();
    // A tenth of the points is the target; the minimum of 1 keeps the automatic sizing growing for
    // clouds below ten points.
    SizeCells(m_Box, m_fRequestedSize, std::max(n / 10, 1LL), MaxRegularCells(n), m_Count, m_CellSize);
    m_nCells = m_Count[0] * m_Count[1] * m_Count[2];
    m_Cells.clear();
    m_Cells.resize(static_cast<size_t>(m_nCells));
    // Every slot gets a cell, even an empty one, so the radius query can use GetCell's result
    // without a null test.
    for (auto& cell : m_Cells)
        cell = std::make_unique<CQNLPointArray>();
    for (CQNLPoint* p : m_pCloud->m_Points) {
        const int ix = CellIndex(p->x, 0), iy = CellIndex(p->y, 1), iz = CellIndex(p->z, 2);
        // This must stay the same formula as in GetCell. In a 4 x 3 x 2 grid, cell (1, 2, 1) is at
        // (3 * 1 + 2) * 2 + 1 = 11.
        m_Cells[(static_cast<size_t>(m_Count[1]) * ix + iy) * m_Count[2] + iz]->m_Points.push_back(p);
    }
}

void CObjPointCloudGrid::GetCellCounts(int& nx, int& ny, int& nz) const
{
    nx = m_Count[0];
    ny = m_Count[1];
    nz = m_Count[2];
}

void CObjPointCloudGrid::GetCellSizes(float& sx, float& sy, float& sz) const
{
    sx = m_CellSize[0];
    sy = m_CellSize[1];
    sz = m_CellSize[2];
}

const CObjPointCloudGrid::CQNLPointArray* CObjPointCloudGrid::GetCell(int ix, int iy, int iz) const
{
    if (m_Cells.empty() || ix < 0 || iy < 0 || iz < 0 || ix >= m_Count[0] || iy >= m_Count[1] ||
        iz >= m_Count[2])
        return nullptr;
    return m_Cells[(static_cast<size_t>(m_Count[1]) * ix + iy) * m_Count[2] + iz].get();
}

void CObjPointCloudGrid::GetPointsInRadius(const CQNLPoint* centre, CObjPointCloud* out, float radius) const
{
    // Only the coordinates are used, so the centre need not belong to the cloud.
    GetPointsInRadiusXYZ(centre->x, centre->y, centre->z, out, radius);
}

void CObjPointCloudGrid::GetPointsInRadiusXYZ(float x, float y, float z, CObjPointCloud* out, float radius) const
{
    if (m_Cells.empty())
        return;
    const float q[3] = {x, y, z};
    int lo[3], hi[3];
    // The clamped ranges stay inside the grid even for a centre far outside it; the distance test
    // then sorts out the points of the border cells.
    RadiusCells(m_Box, m_CellSize, m_Count, q, radius, lo, hi);
    // Results are appended in cell order, not by distance, and out is not cleared first.
    for (int ix = lo[0]; ix <= hi[0]; ++ix)
        for (int iy = lo[1]; iy <= hi[1]; ++iy)
            for (int iz = lo[2]; iz <= hi[2]; ++iz)
                AppendWithin(GetCell(ix, iy, iz)->m_Points, q, radius * radius, out);
}
