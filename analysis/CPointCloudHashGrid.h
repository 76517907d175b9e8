#pragma once
// Radius queries over the points of a curvature cloud: cubic cells of one size filed in the
// shared hash cell table (64 x 64 x 64 buckets), cells only where points lie. The grid refers
// to the points and must not outlive the list it was built from.

#include <cmath>
#include <vector>

#include "objects/CHashCellTable.h"
#include "objects/CObjPointCloudGrid.h"

template <class P>
class CPointCloudHashGrid {
public:
    using Cell = typename CHashCellTable<P>::Cell;

    // Sizes the grid over the box (min x, max x, min y, max y, min z, max z) with cubic cells of
    // the given size and files every point in list order.
    CPointCloudHashGrid(const std::vector<P*>& points, float cellSize, const float* box)
        : m_nPoints(static_cast<int>(points.size())), m_fCellSize(cellSize)
    {
        for (int i = 0; i < 6; ++i)
            m_Box[i] = box[i];
        for (int a = 0; a < 3; ++a) {
            const int n = static_cast<int>(std::ceil(std::fabs(box[2 * a + 1] - box[2 * a]) / cellSize));
            m_Count[a] = n < 1 ? 1 : n;
            m_Size[a] = cellSize;
        }
        m_nTotalCells = m_Count[0] * m_Count[1] * m_Count[2];
        for (P* p : points)
            GetCell(CellIndex(p->x, 0), CellIndex(p->y, 1), CellIndex(p->z, 2))->points.push_back(p);
    }
    virtual ~CPointCloudHashGrid() = default;
    CPointCloudHashGrid(const CPointCloudHashGrid&) = delete;
    CPointCloudHashGrid& operator=(const CPointCloudHashGrid&) = delete;

    // The cell with these indices, created when missing.
    Cell* GetCell(int ix, int iy, int iz) { return m_Table.GetCell(ix, iy, iz); }

    // Appends every point whose squared distance from (x, y, z) is below radius squared, cell
    // by cell (x outermost) and in insertion order within a cell; the result is not cleared.
    // Cells are clamped to the grid, so a centre outside the box scans the border cells.
    // Creates nothing: safe from several threads.
    void FindNeighbours(float x, float y, float z, std::vector<P*>& result, float radius) const
    {
        const float q[3] = {x, y, z};
        const float r2 = radius * radius;
        int lo[3], hi[3];
        CObjPointCloudGrid::RadiusCells(m_Box, m_Size, m_Count, q, radius, lo, hi);
        m_Table.ForCells(lo, hi, [&](const Cell& cell) {
            for (P* p : cell.points) {
                const float dx = p->x - x, dy = p->y - y, dz = p->z - z;
                if (r2 > dx * dx + dy * dy + dz * dz)
                    result.push_back(p);
            }
        });
    }

    float GetCellSize() const { return m_fCellSize; }
    int GetCellsCreated() const { return m_Table.GetCellCount(); }
    int GetPointCount() const { return m_nPoints; }
    void GetCellCounts(int& nx, int& ny, int& nz) const
    {
        nx = m_Count[0];
        ny = m_Count[1];
        nz = m_Count[2];
    }

private:
    int CellIndex(float value, int axis) const
    {
        return CObjPointCloudGrid::ClampedCell(value, m_Box[2 * axis], m_fCellSize, m_Count[axis]);
    }

    CHashCellTable<P> m_Table;
    int m_nTotalCells = 1;
    int m_Count[3] = {1, 1, 1};
    int m_nPoints;
    float m_Box[6];
    float m_fCellSize;
    float m_Size[3];
};
