#pragma once
// The cell table shared by the hash neighbour grids: a fixed table of 64 x 64 x 64 buckets
// keyed on the low six bits of the absolute cell indices. Cells exist only where points were
// filed; cells whose indices agree in their low bits share a bucket and are told apart by their
// stored indices. The points are referred to, never owned.

#include <cstdlib>
#include <memory>
#include <vector>

template <class P>
class CHashCellTable {
public:
    static constexpr int kBuckets = 262144;
    static constexpr int kIndexMask = 63;

    // One cell: its indices and its points in insertion order. first is free for the owning
    // grid (the grids over curvature clouds keep there where the cell's positions start in
    // their packed copy).
    struct Cell {
        int ix, iy, iz;
        std::vector<P*> points;
        int first = -1;
    };

    CHashCellTable() : m_Table(kBuckets) {}

    static int BucketOf(int ix, int iy, int iz)
    {
        return ((std::abs(ix) & kIndexMask) * 64 + (std::abs(iy) & kIndexMask)) * 64 + (std::abs(iz) & kIndexMask);
    }

    // Drops every cell; the table keeps its size.
    void Clear()
    {
        for (auto& bucket : m_Table)
            bucket.reset();
        m_nCells = 0;
    }

    // The cell with these indices, created empty (and counted) when missing.
    Cell* GetCell(int ix, int iy, int iz)
    {
        std::unique_ptr<Bucket>& bucket = m_Table[BucketOf(ix, iy, iz)];
        if (!bucket)
            bucket = std::make_unique<Bucket>();
        for (auto& cell : bucket->cells)
            if (cell->ix == ix && cell->iy == iy && cell->iz == iz)
                return cell.get();
        bucket->cells.push_back(std::make_unique<Cell>(Cell{ix, iy, iz, {}}));
        ++m_nCells;
        return bucket->cells.back().get();
    }

    // The first cell with these indices, or null; never creates one (safe from several threads).
    const Cell* FindCell(int ix, int iy, int iz) const
    {
        const std::unique_ptr<Bucket>& bucket = m_Table[BucketOf(ix, iy, iz)];
        if (!bucket)
            return nullptr;
        for (const auto& cell : bucket->cells)
            if (cell->ix == ix && cell->iy == iy && cell->iz == iz)
                return cell.get();
        return nullptr;
    }

    // Visits, in ix, iy, iz order (iz innermost), every existing cell of the index box and
    // passes it to visit.
    template <class F>
    void ForCells(const int* lo, const int* hi, F&& visit) const
    {
        for (int ix = lo[0]; ix <= hi[0]; ++ix)
            for (int iy = lo[1]; iy <= hi[1]; ++iy)
                for (int iz = lo[2]; iz <= hi[2]; ++iz)
                    if (const Cell* cell = FindCell(ix, iy, iz))
                        visit(*cell);
    }

    // The cells of one bucket in creation order (null for an empty bucket).
    const std::vector<std::unique_ptr<Cell>>* BucketCells(int bucket) const
    {
        return m_Table[bucket] ? &m_Table[bucket]->cells : nullptr;
    }

    int GetCellCount() const { return m_nCells; }

private:
    struct Bucket {
        std::vector<std::unique_ptr<Cell>> cells;
    };
    std::vector<std::unique_ptr<Bucket>> m_Table;
    int m_nCells = 0;
};
