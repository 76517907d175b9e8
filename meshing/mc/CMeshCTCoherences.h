#pragma once
// Edge-vertex caches for marching cubes over a dense voxel block walked cube by cube (columns
// innermost, then rows, then slices). The current cube records the mesh vertex indices of its
// edges; ending the cube hands them on to its successor in the row, to the cube at the same
// column of the next row and to the cube at the same place of the next slice, which find them
// again as their own edges. Memory: four indices per cube of one row plus four per cube of one
// slice. Edge numbering as CMCGrid (0 c0-c1, 1 c1-c2, 2 c3-c2, 3 c0-c3, 4..7 the same on the
// upper face, 8..11 the vertical edges from corners 0..3).
//
// Protocol per cube: GetEdgeVertex for each cube vertex (-1: append it to the mesh), then
// SetEdgeVertex with the index, then StoreCell (also for cubes without vertices); ResetCell
// after each row, ResetRow after each slice.

#include <cstddef>
#include <cstdint>
#include <vector>

class CMeshCTCoherences {
public:
    CMeshCTCoherences() = default;
    virtual ~CMeshCTCoherences() = default;

    // width x height cubes per slice; all slots and caches -1. False (caches freed) for a
    // negative size or one whose cache would not fit into memory.
    bool Init(int width, int height);
    void Free();

    // The vertex already known on edge 'edge' of cube (column, row), or -1.
    int GetEdgeVertex(int column, int row, int edge) const;
    // Records the vertex of the current cube's edge for the cubes that follow.
    void SetEdgeVertex(int edge, int vertex);
    // Ends the current cube (column, row): hands its slots on and clears them. Inline: the
    // volume walk calls it for every cube, most of them empty.
    void StoreCell(int column, int row)
    {
        int32_t* rowEntry = m_RowCache.data() + std::size_t(column) * 4;
        int32_t* sliceEntry = m_SliceCache.data() + (std::size_t(column) + std::size_t(row) * std::size_t(m_nWidth)) * 4;
        for (int i = 0; i < 4; ++i) {
            m_PrevCell[i] = m_CellX[i];
            rowEntry[i] = m_CellY[i];
            sliceEntry[i] = m_CellZ[i];
            m_CellX[i] = m_CellY[i] = m_CellZ[i] = -1;
        }
    }
    // Start of a row: the first cube takes nothing from the previous row's last one.
    void ResetCell();
    // Start of a slice: the row cache is cleared; the slice cache stays.
    void ResetRow();

    int GetWidth() const { return m_nWidth; }
    // Bytes of the slice cache per cube of a slice.
    static constexpr int kSliceBytesPerCube = 4 * sizeof(int32_t);

private:
    int32_t m_PrevCell[4] = {-1, -1, -1, -1};  // this cube's edges 3, 7, 8, 11
    int32_t m_CellX[4] = {-1, -1, -1, -1};     // edges 1, 5, 9, 10 -> next cube's 3, 7, 8, 11
    int32_t m_CellY[4] = {-1, -1, -1, -1};     // edges 2, 6, 10, 11 -> next row's 0, 4, 9, 8
    int32_t m_CellZ[4] = {-1, -1, -1, -1};     // edges 4, 5, 6, 7 -> next slice's 0, 1, 2, 3
    int32_t m_nWidth = 0;
    std::vector<int32_t> m_RowCache;           // width x 4
    std::vector<int32_t> m_SliceCache;         // width x height x 4
};
