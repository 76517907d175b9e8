#pragma once
// Hash neighbour grid of an indexed point cloud: cells exist only where points lie, found
// through a fixed table of 2^18 buckets keyed on the low six bits of each cell index; cells
// that share a bucket are told apart by their exact indices.

#include <vector>

#include "objects/CHashCellTable.h"

class CObjPointCloud;
class CQNLPoint;

class CObjPointCloudHashGrid {
public:
    static constexpr int kBuckets = CHashCellTable<CQNLPoint>::kBuckets;
    static constexpr int kIndexMask = CHashCellTable<CQNLPoint>::kIndexMask;

    // One cell: its indices and the points that fall into it (not owned).
    using Cell = CHashCellTable<CQNLPoint>::Cell;

    // Allocates the bucket table; Fill sizes the grid and files the points.
    CObjPointCloudHashGrid(CObjPointCloud* cloud, float cellSize);
    virtual ~CObjPointCloudHashGrid();
    CObjPointCloudHashGrid(const CObjPointCloudHashGrid&) = delete;
    CObjPointCloudHashGrid& operator=(const CObjPointCloudHashGrid&) = delete;

    // Empties the table, sizes the grid from the cloud's cached box (automatic: about ten
    // points per cell, one cell below ten points) and files every point.
    void Fill();
    // The cell with these indices, created empty (and counted) when it does not exist.
    Cell* GetCell(int ix, int iy, int iz) { return m_Table.GetCell(ix, iy, iz); }
    // Append to out every point whose squared distance from the centre is below radius
    // squared. Only existing cells are visited; a query creates no cell.
    void GetPointsInRadiusXYZ(float x, float y, float z, CObjPointCloud* out, float radius) const;
    void GetPointsInRadius(const CQNLPoint* centre, CObjPointCloud* out, float radius) const;
    // Number of cells created.
    int GetCellCount() const { return m_Table.GetCellCount(); }
    // A new point (owned by the caller) at the mean of the points of the first / next non-empty
    // cell, in bucket order and, within a bucket, in creation order; null after the last cell.
    CQNLPoint* GetFirstCellCentroid();
    CQNLPoint* GetNextCellCentroid();
    // The centroids, in that order, that a grid of the cloud with this cell size would give,
    // appended to out without building the grid (the points sorted by bucket, the buckets in
    // parallel): the same points as a fresh grid's iteration, on any number of threads.
    static void AppendCellCentroids(const CObjPointCloud* cloud, float cellSize, std::vector<CQNLPoint*>& out);

private:
    int CellIndex(float value, int axis) const;
    // Centroid of the cell at the iteration position or the next non-empty one after it.
    CQNLPoint* CentroidFromPosition();

    CObjPointCloud* m_pCloud;
    CHashCellTable<CQNLPoint> m_Table;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    float m_CellSize[3] = {1, 1, 1};
    float m_fRequestedSize;
    int m_Count[3] = {1, 1, 1};
    int m_nIterBucket = 0;
    int m_nIterCell = 0;
};
