#pragma once
// An open-addressing map from a volume cell (its minimum corner i, j, k) to its index in the
// meshing's cell list. Sized once for the number of cells; lookups of absent cells return -1.

#include <cstddef>
#include <cstdint>
#include <vector>

class CQNLCellTable {
public:
    explicit CQNLCellTable(size_t cells)
    {
        size_t size = 16;
        while (size < 2 * cells + 16)
            size <<= 1;
        m_Keys.assign(size * 3, 0);
        m_Values.assign(size, -1);
        m_Mask = size - 1;
    }
    // Inserts the cell with the value (0 or more); false when it was there already.
    bool Insert(int i, int j, int k, int value)
    {
        for (size_t s = Hash(i, j, k);; s = (s + 1) & m_Mask) {
            if (m_Values[s] < 0) {
                m_Keys[3 * s] = i, m_Keys[3 * s + 1] = j, m_Keys[3 * s + 2] = k;
                m_Values[s] = value;
                return true;
            }
            if (m_Keys[3 * s] == i && m_Keys[3 * s + 1] == j && m_Keys[3 * s + 2] == k)
                return false;
        }
    }
    int Find(int i, int j, int k) const
    {
        for (size_t s = Hash(i, j, k);; s = (s + 1) & m_Mask) {
            if (m_Values[s] < 0)
                return -1;
            if (m_Keys[3 * s] == i && m_Keys[3 * s + 1] == j && m_Keys[3 * s + 2] == k)
                return m_Values[s];
        }
    }

private:
    size_t Hash(int i, int j, int k) const
    {
        uint64_t h = static_cast<uint32_t>(i) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint32_t>(j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint32_t>(k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 29)) & m_Mask;
    }
    std::vector<int> m_Keys;
    std::vector<int> m_Values;
    size_t m_Mask = 0;
};
