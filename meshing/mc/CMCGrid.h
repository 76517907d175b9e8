#pragma once
// A sparse grid of sampled nodes for marching-cubes surfaces: a node gets a record only when a
// caller touches it; records live in one array in order of creation (the index is the stable
// handle) and are found through a fixed 64 x 64 x 64 hash table with chains through indices.
// Each record also owns the surface vertices on the x, y and z edges that start at its node,
// so that the cubes around an edge share its vertex. Besides the chains the grid keeps a direct
// index of its records by node (blocks of 4 x 4 x 4 nodes under a dense block directory), so
// that a lookup stays one or two array reads however long the chains of a grid of millions of
// records grow; a grid whose block directory would be too large goes without and walks the
// chains.
//
// Conventions:
// - Node (i, j, k) lies at m_vOrigin + (i, j, k) x m_fCellSize; valid indices are 0 .. count-1.
// - Cube (i, j, k) has its corner 0 at node (i, j, k); corners 0 (0,0,0), 1 (1,0,0), 2 (1,1,0),
//   3 (0,1,0), 4 (0,0,1), 5 (1,0,1), 6 (1,1,1), 7 (0,1,1); edges 0 = 0-1, 1 = 1-2, 2 = 2-3,
//   3 = 3-0, 4 = 4-5, 5 = 5-6, 6 = 6-7, 7 = 7-4, 8 = 0-4, 9 = 1-5, 10 = 2-6, 11 = 3-7.
// - Users read and write the public fields and records directly, but create records only
//   through AddCell / AddCellIndex and change neither a record's key nor the node counts while
//   records exist (the index would no longer match). Any AddCell that creates a record may move
//   the whole array: keep indices, not pointers, across it.
// - No locking: one thread at a time per grid.

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"

// One sampled node and the three cube edges that start at it in +x, +y and +z.
struct CMCGridCell {
    int32_t i = 0, j = 0, k = 0;
    int32_t next = -1;                     // next record of the same hash bucket, -1 at the end
    float value = 0.0f;                    // the sampled scalar (a signed distance)
    int32_t edgeVertex[3] = {-1, -1, -1};  // vertex on the x, y, z edge starting here, -1 none
    float weight = -1.0f;                  // for the callers' own use
    int32_t mark = 0;                      // for the callers' own use (visit mark of the cube)
};

class CMCGrid : public CQNLBase {
public:
    // Empty grid: cell size 1, origin 0, node counts 0.
    CMCGrid();
    // Origin = minimum corner; per axis max(1, ceil((max - min) / cell)) + 1 nodes.
    CMCGrid(const float* minCorner, const float* maxCorner, float cellSize);
    // The node counts as given (0 included: then every lookup gives null).
    CMCGrid(const float* origin, int nx, int ny, int nz, float cellSize);
    ~CMCGrid() override = default;

    // Position of node (i, j, k); no bounds check.
    void CellToPoint(int i, int j, int k, float* point) const;
    // floor((p - origin) / cell) per axis, always written; 0 when inside the grid, else -1.
    int PointToCell(const float* point, int& i, int& j, int& k) const;
    // The grid edge nearest to the position: the lower node of the edge and its axis (0 x,
    // 1 y, 2 z).
    void PointToNearestEdge(const float* point, int& i, int& j, int& k, int& axis) const;
    // The record of node (i, j, k) (null outside the grid or without a record) and its index.
    CMCGridCell* FindCell(int i, int j, int k);
    int FindCellIndex(int i, int j, int k) const;
    // The record by index (null for an index outside 0 .. count - 1).
    CMCGridCell* GetCell(int index);
    int GetNumCells() const { return static_cast<int>(m_Cells.size()); }
    // The record of node (i, j, k), created (value 0, no edge vertices, weight -1, mark 0) when
    // absent; null outside the grid. AddCellIndex returns its index, -1 outside.
    CMCGridCell* AddCell(int i, int j, int k);
    int AddCellIndex(int i, int j, int k);
    // The vertex shared on edge e (0 .. 11) of cube (i, j, k): the one stored by the owning
    // node's record, else the candidate, then stored. Edge numbers outside 0 .. 11 and owners
    // without a record give the candidate and store nothing.
    int EdgeVertex(int i, int j, int k, int edge, int candidate);
    // The node owning edge e (0 .. 11) of a cube, as an offset from the cube's node, and the
    // slot of its edgeVertex (0 x, 1 y, 2 z).
    static void EdgeOwner(int edge, int& di, int& dj, int& dk, int& slot);
    // Empties the grid (capacity kept) and gives it a new origin, cell size and node counts.
    void Reset(const float* minCorner, const float* maxCorner, float cellSize);

    float m_fCellSize = 1.0f;
    float m_vOrigin[3] = {0, 0, 0};
    int32_t m_nDim[3] = {0, 0, 0};
    std::vector<CMCGridCell> m_Cells;
    std::vector<int32_t> m_HashHeads;
    uint32_t m_nHashSize = 262144;
    int32_t m_nHashDim = 64;

private:
    // Largest block directory the index may use (entries of 4 bytes).
    static constexpr size_t kMaxBlocks = size_t{1} << 24;

    // Sets up the index for the current node counts (nothing when the directory would be too
    // large).
    void StartIndex();
    // Position of node (i, j, k) in the block directory; the node must lie inside the grid.
    size_t BlockOf(int i, int j, int k) const
    {
        return (static_cast<size_t>(i >> 2) * m_nBlocks[1] + static_cast<size_t>(j >> 2)) * m_nBlocks[2] +
               static_cast<size_t>(k >> 2);
    }
    static int InBlock(int i, int j, int k) { return (i & 3) << 4 | (j & 3) << 2 | (k & 3); }
    // The record index of an inside node from the index (-1 none).
    int IndexedCell(int i, int j, int k) const
    {
        const int32_t block = m_BlockOf[BlockOf(i, j, k)];
        return block < 0 ? -1 : m_BlockCells[static_cast<size_t>(block) * 64 + InBlock(i, j, k)];
    }
    // Links a new record (index = record count) behind its chain and into the index.
    int AppendCell(int i, int j, int k, int32_t* link);

    bool Inside(int i, int j, int k) const
    {
        return i >= 0 && j >= 0 && k >= 0 && i < m_nDim[0] && j < m_nDim[1] && k < m_nDim[2];
    }
    int Bucket(int i, int j, int k) const
    {
        const int mask = m_nHashDim - 1;
        return (((i < 0 ? -i : i) & mask) * m_nHashDim + ((j < 0 ? -j : j) & mask)) * m_nHashDim + ((k < 0 ? -k : k) & mask);
    }
    void SetExtent(const float* minCorner, const float* maxCorner, float cellSize);

    bool m_bIndexed = false;           // the index below is set up and complete
    int32_t m_nBlocks[3] = {0, 0, 0};  // blocks per axis
    std::vector<int32_t> m_BlockOf;    // per block of the grid: its number, -1 while it has no record
    std::vector<int32_t> m_BlockCells; // per created block 64 record indices, -1 none
    std::vector<int32_t> m_HashTails;  // per bucket the last record of its chain, -1 none
};
