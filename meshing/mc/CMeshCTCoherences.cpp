/*
 * Passes mesh vertex indices from one marching-cubes cell to the later cells that share its edges.
 * SetEdgeVertex files an index in the outgoing slots, StoreCell moves those into m_PrevCell,
 * m_RowCache and m_SliceCache, and GetEdgeVertex reads them back under the receiving cube's edge
 * number. A successful Init has to come first, since the cache lookups are not range-checked.
 */
#include "meshing/mc/CMeshCTCoherences.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

void Clear4(int32_t* slots) { std::fill(slots, slots + 4, -1); }

// Slot of the previous cube of the row (edges 3, 7, 8, 11) and of the previous row's cube
// (edges 0, 4, 9, 8) that holds an edge, or -1.
int PrevCellSlot(int edge)
{
    switch (edge) {
    case 3: return 0;
    case 7: return 1;
    case 8: return 2;
    case 11: return 3;
    default: return -1;
    }
}

int RowSlot(int edge)
{
    switch (edge) {
    case 0: return 0;
    case 4: return 1;
    case 9: return 2;
    case 8: return 3;
    default: return -1;
    }
}

} // namespace

bool CMeshCTCoherences::Init(int width, int height)
{
    Free();
    Clear4(m_PrevCell);
    Clear4(m_CellX);
    Clear4(m_CellY);
    Clear4(m_CellZ);
    if (width < 0 || height < 0)
        return false;
    try {
        m_RowCache.assign(size_t(width) * 4, -1);
        m_SliceCache.assign(size_t(width) * size_t(height) * 4, -1);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    m_nWidth = width;
    return true;
}

void CMeshCTCoherences::Free()
{
    std::vector<int32_t>().swap(m_RowCache);
    std::vector<int32_t>().swap(m_SliceCache);
    m_nWidth = 0;
}

// Has to run before the cube's StoreCell, which overwrites the row and slice entries that still
// hold the neighbours' indices.
int CMeshCTCoherences::GetEdgeVertex(int column, int row, int edge) const
{
    const int prev = PrevCellSlot(edge);
    if (prev >= 0 && m_PrevCell[prev] != -1)
        return m_PrevCell[prev];
    // Edge 8 has two sources: in column 0, where ResetCell has emptied m_PrevCell, only the row
    // cache can supply it.
    const int rowSlot = RowSlot(edge);
    if (rowSlot >= 0) {
        const int32_t v = m_RowCache[size_t(column) * 4 + rowSlot];
        if (v != -1)
            return v;
    }
    // With a width of 5, edge 1 of cube (2, 3) is entry (2 + 3 * 5) * 4 + 1 = 69.
    if (edge >= 0 && edge <= 3)
        return m_SliceCache[(size_t(column) + size_t(row) * size_t(m_nWidth)) * 4 + edge];
    return -1;
}

void CMeshCTCoherences::SetEdgeVertex(int edge, int vertex)
{
    switch (edge) {
    case 1: m_CellX[0] = vertex; break;
    case 2: m_CellY[0] = vertex; break;
    case 4: m_CellZ[0] = vertex; break;
    // Edge 5 has two receivers: it is edge 7 of the next cube and edge 1 of the cube one slice on.
    case 5: m_CellX[1] = vertex; m_CellZ[1] = vertex; break;
    case 6: m_CellY[1] = vertex; m_CellZ[2] = vertex; break;
    case 7: m_CellZ[3] = vertex; break;
    case 9: m_CellX[2] = vertex; break;
    case 10: m_CellX[3] = vertex; m_CellY[2] = vertex; break;
    case 11: m_CellY[3] = vertex; break;
    default: break;  // 0, 3, 8 are only received, never handed on
    }
}

void CMeshCTCoherences::ResetCell() { Clear4(m_PrevCell); }

void CMeshCTCoherences::ResetRow() { std::fill(m_RowCache.begin(), m_RowCache.end(), -1); }
