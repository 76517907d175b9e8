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
#include <memory>

#include "meshops/volume/CQNLVoxelColumns.h"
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

} // namespace

std::vector<int> CQNLExtMCGrid::BracketColumns(int zVoxels, int& flipped, int& added)
{
    flipped = added = 0;
    auto columns = std::make_unique<CQNLVoxelColumns>(*this);
    if (GetNumVoxels() == 0)
        return columns->Order();
    const int threads = volume::Threads();
    const float res = m_fResolution;
    std::vector<int> flips(threads, 0); // voxels whose state changed
    std::vector<std::vector<CAddition>> additions(threads);
    // Adds the listed voxels in column order; true when any was new.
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
        return added > before;
    };

    // Steps 1 and 2: the z ray's state for every voxel, an outside end for every column.
    {
        const CQNLVoxelColumns& cols = *columns;
        const int maxK = m_MinIdx[2] + m_Extent[2] - 1;
        const bool ok = volume::ForBlocks(cols.Count(), threads, [&](int t, long begin, long end) {
            for (long c = begin; c < end; ++c) {
                int zState = 1;
                for (int p = cols.First(c); p < cols.End(c); ++p) {
                    CQNLVoxel& v = m_Voxels[cols.Voxel(p)];
                    if (cols.Voxel(p) < zVoxels) {
                        zState = StateOf(v);
                    } else if (StateOf(v) != zState) {
                        SetState(v, zState);
                        ++flips[t];
                    }
                }
                const CQNLVoxel& last = m_Voxels[cols.Voxel(cols.End(c) - 1)];
                if (StateOf(last) < 0 && last.k < maxK)
                    additions[t].push_back({last.i, last.j, last.k + 1, 1});
            }
        });
        if (!ok)
            throw std::bad_alloc();
        if (addAll())
            columns = std::make_unique<CQNLVoxelColumns>(*this);
        else
            columns->RefreshSigns(*this);
    }

    // Step 3: both ends of every crossed edge between neighbouring columns stored.
    {
        const CQNLVoxelColumns& cols = *columns;
        const int lo[2] = {m_MinIdx[0], m_MinIdx[1]};
        const int hi[2] = {m_MinIdx[0] + m_Extent[0] - 1, m_MinIdx[1] + m_Extent[1] - 1};
        const long endK = static_cast<long>(m_MinIdx[2]) + m_Extent[2];
        static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const bool ok = volume::ForBlocks(cols.Count(), threads, [&](int t, long begin, long end) {
            for (long c = begin; c < end; ++c) {
                const int ci = cols.ColumnI(c), cj = cols.ColumnJ(c);
                for (int s = 0; s < 4; ++s) {
                    const int ni = ci + steps[s][0], nj = cj + steps[s][1];
                    if (ni < lo[0] || ni > hi[0] || nj < lo[1] || nj > hi[1])
                        continue;
                    const int n = cols.Find(ni, nj);
                    if (s >= 2 && n >= 0)
                        continue; // the pair is compared from the column before
                    // Merge the two columns' voxels by k; between two stored heights both
                    // states are constant.
                    int pa = cols.First(c), ea = cols.End(c);
                    int pb = n >= 0 ? cols.First(n) : 0, eb = n >= 0 ? cols.End(n) : 0;
                    int sa = cols.EntryState(c), sb = n >= 0 ? cols.EntryState(n) : cols.EntryStateAt(ni, nj);
                    while (pa < ea || pb < eb) {
                        const int ka = pa < ea ? cols.K(pa) : INT32_MAX;
                        const int kb = pb < eb ? cols.K(pb) : INT32_MAX;
                        const int k = std::min(ka, kb);
                        if (ka == k)
                            sa = cols.Sign(pa++);
                        if (kb == k)
                            sb = cols.Sign(pb++);
                        if (sa == sb)
                            continue;
                        const long next = std::min(pa < ea ? cols.K(pa) : INT32_MAX, pb < eb ? cols.K(pb) : INT32_MAX);
                        for (long kk = k + 1; kk < std::min(next, endK); ++kk) {
                            additions[t].push_back({ci, cj, static_cast<int>(kk), sa});
                            additions[t].push_back({ni, nj, static_cast<int>(kk), sb});
                        }
                    }
                }
            }
        });
        if (!ok)
            throw std::bad_alloc();
        if (addAll())
            columns = std::make_unique<CQNLVoxelColumns>(*this);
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
            const int up = columns->VoxelAt(v.i + (axis == 0), v.j + (axis == 1), v.k + (axis == 2));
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
    return columns->Order();
}
