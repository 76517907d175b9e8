#pragma once
// Radius queries over the points of a curvature cloud: cubic cells of one size filed in the
// shared hash cell table (64 x 64 x 64 buckets), cells only where points lie. The grid refers
// to the points and must not outlive the list it was built from.
//
// The positions are also copied, cell by cell, into one packed array when the grid is built:
// a query then reads each cell's positions in sequence instead of through point records
// scattered over the heap (the records' loads were most of a query's time). The grid answers
// for the positions the points had when it was built; handing out a cell for changes
// (GetCell) drops the copy, and queries then read the points themselves. Beside each packed
// position the grid keeps the point's place in the list, so that a query can also hand back
// where its points stand (the smoothing of curvature values reads them from arrays by place).
// The grid is built on all threads; the cells, their order and the points' order in every
// cell are those of filing the points one by one in list order.

#include <cmath>
#include <vector>

#include "core/services/QnlThreads.h"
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
        const int n = static_cast<int>(points.size());
        // Each point's cell indices, on all threads.
        std::vector<int> index(3 * points.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(points.size()))
        for (int i = 0; i < n; ++i) {
            const P* p = points[i];
            index[3 * i] = CellIndex(p->x, 0);
            index[3 * i + 1] = CellIndex(p->y, 1);
            index[3 * i + 2] = CellIndex(p->z, 2);
        }
        // The cells in the order the list meets them, each point's cell and its place there
        // (counted in the cell's free field for now). Points that follow each other in the
        // list mostly share a cell: the last one found is tried first.
        std::vector<Filed> filed(points.size());
        Cell* last = nullptr;
        for (int i = 0; i < n; ++i) {
            const int* c = &index[3 * i];
            if (!last || last->ix != c[0] || last->iy != c[1] || last->iz != c[2]) {
                last = m_Table.GetCell(c[0], c[1], c[2]);
                if (last->first < 0)
                    last->first = 0;
            }
            filed[i] = {last, static_cast<size_t>(last->first++)};
        }
        PackPositions(points, filed);
    }
    virtual ~CPointCloudHashGrid() = default;
    CPointCloudHashGrid(const CPointCloudHashGrid&) = delete;
    CPointCloudHashGrid& operator=(const CPointCloudHashGrid&) = delete;

    // The cell with these indices, created when missing.
    Cell* GetCell(int ix, int iy, int iz)
    {
        m_Packed.clear();
        m_PackedIndex.clear();
        return m_Table.GetCell(ix, iy, iz);
    }

    // Appends every point whose squared distance from (x, y, z) is below radius squared, cell
    // by cell (x outermost) and in insertion order within a cell; the result is not cleared.
    // With positions, their x, y, z are appended there too, in the same order; with indices,
    // their places in the list the grid was built from (only while HasListIndices). Cells are
    // clamped to the grid, so a centre outside the box scans the border cells. Creates
    // nothing: safe from several threads.
    void FindNeighbours(float x, float y, float z, std::vector<P*>& result, float radius,
                        std::vector<float>* positions = nullptr, std::vector<int>* indices = nullptr) const
    {
        const float q[3] = {x, y, z};
        const float r2 = radius * radius;
        int lo[3], hi[3];
        CObjPointCloudGrid::RadiusCells(m_Box, m_Size, m_Count, q, radius, lo, hi);
        const bool packed = !m_Packed.empty();
        auto keep = [&](P* p, float px, float py, float pz) {
            result.push_back(p);
            if (positions) {
                positions->push_back(px);
                positions->push_back(py);
                positions->push_back(pz);
            }
        };
        m_Table.ForCells(lo, hi, [&](const Cell& cell) {
            P* const* p = cell.points.data();
            const size_t n = cell.points.size();
            if (!packed) {
                for (size_t k = 0; k < n; ++k) {
                    const float dx = p[k]->x - x, dy = p[k]->y - y, dz = p[k]->z - z;
                    if (r2 > dx * dx + dy * dy + dz * dz)
                        keep(p[k], p[k]->x, p[k]->y, p[k]->z);
                }
                return;
            }
            // The cell's run: its x values, then its y values, then its z values. The distance
            // tests of up to 64 points at a time run in vector lanes, each lane the same float
            // operations as the single test; the kept points then follow in order.
            const float* cx = m_Packed.data() + 3 * static_cast<size_t>(cell.first);
            const float* cy = cx + n;
            const float* cz = cy + n;
            for (size_t b = 0; b < n; b += 64) {
                const size_t m = n - b < 64 ? n - b : 64;
                unsigned char within[64];
#pragma omp simd
                for (size_t k = 0; k < m; ++k) {
                    const float dx = cx[b + k] - x, dy = cy[b + k] - y, dz = cz[b + k] - z;
                    within[k] = r2 > dx * dx + dy * dy + dz * dz ? 1 : 0;
                }
                for (size_t k = 0; k < m; ++k)
                    if (within[k]) {
                        keep(p[b + k], cx[b + k], cy[b + k], cz[b + k]);
                        if (indices)
                            indices->push_back(m_PackedIndex[static_cast<size_t>(cell.first) + b + k]);
                    }
            }
        });
    }

    // Whether queries can give the list places of the points found (no cell was handed out
    // for changes).
    bool HasListIndices() const { return !m_Packed.empty() || m_nPoints == 0; }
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
    // A point's cell and its place in the cell's list.
    struct Filed {
        Cell* cell;
        size_t place;
    };

    // Sizes every cell's point list, gives every cell its run in m_Packed (cells in bucket
    // order; in a run the x values, then the y values, then the z values) and files the points,
    // their positions and their places in the list, each point at its place in its cell (list
    // order), on all threads.
    void PackPositions(const std::vector<P*>& points, const std::vector<Filed>& filed)
    {
        size_t next = 0;
        std::vector<Cell*> cells;
        cells.reserve(static_cast<size_t>(m_Table.GetCellCount()));
        for (int b = 0; b < CHashCellTable<P>::kBuckets; ++b)
            if (const auto* bucket = m_Table.BucketCells(b))
                for (const auto& cell : *bucket) {
                    const int count = cell->first;
                    cell->first = static_cast<int>(next);
                    next += static_cast<size_t>(count);
                    cells.push_back(cell.get());
                }
        const int nCells = static_cast<int>(cells.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(cells.size(), 1024))
        for (int c = 0; c < nCells; ++c) {
            const int end = c + 1 < nCells ? cells[c + 1]->first : static_cast<int>(next);
            cells[c]->points.resize(static_cast<size_t>(end - cells[c]->first));
        }
        m_Packed.resize(3 * next);
        m_PackedIndex.resize(next);
        const int n = static_cast<int>(points.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(points.size()))
        for (int i = 0; i < n; ++i) {
            Cell* cell = filed[i].cell;
            const size_t size = cell->points.size(), place = filed[i].place;
            cell->points[place] = points[i];
            float* c = m_Packed.data() + 3 * static_cast<size_t>(cell->first) + place;
            c[0] = points[i]->x;
            c[size] = points[i]->y;
            c[2 * size] = points[i]->z;
            m_PackedIndex[static_cast<size_t>(cell->first) + place] = i;
        }
    }

    int CellIndex(float value, int axis) const
    {
        return CObjPointCloudGrid::ClampedCell(value, m_Box[2 * axis], m_fCellSize, m_Count[axis]);
    }

    CHashCellTable<P> m_Table;
    // The positions, cell after cell (empty once a cell was handed out for changes).
    std::vector<float> m_Packed;
    // The place in the point list of each packed position.
    std::vector<int> m_PackedIndex;
    int m_Count[3] = {1, 1, 1};
    int m_nPoints;
    float m_Box[6];
    float m_fCellSize;
    float m_Size[3];
};
