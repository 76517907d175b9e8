#pragma once
// The voxels of a volume column by column: every column (i, j) that holds a voxel, with its
// voxels in ascending k, the columns in lexicographic order. A voxel or the state of a grid
// point is found with one probe of a column table and a short walk up the column instead of a
// walk along a bucket chain, and a loop over the voxels of one column walks its neighbour
// columns in step (CWalker). The index is a snapshot: it is made again when voxels are added,
// and RefreshSigns takes changed states.

#include <cstdint>
#include <vector>

class CQNLExtMCGrid;

class CQNLVoxelColumns {
public:
    explicit CQNLVoxelColumns(const CQNLExtMCGrid& volume);

    int Count() const { return static_cast<int>(m_I.size()); }
    int ColumnI(int c) const { return m_I[c]; }
    int ColumnJ(int c) const { return m_J[c]; }
    // Positions [First(c), End(c)) of column c in the lexicographic order.
    int First(int c) const { return m_First[c]; }
    int End(int c) const { return m_First[c + 1]; }
    int K(int p) const { return m_K[p]; }
    int Voxel(int p) const { return m_Order[p]; }
    int Sign(int p) const { return m_Sign[p]; }
    // The voxel indices in lexicographic order.
    const std::vector<int>& Order() const { return m_Order; }

    // The column (i, j), -1 when it holds no voxel.
    int Find(int i, int j) const;
    // The state below the first voxel of column c: the state of the last voxel of the column
    // before, outside (+1) for the first column.
    int EntryState(int c) const { return c == 0 ? 1 : m_Sign[m_First[c] - 1]; }
    // The same for the column (i, j), which need not hold a voxel.
    int EntryStateAt(int i, int j) const;
    // The voxel at (i, j, k), -1 when not stored.
    int VoxelAt(int i, int j, int k) const;
    // The state of grid point (i, j, k): its voxel's sign, else the sign of the nearest stored
    // voxel before it in lexicographic order, +1 when there is none.
    int State(int i, int j, int k) const;
    // Takes the current signs of the voxels (positions unchanged).
    void RefreshSigns(const CQNLExtMCGrid& volume);

    // Walks up one column: At(k) for heights that never decrease gives the voxel at k (-1 when
    // none) and the state there.
    class CWalker {
    public:
        CWalker() = default;
        CWalker(const CQNLVoxelColumns& columns, int i, int j);
        int At(int k, int& state);

    private:
        const CQNLVoxelColumns* m_pColumns = nullptr;
        int m_P = 0, m_End = 0;
        int m_State = 1;
        int m_LastK = 0, m_LastVoxel = -1;
    };

private:
    static uint64_t Key(int i, int j);
    std::vector<int> m_Order;
    std::vector<int> m_K;
    std::vector<signed char> m_Sign;
    std::vector<int> m_I, m_J, m_First;
    // Open addressing from a column key to its column; slots of -1 are empty.
    std::vector<uint64_t> m_SlotKeys;
    std::vector<int> m_SlotColumns;
    uint64_t m_Mask = 0;
};
