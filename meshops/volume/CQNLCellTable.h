#pragma once
// An open-addressing map from a volume cell (its minimum corner i, j, k) to its index in the
// meshing's cell list. Sized once for the number of cells; lookups of absent cells return -1.
// Cell keys: cells as 64-bit keys that sort like (i, j, k).

#include <cstddef>
#include <cstdint>
#include <vector>

// Cells near a volume's index box as keys that sort like (i, j, k): 21 bits per index, counted
// from two below the box's minimum.
class CQNLCellKeys {
public:
    explicit CQNLCellKeys(const int minIdx[3])
    {
        for (int a = 0; a < 3; ++a)
            m_Base[a] = minIdx[a] - 2;
    }
    uint64_t Key(int i, int j, int k) const
    {
        return static_cast<uint64_t>(i - m_Base[0]) << 42 | static_cast<uint64_t>(j - m_Base[1]) << 21 |
               static_cast<uint64_t>(k - m_Base[2]);
    }
    void Cell(uint64_t key, int* c) const
    {
        c[0] = static_cast<int>(key >> 42) + m_Base[0];
        c[1] = static_cast<int>(key >> 21 & 0x1FFFFF) + m_Base[1];
        c[2] = static_cast<int>(key & 0x1FFFFF) + m_Base[2];
    }

private:
    int m_Base[3];
};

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
