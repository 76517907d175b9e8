// Thinning of a random surface sample. The points are filed in cubic cells; a kept point within
// s of a point lies in the point's cell or, on each axis, in the neighbour on the side the point
// lies within s (and rounding) of. The walk over the points has to run in their order on one
// thread, and most of its time went into finding a cell's last kept point in a hash table (a
// cache miss a look-up). So the cells are first numbered densely from their sorted codes, each
// with its 26 neighbours' numbers (on all threads), and the walk reads small arrays. A cloud
// whose cells cannot be coded in 64 bits, or with a point that is not finite, keys its cells by
// a hash as before. Which cells a point looks into changes nothing it finds: every kept point
// within s lies in one of them either way, and the choice among them does not depend on the
// order in which they are met.
#include "geometry/meshfunc/QnlThinSample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <omp.h>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/services/QnlFreshArray.h"
#include "core/services/QnlRadixSort.h"
#include "core/services/QnlThreads.h"
#include "objects/CObjPtCloud.h"

namespace {

// A kept point with its position and normal as kept (read without going to out).
struct SKept {
    float p[3], n[3];
    int index;    // in out
    int next;     // the kept point before it in the same cell (-1: none)
    float sum[3]; // normals absorbed, its own included
};

// Cells at least twice the spacing wide and never finer than two millionths of the cloud's
// extent, so that a tiny spacing neither overflows the cell coordinates nor crowds all points
// into one cell.
class CCellGeometry {
public:
    CCellGeometry(const CObjPtCloud& raw, float s)
    {
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (size_t i = 0; i < raw.m_Points.size(); ++i) {
            const float* p = &raw.m_Points[i].x;
            for (int a = 0; a < 3; ++a) {
                lo[a] = i == 0 ? p[a] : std::min(lo[a], p[a]);
                hi[a] = i == 0 ? p[a] : std::max(hi[a], p[a]);
            }
        }
        std::copy(lo, lo + 3, m_Lo);
        const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30f});
        m_CellSize = 2.0 * std::max(static_cast<double>(s), extent * 1e-6);
        // Beyond the rounding of the coordinates' differences from lo.
        m_Reach = static_cast<double>(s) * (1.0 + 1e-6) + extent * 1e-6;
    }

    // The point's cell (c); per axis a, bit 2a set where the point lies within reach of the
    // cell below, bit 2a + 1 where of the cell above.
    unsigned Place(const CQNLPt& p, int64_t* c) const
    {
        const float* P = &p.x;
        unsigned sides = 0;
        for (int a = 0; a < 3; ++a) {
            const double t = (P[a] - m_Lo[a]) / m_CellSize;
            const double floor = std::floor(t);
            c[a] = static_cast<int64_t>(floor);
            if ((t - floor) * m_CellSize < m_Reach)
                sides |= 1u << (2 * a);
            if ((1.0 - (t - floor)) * m_CellSize < m_Reach)
                sides |= 2u << (2 * a);
        }
        return sides;
    }

private:
    float m_Lo[3];
    double m_CellSize, m_Reach;
};

// Calls visit(dx, dy, dz) for the neighbours that Place's side bits name, while it returns true.
template <class Fn>
void VisitSides(unsigned sides, Fn&& visit)
{
    const int from[3] = {sides & 1u ? -1 : 0, sides & 4u ? -1 : 0, sides & 16u ? -1 : 0};
    const int to[3] = {sides & 2u ? 1 : 0, sides & 8u ? 1 : 0, sides & 32u ? 1 : 0};
    for (int dx = from[0]; dx <= to[0]; ++dx)
        for (int dy = from[1]; dy <= to[1]; ++dy)
            for (int dz = from[2]; dz <= to[2]; ++dz)
                if ((dx != 0 || dy != 0 || dz != 0) && !visit(dx, dy, dz))
                    return;
}

// Cell key -> the last kept point of the cell (-1: none), open addressing with linear probing.
// Cells sharing a key share a chain: their points are looked at, and ruled out by distance.
class CCellHeads {
public:
    CCellHeads() : m_Slots(1024, {0, -1}) {}

    int Find(uint64_t key) const
    {
        for (size_t i = Home(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            if (m_Slots[i].head < 0 || m_Slots[i].key == key)
                return m_Slots[i].head;
        }
    }

    // The head of the key's cell, made (-1) when new.
    int& Slot(uint64_t key)
    {
        if (2 * (m_nUsed + 1) > m_Slots.size())
            Grow();
        size_t i = Home(key);
        while (m_Slots[i].head >= 0 && m_Slots[i].key != key)
            i = (i + 1) & (m_Slots.size() - 1);
        if (m_Slots[i].head < 0) {
            m_Slots[i].key = key;
            ++m_nUsed;
        }
        return m_Slots[i].head;
    }

private:
    // A key and its head side by side: a look-up reads one place.
    struct SSlot {
        uint64_t key;
        int head;
    };
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_Slots.size() - 1); }

    void Grow()
    {
        std::vector<SSlot> slots(2 * m_Slots.size(), {0, -1});
        slots.swap(m_Slots);
        for (const SSlot& slot : slots)
            if (slot.head >= 0) {
                size_t j = Home(slot.key);
                while (m_Slots[j].head >= 0)
                    j = (j + 1) & (m_Slots.size() - 1);
                m_Slots[j] = slot;
            }
    }

    std::vector<SSlot> m_Slots;
    size_t m_nUsed = 0;
};

// Cells found by a hashed key of their coordinates: any cloud.
class CKeyedCells {
public:
    explicit CKeyedCells(const CCellGeometry& geometry) : m_Geometry(geometry) {}

    // Calls scan(head) for the point's own cell, then for the neighbours within reach, while
    // scan returns true.
    template <class Fn>
    void Visit(size_t, const CQNLPt& p, Fn&& scan)
    {
        const unsigned sides = m_Geometry.Place(p, m_C);
        if (scan(m_Heads.Find(Key(0, 0, 0))))
            VisitSides(sides, [&](int dx, int dy, int dz) { return scan(m_Heads.Find(Key(dx, dy, dz))); });
    }

    // The head of the cell of the point visited last.
    int& OwnHead(size_t) { return m_Heads.Slot(Key(0, 0, 0)); }

private:
    uint64_t Key(int dx, int dy, int dz) const
    {
        return (static_cast<uint64_t>(m_C[0] + dx) * 73856093u) ^ (static_cast<uint64_t>(m_C[1] + dy) * 19349663u) ^
               (static_cast<uint64_t>(m_C[2] + dz) * 83492791u);
    }

    const CCellGeometry& m_Geometry;
    CCellHeads m_Heads;
    int64_t m_C[3] = {0, 0, 0};
};

// Cells numbered densely (in the order of their codes) with their neighbours' numbers.
class CNumberedCells {
public:
    // Numbers the cells of raw's points on `threads` threads; false (and nothing to use) when a
    // point is not finite or the cells' codes and the points' indices do not fit 64 bits.
    bool Build(const CObjPtCloud& raw, const CCellGeometry& geometry, int threads);

    // As CKeyedCells::Visit, for the i-th point.
    template <class Fn>
    void Visit(size_t i, const CQNLPt&, Fn&& scan)
    {
        const uint32_t word = m_Word[i];
        const uint32_t cell = word & kCellMask;
        if (!scan(m_Heads[cell]))
            return;
        const int* around = &m_Around[27 * static_cast<size_t>(cell)];
        VisitSides(word >> kSidesShift, [&](int dx, int dy, int dz) {
            const int beside = around[(dx + 1) * 9 + (dy + 1) * 3 + dz + 1];
            return scan(beside < 0 ? -1 : m_Heads[static_cast<size_t>(beside)]);
        });
    }

    // The head of the i-th point's cell.
    int& OwnHead(size_t i) { return m_Heads[m_Word[i] & kCellMask]; }

private:
    static constexpr unsigned kSidesShift = 26;
    static constexpr uint32_t kCellMask = (1u << kSidesShift) - 1;
    // Cell coordinates beyond this are not coded (they never come from the cell geometry,
    // whose cells are at least two millionths of the extent wide).
    static constexpr int64_t kMaxCoordinate = int64_t{1} << 20;

    void NumberCells(const uint64_t* sorted, size_t n, int indexBits, int threads);
    void FindNeighbours(int64_t stepY, int64_t stepX, int threads);

    std::unique_ptr<uint32_t[]> m_Word;  // a point's cell number, its side bits above
    std::unique_ptr<int64_t[]> m_Codes;  // a cell's code, ascending
    std::unique_ptr<int[]> m_Around;     // a cell's 27 neighbours (dx+1)*9 + (dy+1)*3 + dz+1, -1: empty
    std::vector<int> m_Heads;            // a cell's last kept point, -1: none
    size_t m_nCells = 0;
};

bool CNumberedCells::Build(const CObjPtCloud& raw, const CCellGeometry& geometry, int threads)
{
    const std::vector<CQNLPt>& pts = raw.m_Points;
    const size_t n = pts.size();
    if (n == 0 || n > kCellMask)
        return false;
    m_Word = QnlFreshArray::Of<uint32_t>(n);
    int64_t top[3] = {0, 0, 0};
    bool usable = true;
#pragma omp parallel num_threads(threads)
    {
        int64_t mine[3] = {0, 0, 0};
        bool ok = true;
#pragma omp for schedule(static)
        for (size_t i = 0; i < n; ++i) {
            const CQNLPt& p = pts[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                ok = false;
                continue;
            }
            int64_t c[3];
            m_Word[i] = geometry.Place(p, c) << kSidesShift;
            for (int a = 0; a < 3; ++a) {
                ok = ok && c[a] >= 0 && c[a] <= kMaxCoordinate;
                mine[a] = std::max(mine[a], c[a]);
            }
        }
#pragma omp critical
        {
            usable = usable && ok;
            for (int a = 0; a < 3; ++a)
                top[a] = std::max(top[a], mine[a]);
        }
    }
    if (!usable)
        return false;
    // A cell's code counts its coordinates from one below the lowest, so that every
    // neighbour's code is its own code plus a fixed step.
    const int64_t range[3] = {top[0] + 3, top[1] + 3, top[2] + 3};
    const int indexBits = QnlRadixSort::BitsFor(n - 1);
    const int codeBits = QnlRadixSort::BitsFor(static_cast<uint64_t>(range[0] * range[1] * range[2] - 1));
    if (indexBits + codeBits > 64)
        return false;
    std::unique_ptr<uint64_t[]> items = QnlFreshArray::Of<uint64_t>(n), spare = QnlFreshArray::Of<uint64_t>(n);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (size_t i = 0; i < n; ++i) {
        int64_t c[3];
        geometry.Place(pts[i], c);
        const uint64_t code = static_cast<uint64_t>(((c[0] + 1) * range[1] + c[1] + 1) * range[2] + c[2] + 1);
        items[i] = code << indexBits | i;
    }
    QnlRadixSort::SortByBits(items, spare, n, indexBits, codeBits, threads);
    spare.reset();
    NumberCells(items.get(), n, indexBits, threads);
    items.reset();
    FindNeighbours(range[2], range[1] * range[2], threads);
    m_Heads.assign(m_nCells, -1);
    return true;
}

// A cell for every run of one code in the sorted items; every point gets its cell's number.
void CNumberedCells::NumberCells(const uint64_t* sorted, size_t n, int indexBits, int threads)
{
    const uint64_t indexMask = (uint64_t{1} << indexBits) - 1;
    const std::unique_ptr<uint32_t[]> starts = QnlRadixSort::RunStarts(sorted, n, indexBits, threads, m_nCells);
    m_Codes = QnlFreshArray::Of<int64_t>(m_nCells);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (size_t cell = 0; cell < m_nCells; ++cell) {
        m_Codes[cell] = static_cast<int64_t>(sorted[starts[cell]] >> indexBits);
        for (uint32_t k = starts[cell]; k < starts[cell + 1]; ++k)
            m_Word[sorted[k] & indexMask] |= static_cast<uint32_t>(cell);
    }
}

// Each cell's 27 neighbours from the sorted codes: for each of the nine rows (dx, dy) a cursor
// that only moves on as the cells' codes grow.
void CNumberedCells::FindNeighbours(int64_t stepY, int64_t stepX, int threads)
{
    const size_t m = m_nCells;
    m_Around = QnlFreshArray::Of<int>(27 * m);
    const int64_t* codes = m_Codes.get();
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num(), team = omp_get_num_threads();
        const size_t first = m * static_cast<size_t>(t) / static_cast<size_t>(team);
        const size_t last = m * static_cast<size_t>(t + 1) / static_cast<size_t>(team);
        int64_t step[9];
        size_t at[9];
        for (int r = 0; r < 9; ++r) {
            step[r] = (r / 3 - 1) * stepX + (r % 3 - 1) * stepY;
            at[r] = first < last ? static_cast<size_t>(std::lower_bound(codes, codes + m, codes[first] + step[r] - 1) - codes) : m;
        }
        for (size_t k = first; k < last; ++k) {
            int* around = &m_Around[27 * k];
            for (int r = 0; r < 9; ++r) {
                const int64_t below = codes[k] + step[r] - 1;
                size_t j = at[r];
                while (j < m && codes[j] < below)
                    ++j;
                at[r] = j;
                for (int dz = 0; dz < 3; ++dz) {
                    while (j < m && codes[j] < below + dz)
                        ++j;
                    around[3 * r + dz] = j < m && codes[j] == below + dz ? static_cast<int>(j) : -1;
                }
            }
        }
    }
}

// The walk over the raw points in order: the nearest kept point within s (whose normal agrees,
// for the curvature sample) absorbs the point, of equally near ones the first kept; else the
// point is kept. The curvature sample only asks whether there is one: the first found answers.
template <class Cells>
void Walk(const CObjPtCloud& raw, float s, const float* minDot, Cells& cells, std::vector<SKept>& kept, CObjPtCloud* out)
{
    const float s2 = s * s;
    for (size_t i = 0; i < raw.m_Points.size(); ++i) {
        const CQNLPt& p = raw.m_Points[i];
        long best = -1;
        float bestSq = s2;
        cells.Visit(i, p, [&](int head) {
            for (int k = head; k >= 0; k = kept[static_cast<size_t>(k)].next) {
                const SKept& q = kept[static_cast<size_t>(k)];
                const float d2 = (q.p[0] - p.x) * (q.p[0] - p.x) + (q.p[1] - p.y) * (q.p[1] - p.y) + (q.p[2] - p.z) * (q.p[2] - p.z);
                if (d2 >= s2 || d2 > bestSq || (d2 == bestSq && best >= 0 && k > best))
                    continue;
                if (minDot && q.n[0] * p.nx + q.n[1] * p.ny + q.n[2] * p.nz < *minDot)
                    continue;
                best = k;
                bestSq = d2;
                if (minDot)
                    return false;
            }
            return true;
        });
        if (best >= 0) {
            if (!minDot) {
                SKept& k = kept[static_cast<size_t>(best)];
                k.sum[0] += p.nx;
                k.sum[1] += p.ny;
                k.sum[2] += p.nz;
            }
            continue;
        }
        const int index = static_cast<int>(kept.size());
        int& head = cells.OwnHead(i);
        kept.push_back({{p.x, p.y, p.z}, {p.nx, p.ny, p.nz}, static_cast<int>(out->m_Points.size()), head, {p.nx, p.ny, p.nz}});
        head = index;
        out->AddPoint(p);
    }
}

} // namespace

void QnlThinSample::Thin(const CObjPtCloud& raw, float s, const float* minDot, CObjPtCloud* out)
{
    const CCellGeometry geometry(raw, s);
    std::vector<SKept> kept;
    const size_t first = out->m_Points.size();
    {
        CNumberedCells numbered;
        if (numbered.Build(raw, geometry, QnlThreads::For(raw.m_Points.size()))) {
            Walk(raw, s, minDot, numbered, kept, out);
        } else {
            CKeyedCells keyed(geometry);
            Walk(raw, s, minDot, keyed, kept, out);
        }
    }
    if (!minDot) {
        const CQNLMathCore math;
        for (const SKept& k : kept) {
            CQNLPt& q = out->m_Points[static_cast<size_t>(k.index)];
            float n[3] = {k.sum[0], k.sum[1], k.sum[2]};
            if (math.Normalize(n[0], n[1], n[2]) == 0) {
                q.nx = n[0];
                q.ny = n[1];
                q.nz = n[2];
            }
        }
    }
    if (out->m_Points.size() > first)
        out->CalcBoundingBox();
}
