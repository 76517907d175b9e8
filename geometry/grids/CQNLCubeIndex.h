#pragma once
// Dense look-up of the occupied cubes of a sparse grid. The grid is cut into blocks of 4 x 4 x 4
// cubes; every block keeps a 64-bit word with one bit per occupied cube and the rank of its
// first occupied cube, so that finding a cube (or learning that it is empty) costs one bit
// test and a population count instead of a walk along a hash chain. Walks through empty space
// test only the bit. The grids keep their own cube numbering (creation order): the index maps
// a cube's position to that number.
//
// The dense table needs one word and one int per block of the grid's box: when the box holds
// far more blocks than there are occupied cubes (a tiny cube size over a large box), the index
// stays empty and the grid goes on finding its cubes through its hash.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class CQNLCubeIndex {
public:
    // Builds the index over a grid of n[0] x n[1] x n[2] cubes from the occupied cubes' positions
    // (coords(c, ijk) writes the position of cube c, c = 0 .. count - 1). Positions outside the
    // grid are left out. Leaves the index empty when the box holds more than blocksPerCube
    // blocks for each occupied cube (and more than 64 k blocks).
    template <class CoordsFn> void Build(const int* n, size_t count, CoordsFn&& coords, size_t blocksPerCube = 2);

    // True when the dense table exists (otherwise the caller looks its cubes up by hash).
    bool IsDense() const { return !m_Masks.empty(); }

    // Number of the cube at (i, j, k), or -1 when it is empty or outside the grid. Dense only.
    int Find(int i, int j, int k) const
    {
        if (static_cast<unsigned>(i) >= m_n[0] || static_cast<unsigned>(j) >= m_n[1] ||
            static_cast<unsigned>(k) >= m_n[2])
            return -1;
        const size_t b = BlockOf(i, j, k);
        const uint64_t mask = m_Masks[b];
        const int bit = BitOf(i, j, k);
        if (!((mask >> bit) & 1))
            return -1;
        return m_Order[m_Base[b] + CountBits(mask & ((uint64_t{1} << bit) - 1))];
    }

    // Calls visit(number) for every occupied cube (i, j, k) with k0 <= k <= k1, k rising: the
    // cubes Find gives one by one, each block's word read once and the ranks counted on from
    // the row's first cube in the block. Dense only.
    template <class Visit> void ForRow(int i, int j, int k0, int k1, Visit&& visit) const
    {
        if (static_cast<unsigned>(i) >= m_n[0] || static_cast<unsigned>(j) >= m_n[1])
            return;
        k0 = std::max(k0, 0);
        k1 = std::min(k1, static_cast<int>(m_n[2]) - 1);
        for (int k = k0; k <= k1;) {
            const int last = std::min(k1, k | 3);
            const size_t b = BlockOf(i, j, k);
            const uint64_t mask = m_Masks[b];
            if (mask != 0) {
                // Within a block the cubes of one row hold neighbouring bits, k lowest.
                const int bit = BitOf(i, j, k);
                const uint64_t row = (mask >> bit) & ((uint64_t{1} << (last - k + 1)) - 1);
                if (row != 0) {
                    int rank = m_Base[b] + CountBits(mask & ((uint64_t{1} << bit) - 1));
                    for (uint64_t left = row; left != 0; left &= left - 1)
                        visit(m_Order[static_cast<size_t>(rank++)]);
                }
            }
            k = last + 1;
        }
    }

    // The occupancy word of the block holding cube (i, j, k) (0 outside the grid) and the bit
    // of the cube in it. Dense only.
    uint64_t BlockMask(int i, int j, int k) const
    {
        if (static_cast<unsigned>(i) >= m_n[0] || static_cast<unsigned>(j) >= m_n[1] ||
            static_cast<unsigned>(k) >= m_n[2])
            return 0;
        return m_Masks[BlockOf(i, j, k)];
    }
    static int BitOf(int i, int j, int k) { return ((i & 3) << 4) | ((j & 3) << 2) | (k & 3); }

private:
    // The set bits of a word, in registers: the build targets no population count
    // instruction, and the library's routine is a call that counts byte by byte.
    static int CountBits(uint64_t x)
    {
#if defined(__POPCNT__)
        return std::popcount(x);
#else
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
    }
    size_t BlockOf(int i, int j, int k) const
    {
        return (static_cast<size_t>(i >> 2) * m_Blocks[1] + static_cast<size_t>(j >> 2)) * m_Blocks[2] +
               static_cast<size_t>(k >> 2);
    }
    unsigned m_n[3] = {0, 0, 0};
    size_t m_Blocks[3] = {0, 0, 0};
    std::vector<uint64_t> m_Masks; // one bit per occupied cube of each block
    std::vector<int32_t> m_Base;   // rank of the block's first occupied cube in m_Order
    std::vector<int32_t> m_Order;  // cube numbers in block order, within a block in bit order
};

template <class CoordsFn> void CQNLCubeIndex::Build(const int* n, size_t count, CoordsFn&& coords, size_t blocksPerCube)
{
    m_Masks.clear();
    m_Base.clear();
    m_Order.clear();
    size_t blocks = 1;
    for (int a = 0; a < 3; ++a) {
        if (n[a] <= 0)
            return;
        m_n[a] = static_cast<unsigned>(n[a]);
        m_Blocks[a] = (static_cast<size_t>(n[a]) + 3) / 4;
        blocks *= m_Blocks[a];
        if (blocks > (size_t{1} << 40))
            return;
    }
    // At most blocksPerCube blocks (12 bytes each) per occupied cube, or 64 k blocks for a small grid.
    if (blocks > std::max<size_t>(size_t{1} << 16, blocksPerCube * count))
        return;
    // Calls fn(block, bit, cube) for every cube inside the grid.
    auto forEachCube = [&](auto&& fn) {
        for (size_t c = 0; c < count; ++c) {
            int p[3];
            coords(c, p);
            if (static_cast<unsigned>(p[0]) < m_n[0] && static_cast<unsigned>(p[1]) < m_n[1] &&
                static_cast<unsigned>(p[2]) < m_n[2])
                fn(BlockOf(p[0], p[1], p[2]), BitOf(p[0], p[1], p[2]), c);
        }
    };
    m_Masks.assign(blocks, 0);
    forEachCube([&](size_t b, int bit, size_t) { m_Masks[b] |= uint64_t{1} << bit; });
    m_Base.assign(blocks, 0);
    int32_t running = 0;
    for (size_t b = 0; b < blocks; ++b) {
        m_Base[b] = running;
        running += CountBits(m_Masks[b]);
    }
    m_Order.assign(static_cast<size_t>(running), -1);
    forEachCube([&](size_t b, int bit, size_t c) {
        m_Order[m_Base[b] + CountBits(m_Masks[b] & ((uint64_t{1} << bit) - 1))] = static_cast<int32_t>(c);
    });
}
