#pragma once
// Regular neighbour grid of an indexed point cloud: nx x ny x nz cells over the cloud's cached
// bounding box, each listing the points that fall into it, cell (ix, iy, iz) at index
// (ny ix + iy) nz + iz. Automatic sizing aims at about ten points per cell.

#include <cmath>
#include <memory>
#include <vector>

class CObjPointCloud;
class CQNLPoint;

class CObjPointCloudGrid {
public:
    // One cell: the points that fall into it (not owned).
    class CQNLPointArray {
    public:
        virtual ~CQNLPointArray() = default;
        std::vector<CQNLPoint*> m_Points;
    };

    // A grid over the cloud with the cell size (0 = automatic); Fill sizes and fills it.
    CObjPointCloudGrid(CObjPointCloud* cloud, float cellSize);
    virtual ~CObjPointCloudGrid();
    CObjPointCloudGrid(const CObjPointCloudGrid&) = delete;
    CObjPointCloudGrid& operator=(const CObjPointCloudGrid&) = delete;

    // Sizes the grid from the cloud's cached box and sorts the points into the cells (indices
    // clamped to the grid, so points outside the box land in the border cells).
    void Fill();
    // Append to out (by reference) every point whose squared distance from the centre is
    // below radius squared.
    void GetPointsInRadius(const CQNLPoint* centre, CObjPointCloud* out, float radius) const;
    void GetPointsInRadiusXYZ(float x, float y, float z, CObjPointCloud* out, float radius) const;

    int GetNumCells() const { return m_nCells; }
    void GetCellCounts(int& nx, int& ny, int& nz) const;
    void GetCellSizes(float& sx, float& sy, float& sz) const;
    // The cell of (ix, iy, iz); null outside the grid.
    const CQNLPointArray* GetCell(int ix, int iy, int iz) const;

    // Grid sizing shared with the hash grid. A requested size s > 0 gives ceil(extent / s)
    // cells of size s per axis (at least 1); s = 0 scales the extents by their mean and grows
    // a whole multiplier w = 1, 2, ... until the product reaches target cells (no step when
    // target <= 0). Every count is at least 1; a grid above maxCells is coarsened uniformly.
    static void SizeCells(const float* box, float requested, long long target, long long maxCells,
                          int* count, float* size);
    // floor((value - min) / size) clamped to [0, count - 1] (0 for a value that is no number).
    // Inline: the radius queries call it six times each.
    static int ClampedCell(float value, float min, float size, int count)
    {
        const float f = std::floor((value - min) / size);
        if (!(f == f) || f < 0.0f)
            return 0;
        if (f >= static_cast<float>(count - 1))
            return count - 1;
        return static_cast<int>(f);
    }
    // The clamped cell ranges lo..hi per axis of the box around q of half-width radius.
    static void RadiusCells(const float* box, const float* cellSize, const int* count, const float* q, float radius,
                            int* lo, int* hi)
    {
        for (int a = 0; a < 3; ++a) {
            lo[a] = ClampedCell(q[a] - radius, box[2 * a], cellSize[a], count[a]);
            hi[a] = ClampedCell(q[a] + radius, box[2 * a], cellSize[a], count[a]);
        }
    }
    // Appends to out the points of the cell whose squared distance from q is below r2.
    static void AppendWithin(const std::vector<CQNLPoint*>& cell, const float* q, float r2, CObjPointCloud* out);

private:
    // Cell index of a coordinate on one axis, clamped to the grid.
    int CellIndex(float value, int axis) const;

    CObjPointCloud* m_pCloud;
    std::vector<std::unique_ptr<CQNLPointArray>> m_Cells;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    float m_CellSize[3] = {1, 1, 1};
    float m_fRequestedSize;
    int m_Count[3] = {0, 0, 0};
    int m_nCells = 0;
};
