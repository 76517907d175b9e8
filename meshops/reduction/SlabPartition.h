#pragma once
// The slab partition of the parallel vertex-removal reductions. The points are sorted along
// one box axis (equal coordinates keep the candidates' order) and cut into partCount slabs of
// equal count; a point whose triangles all stay inside its own slab goes into that slab's
// list, every other point into the last list (index partCount), which is reduced after the
// slabs. Two points in different slab lists then never share a triangle or a neighbour, so
// the slabs can be reduced at the same time without locks. Point type P has floats x, y, z in
// a row and an int state; the states are borrowed (each point's slab index while sameSlab
// runs) and put back.

#include <algorithm>
#include <cstddef>
#include <vector>

// The axis of the largest extent: x when it beats both others, else y when it beats both,
// else z (equal extents fall to the later axis).
inline int LongestAxis(float dx, float dy, float dz)
{
    return (dx > dy && dx > dz) ? 0 : (dy > dx && dy > dz) ? 1 : 2;
}

// sameSlab(p) answers whether every corner of every triangle of p has p's state.
template <class P, class SameSlab>
void PartitionIntoSlabs(const std::vector<P*>& candidates, int axis, int partCount, int threads,
                        std::vector<std::vector<P*>>& parts, SameSlab&& sameSlab)
{
    parts.assign(static_cast<size_t>(partCount) + 1, {});
    if (partCount == 1) {
        parts[0] = candidates;
        return;
    }
    std::vector<P*> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [axis](const P* a, const P* b) { return (&a->x)[axis] < (&b->x)[axis]; });
    const size_t c = sorted.size();
    const size_t chunk = std::max<size_t>(1, (c + static_cast<size_t>(partCount) - 1) / static_cast<size_t>(partCount));
    std::vector<int> saved(c);
    for (size_t i = 0; i < c; ++i) {
        saved[i] = sorted[i]->state;
        sorted[i]->state = static_cast<int>(i / chunk);
    }
    std::vector<int> partOf(c);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (long long i = 0; i < static_cast<long long>(c); ++i)
        partOf[i] = sameSlab(sorted[i]) ? sorted[i]->state : partCount;
    std::vector<size_t> counts(static_cast<size_t>(partCount) + 1, 0);
    for (int p : partOf)
        ++counts[p];
    for (int p = 0; p <= partCount; ++p)
        parts[p].reserve(counts[p]);
    for (size_t i = 0; i < c; ++i)
        parts[partOf[i]].push_back(sorted[i]);
    for (size_t i = 0; i < c; ++i)
        sorted[i]->state = saved[i];
}
