// The column index of a voxel volume.

#include "meshops/volume/CQNLVoxelColumns.h"

#include <climits>

#include "meshops/volume/CQNLExtMCGrid.h"

// The casts through 32 bits keep a negative j from spreading its sign into the half of i: (1, -1)
// becomes 0x00000001FFFFFFFF.
uint64_t CQNLVoxelColumns::Key(int i, int j)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32 | static_cast<uint32_t>(j);
}

// Groups the sorted voxels into columns of equal (i, j) and hashes the columns. The index is a
// snapshot: after changes of sign RefreshSigns is enough, but added voxels need a new index.
CQNLVoxelColumns::CQNLVoxelColumns(const CQNLExtMCGrid& volume) : m_Order(volume.LexicographicOrder())
{
    const int n = static_cast<int>(m_Order.size());
    const std::vector<CQNLVoxel>& voxels = volume.m_Voxels;
    m_K.resize(n);
    m_Sign.resize(n);
#pragma omp parallel for schedule(static)
    for (int p = 0; p < n; ++p) {
        const CQNLVoxel& v = voxels[m_Order[p]];
        m_K[p] = v.k;
        m_Sign[p] = v.dx > 0 ? 1 : -1;
    }
    for (int p = 0; p < n; ++p) {
        const CQNLVoxel& v = voxels[m_Order[p]];
        // The order sorts by i and j first, so a column is one unbroken run and begins where
        // either changes.
        if (m_I.empty() || m_I.back() != v.i || m_J.back() != v.j) {
            m_I.push_back(v.i), m_J.push_back(v.j);
            m_First.push_back(p);
        }
    }
    // Closing entry that marks the end of the last column.
    m_First.push_back(n);
    // A power of two, so that m_Mask can wrap the slot number, and at least twice the columns plus
    // 16: 100 columns need 216 and get 256. The free slots guarantee that probing ends.
    size_t size = 16;
    while (size < 2 * m_I.size() + 16)
        size <<= 1;
    m_SlotKeys.assign(size, 0);
    m_SlotColumns.assign(size, -1);
    m_Mask = size - 1;
    for (int c = 0; c < Count(); ++c) {
        const uint64_t key = Key(m_I[c], m_J[c]);
        uint64_t s = (key * 0x9E3779B97F4A7C15ull) >> 20 & m_Mask;
        // A free slot is recognised by column -1, not by its key, because key 0 is the valid
        // column (0, 0).
        while (m_SlotColumns[s] >= 0)
            s = (s + 1) & m_Mask;
        m_SlotKeys[s] = key;
        m_SlotColumns[s] = c;
    }
}

int CQNLVoxelColumns::Find(int i, int j) const
{
    const uint64_t key = Key(i, j);
    for (uint64_t s = (key * 0x9E3779B97F4A7C15ull) >> 20 & m_Mask;; s = (s + 1) & m_Mask) {
        if (m_SlotColumns[s] < 0)
            return -1;
        if (m_SlotKeys[s] == key)
            return m_SlotColumns[s];
    }
}

// Binary search for the first column not before (i, j), whose entry state is used for a place
// without a column. With columns (0,0), (0,5) and (2,1), a query for (0,3) finds column 1. An
// empty volume is outside everywhere.
int CQNLVoxelColumns::EntryStateAt(int i, int j) const
{
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_I[mid] < i || (m_I[mid] == i && m_J[mid] < j))
            lo = mid + 1;
        else
            hi = mid;
    }
    return m_Order.empty() ? 1 : EntryState(lo);
}

int CQNLVoxelColumns::VoxelAt(int i, int j, int k) const
{
    const int c = Find(i, j);
    if (c < 0)
        return -1;
    // Voxels of a column ascend in k, so the scan can stop once it has passed k.
    for (int p = First(c); p < End(c) && m_K[p] <= k; ++p)
        if (m_K[p] == k)
            return m_Order[p];
    return -1;
}

// The state is that of the last voxel at or below k, or the entry state below the first one. With
// voxels 3 (+), 4 (-), 8 (-) and 9 (+), k = 6 gives -1.
int CQNLVoxelColumns::State(int i, int j, int k) const
{
    const int c = Find(i, j);
    if (c < 0)
        return EntryStateAt(i, j);
    int state = EntryState(c);
    for (int p = First(c); p < End(c) && m_K[p] <= k; ++p)
        state = m_Sign[p];
    return state;
}

// Rereads the signs of dx through the stored order, so the volume must still hold the same voxels
// under the same indices.
void CQNLVoxelColumns::RefreshSigns(const CQNLExtMCGrid& volume)
{
    const int n = static_cast<int>(m_Order.size());
#pragma omp parallel for schedule(static)
    for (int p = 0; p < n; ++p)
        m_Sign[p] = volume.m_Voxels[m_Order[p]].dx > 0 ? 1 : -1;
}

CQNLVoxelColumns::CWalker::CWalker(const CQNLVoxelColumns& columns, int i, int j) : m_pColumns(&columns)
{
    const int c = columns.Find(i, j);
    if (c >= 0) {
        m_P = columns.First(c), m_End = columns.End(c);
        m_State = columns.EntryState(c);
    } else {
        m_State = columns.EntryStateAt(i, j);
    }
    m_LastK = INT_MIN;
}

// Advances through the column and never goes back, so calls must come with k not decreasing; a
// whole sweep then costs one pass over the column. Sets the state at k and returns the voxel
// there, or -1 if the column has none at k.
int CQNLVoxelColumns::CWalker::At(int k, int& state)
{
    const CQNLVoxelColumns& c = *m_pColumns;
    while (m_P < m_End && c.m_K[m_P] <= k) {
        m_State = c.m_Sign[m_P];
        m_LastK = c.m_K[m_P];
        m_LastVoxel = c.m_Order[m_P];
        ++m_P;
    }
    state = m_State;
    return m_LastK == k ? m_LastVoxel : -1;
}
