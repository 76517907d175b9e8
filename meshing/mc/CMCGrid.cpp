// The sparse marching-cubes grid: hash lookup, record creation, shared edge vertices.
#include "meshing/mc/CMCGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Owning node offset and slot (0 x, 1 y, 2 z) of the twelve cube edges.
constexpr int kEdgeOwner[12][4] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1},
                                   {0, 0, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 0}, {0, 0, 1, 1},
                                   {0, 0, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2}, {0, 1, 0, 2}};

} // namespace

// The 262144 heads are 64 x 64 x 64, the full range of Bucket's results. The other constructors
// delegate here, so each grid starts with empty chains.
CMCGrid::CMCGrid() : m_HashHeads(262144, -1)
{
    m_Cells.reserve(1000);
}

CMCGrid::CMCGrid(const float* minCorner, const float* maxCorner, float cellSize) : CMCGrid()
{
    SetExtent(minCorner, maxCorner, cellSize);
}

CMCGrid::CMCGrid(const float* origin, int nx, int ny, int nz, float cellSize) : CMCGrid()
{
    m_fCellSize = cellSize;
    for (int a = 0; a < 3; ++a)
        m_vOrigin[a] = origin[a];
    m_nDim[0] = nx;
    m_nDim[1] = ny;
    m_nDim[2] = nz;
}

void CMCGrid::SetExtent(const float* minCorner, const float* maxCorner, float cellSize)
{
    m_fCellSize = cellSize;
    for (int a = 0; a < 3; ++a) {
        m_vOrigin[a] = minCorner[a];
        // A partial cell counts as a whole one: an extent of 10 with cell size 3 gives ceil(3.33)
        // = 4 cells and so 5 nodes. A flat axis still gets one cell, two nodes.
        const int n = static_cast<int>(std::ceil((maxCorner[a] - minCorner[a]) / cellSize));
        m_nDim[a] = (n > 1 ? n : 1) + 1;
    }
}

void CMCGrid::Reset(const float* minCorner, const float* maxCorner, float cellSize)
{
    // The heads must go together with the records, or a lookup would follow an old index into the
    // emptied array.
    std::fill(m_HashHeads.begin(), m_HashHeads.end(), -1);
    m_Cells.clear();
    // Makes the next AddCellIndex set the index up again, for the new node counts.
    m_bIndexed = false;
    m_BlockOf.clear();
    m_BlockCells.clear();
    m_HashTails.clear();
    SetExtent(minCorner, maxCorner, cellSize);
}

void CMCGrid::StartIndex()
{
    size_t blocks = 1;
    for (int a = 0; a < 3; ++a) {
        // Rounds up so that a partly filled last block is counted: 9 nodes take 3 blocks.
        m_nBlocks[a] = (m_nDim[a] + 3) >> 2;
        blocks *= static_cast<size_t>(m_nBlocks[a]);
    }
    m_bIndexed = blocks <= kMaxBlocks;
    if (!m_bIndexed)
        return;
    m_BlockOf.assign(blocks, -1);
    m_BlockCells.clear();
    m_HashTails.assign(m_nHashSize, -1);
}

void CMCGrid::CellToPoint(int i, int j, int k, float* point) const
{
    point[0] = m_vOrigin[0] + i * m_fCellSize;
    point[1] = m_vOrigin[1] + j * m_fCellSize;
    point[2] = m_vOrigin[2] + k * m_fCellSize;
}

int CMCGrid::PointToCell(const float* point, int& i, int& j, int& k) const
{
    // A cast alone would turn -0.25 into 0 and take a position just outside for an inside one;
    // floor gives -1.
    i = static_cast<int>(std::floor((point[0] - m_vOrigin[0]) / m_fCellSize));
    j = static_cast<int>(std::floor((point[1] - m_vOrigin[1]) / m_fCellSize));
    k = static_cast<int>(std::floor((point[2] - m_vOrigin[2]) / m_fCellSize));
    return Inside(i, j, k) ? 0 : -1;
}

void CMCGrid::PointToNearestEdge(const float* point, int& i, int& j, int& k, int& axis) const
{
    float t[3], d[3];
    int n[3];
    for (int a = 0; a < 3; ++a) {
        t[a] = (point[a] - m_vOrigin[a]) / m_fCellSize;
        n[a] = static_cast<int>(t[a]);
        if (n[a] < 0)
            n[a] = 0;
        if (n[a] > m_nDim[a] - 1)
            n[a] = m_nDim[a] - 1;
        if (t[a] - n[a] > 0.5f)
            ++n[a];
        d[a] = std::fabs(t[a] - n[a]);
    }
    // The edge runs along the axis with the largest distance to a node; the two smaller distances
    // are what separates the position from the edge. For t = (2.6, 3.1, 1.9) the nearest node is
    // (3, 3, 2) with distances 0.4, 0.1, 0.1, so the axis is x.
    axis = d[0] > d[1] && d[0] > d[2] ? 0 : (d[1] > d[0] && d[1] > d[2] ? 1 : 2);
    // The nearest node may be the edge's upper end; in the example x steps back from 3 to 2, the
    // node that owns the edge.
    if (n[axis] > t[axis])
        --n[axis];
    i = n[0];
    j = n[1];
    k = n[2];
}

int CMCGrid::FindCellIndex(int i, int j, int k) const
{
    if (!Inside(i, j, k))
        return -1;
    if (m_bIndexed)
        return IndexedCell(i, j, k);
    // Nodes 64 apart on an axis share a bucket, such as (0, 0, 0) and (64, 0, 0), so the full key
    // is compared.
    for (int c = m_HashHeads[Bucket(i, j, k)]; c >= 0; c = m_Cells[c].next) {
        const CMCGridCell& cell = m_Cells[c];
        if (cell.i == i && cell.j == j && cell.k == k)
            return c;
    }
    return -1;
}

CMCGridCell* CMCGrid::FindCell(int i, int j, int k)
{
    const int c = FindCellIndex(i, j, k);
    return c < 0 ? nullptr : &m_Cells[c];
}

CMCGridCell* CMCGrid::GetCell(int index)
{
    return index < 0 || index >= GetNumCells() ? nullptr : &m_Cells[index];
}

int CMCGrid::AddCellIndex(int i, int j, int k)
{
    if (!Inside(i, j, k))
        return -1;
    // The index can only start with the first record, as it has to cover them all. A grid that
    // went without it stays on the chains until it is empty again.
    if (m_Cells.empty() && !m_bIndexed)
        StartIndex();
    const int bucket = Bucket(i, j, k);
    if (m_bIndexed) {
        const int c = IndexedCell(i, j, k);
        if (c >= 0)
            return c;
        // The tail gives the end of the chain without a walk; a bucket without records is linked
        // from its head.
        const int32_t tail = m_HashTails[bucket];
        return AppendCell(i, j, k, tail < 0 ? &m_HashHeads[bucket] : &m_Cells[tail].next);
    }
    // Points at the link that led here, so at the end of the chain it is the very -1 that the new
    // record's index replaces.
    int32_t* link = &m_HashHeads[bucket];
    while (*link >= 0) {
        const CMCGridCell& cell = m_Cells[*link];
        if (cell.i == i && cell.j == j && cell.k == k)
            return *link;
        link = &m_Cells[*link].next;
    }
    return AppendCell(i, j, k, link);
}

int CMCGrid::AppendCell(int i, int j, int k, int32_t* link)
{
    const int index = GetNumCells();
    *link = index; // before the append: the link may point into the array that moves
    if (m_Cells.size() == m_Cells.capacity())
        m_Cells.reserve(m_Cells.capacity() + m_Cells.capacity() / 2 + 1);
    CMCGridCell cell;
    cell.i = i;
    cell.j = j;
    cell.k = k;
    m_Cells.push_back(cell);
    if (m_bIndexed) {
        m_HashTails[Bucket(i, j, k)] = index;
        int32_t& block = m_BlockOf[BlockOf(i, j, k)];
        if (block < 0) {
            // Blocks are numbered in order of creation, 64 entries each. Node (5, 2, 7) falls on
            // entry 16 + 8 + 3 = 27 of its block.
            block = static_cast<int32_t>(m_BlockCells.size() / 64);
            m_BlockCells.resize(m_BlockCells.size() + 64, -1);
        }
        m_BlockCells[static_cast<size_t>(block) * 64 + InBlock(i, j, k)] = index;
    }
    return index;
}

CMCGridCell* CMCGrid::AddCell(int i, int j, int k)
{
    const int c = AddCellIndex(i, j, k);
    return c < 0 ? nullptr : &m_Cells[c];
}

void CMCGrid::EdgeOwner(int edge, int& di, int& dj, int& dk, int& slot)
{
    // No range check here, unlike EdgeVertex: the edge must be 0 .. 11.
    const int* owner = kEdgeOwner[edge];
    di = owner[0];
    dj = owner[1];
    dk = owner[2];
    slot = owner[3];
}

int CMCGrid::EdgeVertex(int i, int j, int k, int edge, int candidate)
{
    if (edge < 0 || edge > 11)
        return candidate;
    const int* owner = kEdgeOwner[edge];
    // Cubes around an edge arrive at the same record: edge 5 of cube (2, 3, 4) and edge 7 of cube
    // (3, 3, 4) both lead to node (3, 3, 5), slot y.
    CMCGridCell* cell = FindCell(i + owner[0], j + owner[1], k + owner[2]);
    if (!cell)
        return candidate;
    int32_t& slot = cell->edgeVertex[owner[3]];
    // The first candidate stored wins; later cubes get that vertex back and their own candidate is
    // not stored.
    if (slot != -1)
        return slot;
    slot = candidate;
    return candidate;
}
