#include "geometry/editfunc/CQNLRadiusComponents.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

#include "objects/CQNLPoint.h"

namespace {

// A union-find whose roots are always the smallest index of their set, so concurrent joins
// give the same sets whatever their order.
class ConcurrentUnionFind {
public:
    explicit ConcurrentUnionFind(size_t n) : m_Parent(n)
    {
        for (size_t i = 0; i < n; ++i)
            m_Parent[i].store(static_cast<int>(i), std::memory_order_relaxed);
    }

    int Find(int x)
    {
        for (;;) {
            int parent = m_Parent[static_cast<size_t>(x)].load(std::memory_order_relaxed);
            if (parent == x)
                return x;
            const int grand = m_Parent[static_cast<size_t>(parent)].load(std::memory_order_relaxed);
            if (grand != parent) // halve the path; losing the race only skips the shortcut
                m_Parent[static_cast<size_t>(x)].compare_exchange_weak(parent, grand, std::memory_order_relaxed);
            x = grand;
        }
    }

    void Unite(int a, int b)
    {
        for (;;) {
            a = Find(a);
            b = Find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            // Hang the larger root under the smaller one, if it is still a root.
            int expected = a;
            if (m_Parent[static_cast<size_t>(a)].compare_exchange_strong(expected, b, std::memory_order_acq_rel))
                return;
        }
    }

private:
    std::vector<std::atomic<int>> m_Parent;
};

constexpr int kAxisBits = 21;
constexpr double kMaxCells = 1 << 20; // per axis, so the cell numbers and their +1 fit the key

uint64_t CellKey(int64_t ix, int64_t iy, int64_t iz)
{
    return (static_cast<uint64_t>(ix) << (2 * kAxisBits)) | (static_cast<uint64_t>(iy) << kAxisBits) |
           static_cast<uint64_t>(iz);
}

bool Finite(const CQNLPoint* p)
{
    return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z);
}

} // namespace

std::vector<int> CQNLRadiusComponents::Label(const std::vector<CQNLPoint*>& points, float radius)
{
    const int n = static_cast<int>(points.size());
    ConcurrentUnionFind sets(points.size());
    const float r2 = radius * radius;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const CQNLPoint* p : points)
        if (Finite(p)) {
            const double c[3] = {p->x, p->y, p->z};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        }
    if (radius > 0.0f && lo[0] <= hi[0]) {
        // Cells a little larger than the radius (computed in double, so no rounding puts two
        // points closer than the radius two cells apart), and never so small that a cell number
        // overflows the key; larger cells only cost more distance tests.
        double cell = 1.000001 * radius;
        for (int a = 0; a < 3; ++a)
            cell = std::max(cell, (hi[a] - lo[a]) / (kMaxCells - 2));
        // The finite points sorted by cell (ties by index), and the cells' ranges in that order.
        std::vector<std::pair<uint64_t, int>> binned;
        binned.reserve(points.size());
        for (int i = 0; i < n; ++i) {
            const CQNLPoint* p = points[static_cast<size_t>(i)];
            if (!Finite(p))
                continue;
            const auto ix = static_cast<int64_t>((p->x - lo[0]) / cell);
            const auto iy = static_cast<int64_t>((p->y - lo[1]) / cell);
            const auto iz = static_cast<int64_t>((p->z - lo[2]) / cell);
            binned.emplace_back(CellKey(ix, iy, iz), i);
        }
        std::sort(binned.begin(), binned.end());
        std::vector<uint64_t> keys;
        std::vector<int> start;
        for (size_t j = 0; j < binned.size(); ++j)
            if (j == 0 || binned[j].first != binned[j - 1].first) {
                keys.push_back(binned[j].first);
                start.push_back(static_cast<int>(j));
            }
        start.push_back(static_cast<int>(binned.size()));
        const int cells = static_cast<int>(keys.size());
        const uint64_t mask = (uint64_t(1) << kAxisBits) - 1;

        // Joins the points of cells c and d (c == d: the pairs within c) closer than the radius.
        auto join = [&](int c, int d) {
            for (int j = start[c]; j < start[c + 1]; ++j) {
                const CQNLPoint* p = points[static_cast<size_t>(binned[j].second)];
                for (int k = c == d ? j + 1 : start[d]; k < start[d + 1]; ++k) {
                    const CQNLPoint* q = points[static_cast<size_t>(binned[k].second)];
                    const float dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
                    if (dx * dx + dy * dy + dz * dz < r2)
                        sets.Unite(binned[j].second, binned[k].second);
                }
            }
        };
#pragma omp parallel for schedule(dynamic, 256)
        for (int c = 0; c < cells; ++c) {
            const auto ix = static_cast<int64_t>(keys[c] >> (2 * kAxisBits));
            const auto iy = static_cast<int64_t>((keys[c] >> kAxisBits) & mask);
            const auto iz = static_cast<int64_t>(keys[c] & mask);
            join(c, c);
            // The 13 neighbours after this cell in key order: each pair of cells is joined once.
            for (int dx = 0; dx <= 1; ++dx)
                for (int dy = dx == 0 ? 0 : -1; dy <= 1; ++dy)
                    for (int dz = dx == 0 && dy == 0 ? 1 : -1; dz <= 1; ++dz) {
                        if (iy + dy < 0 || iz + dz < 0)
                            continue;
                        const uint64_t key = CellKey(ix + dx, iy + dy, iz + dz);
                        const auto it = std::lower_bound(keys.begin() + c + 1, keys.end(), key);
                        if (it != keys.end() && *it == key)
                            join(c, static_cast<int>(it - keys.begin()));
                    }
        }
    }
    // Parts numbered in the order of their first point: each root is its set's smallest index.
    std::vector<int> label(points.size(), -1);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int root = sets.Find(i);
        label[static_cast<size_t>(i)] = root == i ? count++ : label[static_cast<size_t>(root)];
    }
    return label;
}
