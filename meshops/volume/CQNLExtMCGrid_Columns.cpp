// The last step of scan conversion: one state for every grid point, and every crossed grid edge
// with both of its ends stored.
//
// A grid point without a voxel takes the state of the stored voxel before it, so along each
// column (i, j) the state only changes at stored voxels. The z rays bracket every crossing of
// their column; the x and y rays add voxels with their own view of the state. Where a ray family
// sees the solid otherwise than the z ray of the column (a thin wedge that one family crosses
// and the other grazes, a hit one ray misses), such a voxel changes the state of its column up
// to the next stored voxel, and neighbouring columns disagree at grid points none of them
// stores: a crossed grid edge without a stored end, which no cell lists, leaves a hole in the
// meshed surface. So
// 1. every voxel takes the state of its column's z ray there (the state of the nearest z voxel
//    at or below it, outside below the first);
// 2. a column whose last voxel is inside (its z ray kept an odd number of hits) gets an outside
//    voxel above it, so that no state runs on into the next columns;
// 3. neighbouring columns are compared along their whole length: where their states differ at
//    a height that neither stores, both ends are stored with the states they have.
// Crossings that do not separate an inside and an outside voxel are dropped at the end.
// Steps 1 and 3 change no state of the field, step 2 only the run above the column's end. Each
// step works per column in blocks joined in column order, so the volume is the same on any
// number of threads.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <cmath>

#include "meshops/volume/VolumeParallel.h"

namespace {

struct CAddition {
    int i, j, k;
    int state;
};

int StateOf(const CQNLVoxel& v)
{
    return v.dx > 0 ? 1 : -1;
}

void SetState(CQNLVoxel& v, int state)
{
    v.dx = state > 0 ? std::fabs(v.dx) : -std::fabs(v.dx);
    v.dy = state > 0 ? std::fabs(v.dy) : -std::fabs(v.dy);
    v.dz = state > 0 ? std::fabs(v.dz) : -std::fabs(v.dz);
}

// The columns of a lexicographic voxel order: their (i, j) and first positions (plus the end).
struct CColumns {
    std::vector<int> i, j, first;

    CColumns(const std::vector<CQNLVoxel>& voxels, const std::vector<int>& order)
    {
        for (size_t p = 0; p < order.size(); ++p) {
            const CQNLVoxel& v = voxels[order[p]];
            if (i.empty() || i.back() != v.i || j.back() != v.j) {
                i.push_back(v.i), j.push_back(v.j);
                first.push_back(static_cast<int>(p));
            }
        }
        first.push_back(static_cast<int>(order.size()));
    }
    int Count() const { return static_cast<int>(i.size()); }
    // The column (ci, cj), or -1 - (the number of columns before it) when it holds no voxel.
    int Find(int ci, int cj) const
    {
        int lo = 0, hi = Count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (i[mid] < ci || (i[mid] == ci && j[mid] < cj))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < Count() && i[lo] == ci && j[lo] == cj ? lo : -1 - lo;
    }
};

} // namespace

void CQNLExtMCGrid::BracketColumns(int zVoxels, std::vector<int>& order, int& flipped, int& added)
{
    flipped = added = 0;
    if (GetNumVoxels() == 0)
        return;
    const int threads = volume::Threads();
    const float res = m_fResolution;
    std::vector<int> flips(threads, 0); // voxels whose state changed
    std::vector<std::vector<CAddition>> additions(threads);
    // Adds the listed voxels in column order; the order is made again when any was new.
    auto addAll = [&]() {
        const int before = added;
        for (auto& list : additions) {
            for (const CAddition& a : list) {
                bool created = false;
                CQNLVoxel* v = FindOrAddVoxel(a.i, a.j, a.k, created);
                if (created) {
                    v->dx = v->dy = v->dz = a.state * res;
                    ++added;
                }
            }
            list.clear();
        }
        if (added > before)
            order = LexicographicOrder();
    };

    // Steps 1 and 2: the z ray's state for every voxel, an outside end for every column.
    {
        const CColumns columns(m_Voxels, order);
        const int maxK = m_MinIdx[2] + m_Extent[2] - 1;
        const bool ok = volume::ForBlocks(columns.Count(), threads, [&](int t, long begin, long end) {
            for (long c = begin; c < end; ++c) {
                int zState = 1;
                for (int p = columns.first[c]; p < columns.first[c + 1]; ++p) {
                    CQNLVoxel& v = m_Voxels[order[p]];
                    if (order[p] < zVoxels) {
                        zState = StateOf(v);
                    } else if (StateOf(v) != zState) {
                        SetState(v, zState);
                        ++flips[t];
                    }
                }
                const CQNLVoxel& last = m_Voxels[order[columns.first[c + 1] - 1]];
                if (StateOf(last) < 0 && last.k < maxK)
                    additions[t].push_back({last.i, last.j, last.k + 1, 1});
            }
        });
        if (!ok)
            throw std::bad_alloc();
        addAll();
    }

    // Step 3: both ends of every crossed edge between neighbouring columns stored.
    {
        const CColumns columns(m_Voxels, order);
        const int lo[2] = {m_MinIdx[0], m_MinIdx[1]};
        const int hi[2] = {m_MinIdx[0] + m_Extent[0] - 1, m_MinIdx[1] + m_Extent[1] - 1};
        // The state before the first voxel of the column at position c (or of the absent column
        // with c columns before it): the last voxel of the column before, outside when none.
        auto startState = [&](int c) { return c == 0 ? 1 : StateOf(m_Voxels[order[columns.first[c] - 1]]); };
        static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const bool ok = volume::ForBlocks(columns.Count(), threads, [&](int t, long begin, long end) {
            for (long c = begin; c < end; ++c) {
                const int ci = columns.i[c], cj = columns.j[c];
                for (int s = 0; s < 4; ++s) {
                    const int ni = ci + steps[s][0], nj = cj + steps[s][1];
                    if (ni < lo[0] || ni > hi[0] || nj < lo[1] || nj > hi[1])
                        continue;
                    const int n = columns.Find(ni, nj);
                    if (s >= 2 && n >= 0)
                        continue; // the pair is compared from the column before
                    // Merge the two columns' voxels by k; between two stored heights both
                    // states are constant.
                    int pa = columns.first[c], ea = columns.first[c + 1];
                    int pb = n >= 0 ? columns.first[n] : 0, eb = n >= 0 ? columns.first[n + 1] : 0;
                    int sa = startState(static_cast<int>(c)), sb = startState(n >= 0 ? n : -1 - n);
                    while (pa < ea || pb < eb) {
                        const int ka = pa < ea ? m_Voxels[order[pa]].k : INT32_MAX;
                        const int kb = pb < eb ? m_Voxels[order[pb]].k : INT32_MAX;
                        const int k = std::min(ka, kb);
                        if (ka == k)
                            sa = StateOf(m_Voxels[order[pa++]]);
                        if (kb == k)
                            sb = StateOf(m_Voxels[order[pb++]]);
                        if (sa == sb)
                            continue;
                        const int next = std::min(pa < ea ? m_Voxels[order[pa]].k : INT32_MAX,
                                                  pb < eb ? m_Voxels[order[pb]].k : INT32_MAX);
                        const int stop = std::min<long>(next, static_cast<long>(m_MinIdx[2]) + m_Extent[2]);
                        for (int kk = k + 1; kk < stop; ++kk) {
                            additions[t].push_back({ci, cj, kk, sa});
                            additions[t].push_back({ni, nj, kk, sb});
                        }
                    }
                }
            }
        });
        if (!ok)
            throw std::bad_alloc();
        addAll();
    }
    for (int f : flips)
        flipped += f;

    // Crossings whose grid edge no longer joins an inside and an outside voxel: the families
    // disagree within a hair of a grid point (a ray runs a thousandth of a voxel off its grid
    // line), and the z state won.
    std::vector<CQNLPt>& points = m_Crossings.m_Points;
    const long nPoints = static_cast<long>(points.size());
    std::vector<char> keep(nPoints, 0);
    const bool ok = volume::ForBlocks(nPoints, threads, [&](int, long begin, long end) {
        for (long p = begin; p < end; ++p) {
            const int state = points[p].state;
            const CQNLVoxel& v = m_Voxels[state / 3];
            const int axis = state % 3;
            const int up = FindVoxelIndex(v.i + (axis == 0), v.j + (axis == 1), v.k + (axis == 2));
            keep[p] = up >= 0 && StateOf(m_Voxels[up]) != StateOf(v);
        }
    });
    if (!ok)
        throw std::bad_alloc();
    size_t to = 0;
    for (long p = 0; p < nPoints; ++p)
        if (keep[p])
            points[to++] = points[p];
    points.resize(to);
}
