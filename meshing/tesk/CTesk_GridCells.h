#pragma once
// The cell lists of a uniform grid of the meshing library, stored compactly: every cell's
// entries lie together in one array, in the order the points were given, with their positions
// beside them (as they were when the grid was built), so a search reads memory in a row.

#include <cstddef>
#include <vector>

#include "meshing/tesk/CTesk_GridDims.h"

template <class Point>
class CTesk_GridCells {
public:
    // Sorts the points into the cells of dims (each cell's points in list order).
    void Fill(const CTesk_GridDims& dims, const std::vector<Point*>& points)
    {
        const size_t cells = static_cast<size_t>(dims.NumCells());
        std::vector<int> cellOf(points.size());
        m_Start.assign(cells + 1, 0);
        for (size_t i = 0; i < points.size(); ++i) {
            cellOf[i] = dims.IndexOf(points[i]->x, points[i]->y, points[i]->z);
            ++m_Start[static_cast<size_t>(cellOf[i]) + 1];
        }
        for (size_t c = 0; c < cells; ++c)
            m_Start[c + 1] += m_Start[c];
        std::vector<int> next(m_Start.begin(), m_Start.end() - 1);
        m_Entries.assign(points.size(), nullptr);
        m_Xyz.assign(3 * points.size(), 0.0f);
        for (size_t i = 0; i < points.size(); ++i) {
            const size_t e = static_cast<size_t>(next[static_cast<size_t>(cellOf[i])]++);
            m_Entries[e] = points[i];
            m_Xyz[3 * e] = points[i]->x;
            m_Xyz[3 * e + 1] = points[i]->y;
            m_Xyz[3 * e + 2] = points[i]->z;
        }
    }
    bool Empty() const { return m_Start.empty(); }
    // Entries first .. last - 1 belong to the cell.
    int First(int cell) const { return m_Start[static_cast<size_t>(cell)]; }
    int Last(int cell) const { return m_Start[static_cast<size_t>(cell) + 1]; }
    // The point of an entry (null once removed) and its position.
    Point* EntryPoint(int e) const { return m_Entries[static_cast<size_t>(e)]; }
    const float* EntryPos(int e) const { return &m_Xyz[3 * static_cast<size_t>(e)]; }
    // Empties entry e.
    void Clear(int e) { m_Entries[static_cast<size_t>(e)] = nullptr; }
    // Empties the entry that holds the point in the cell (searches skip it from then on).
    void Remove(int cell, const Point* point)
    {
        for (int e = First(cell); e < Last(cell); ++e)
            if (m_Entries[static_cast<size_t>(e)] == point) {
                m_Entries[static_cast<size_t>(e)] = nullptr;
                return;
            }
    }

private:
    std::vector<int> m_Start;
    std::vector<Point*> m_Entries;
    std::vector<float> m_Xyz;
};
