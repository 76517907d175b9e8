#pragma once
// Sparse search grid of the meshing library: cubic cells of one size over a cloud's box, kept
// in a fixed table of 262144 (64^3) buckets so that a lookup never rehashes. Cell (i, j, k)
// lives in bucket ((|i| & 63) * 64 + (|j| & 63)) * 64 + (|k| & 63); cells sharing a bucket are
// told apart by their indices. Used for cell-wise thinning and nearest-point queries. It never
// owns the points.

#include <memory>
#include <vector>

class CTesk_Point;
class CTesk_PointCloud;

class CTesk_PointCloudHashGrid {
public:
    static constexpr int kBuckets = 64 * 64 * 64;

    struct Cell {
        std::vector<CTesk_Point*> points;
        int i, j, k;
    };

    // Allocates the bucket table; no cells yet.
    CTesk_PointCloudHashGrid(CTesk_PointCloud* cloud, float cellSize);
    virtual ~CTesk_PointCloudHashGrid();
    CTesk_PointCloudHashGrid(const CTesk_PointCloudHashGrid&) = delete;
    CTesk_PointCloudHashGrid& operator=(const CTesk_PointCloudHashGrid&) = delete;

    // Dimensions from the cloud's box (ceil(extent / cell), at least 1), then every point into
    // cell (floor((x - x min) / c), ...), each index clamped to 0 .. n - 1.
    void Build();
    // The cell, created empty (and counted) when missing.
    Cell* GetCell(int i, int j, int k);
    // Number of cells created so far (empty ones included).
    int GetNumCells() const { return m_nCells; }

    // Walk over the cells, buckets in ascending order and cells in insertion order: each cell's
    // point nearest to its centroid (first on ties), null for an empty cell; after the last cell
    // Next... returns null and reports the end through AtEnd.
    CTesk_Point* FirstRepresentative();
    CTesk_Point* NextRepresentative();
    // The same walk returning a new point at each cell's centroid (the caller owns it; null for
    // an empty cell).
    CTesk_Point* FirstCentroid();
    CTesk_Point* NextCentroid();
    // Whether the last First/Next call found no further cell.
    bool AtEnd() const { return m_nBucket >= kBuckets; }

    // The nearest point strictly within radius of (x, y, z), first visited on ties; null when
    // none. Visits the clamped cell range through GetCell, so it can create empty cells.
    CTesk_Point* FindNearest(float x, float y, float z, float radius);
    // The same around point's position, skipping points whose state is 1.
    CTesk_Point* FindNearestUnmarked(const CTesk_Point& point, float radius);

private:
    Cell* NextCell();
    int Clamp(int axis, float v) const;
    CTesk_Point* Nearest(float x, float y, float z, float radius, bool skipMarked);
    static bool Centroid(const Cell& cell, float* c);

    std::unique_ptr<std::unique_ptr<std::vector<Cell*>>[]> m_Buckets;
    CTesk_PointCloud* m_pCloud;
    int m_n[3] = {1, 1, 1};
    float m_fCellSize;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};
    int m_nBucket = 0;    // iteration: bucket
    int m_nPosition = 0;  // iteration: next cell within the bucket
    int m_nCells = 0;
};
