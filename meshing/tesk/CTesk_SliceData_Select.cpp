// From the tracked parts to one closed line: join passes over all ordered pairs of parts (nearest
// end-to-start pairs first), trimming of parts that wrapped past their own start, closing of
// parts that miss a few slices, selection of the highest closed part and the check of its seam.
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "meshing/tesk/CTesk_SliceData.h"

namespace {

// Frees the parts without points and closes the list up in its old order. Parts behind a removed
// one move to a lower index, so index pairs built before the call no longer fit the list.
void RemoveEmptyParts(std::vector<PrepLinePart*>& parts)
{
    std::vector<PrepLinePart*> kept;
    for (PrepLinePart* part : parts)
        if (part->Size() == 0)
            delete part;
        else
            kept.push_back(part);
    parts.swap(kept);
}

// A count of zero or less removes nothing; callers rely on this when they pass Size() - n without
// testing whether the part reaches n. Both containers shrink together because entry i of each
// describes the same slice.
void DropFromEnd(PrepLinePart& part, int count)
{
    for (int k = 0; k < count && part.Size() > 0; ++k) {
        part.points.pop_back();
        part.indices.pop_back();
    }
}

} // namespace

// Quicksort in place. The pivot is a copy because the swaps may move the record it came from, and
// recursing only into the smaller side keeps the stack depth logarithmic. An empty list arrives as
// first 0, last -1 and is left at once.
void CTesk_SliceData::SortPairs(std::vector<PairRecord>& pairs, int first, int last)
{
    while (first < last) {
        const float pivot = pairs[static_cast<size_t>((first + last) / 2)].distance;
        int i = first, j = last;
        while (i <= j) {
            while (pairs[static_cast<size_t>(i)].distance < pivot)
                ++i;
            while (pairs[static_cast<size_t>(j)].distance > pivot)
                --j;
            if (i <= j)
                std::swap(pairs[static_cast<size_t>(i++)], pairs[static_cast<size_t>(j--)]);
        }
        // Recurse into the smaller side, loop on the larger.
        if (j - first < last - i) {
            SortPairs(pairs, first, j);
            first = i;
        } else {
            SortPairs(pairs, i, last);
            last = j;
        }
    }
}

void CTesk_SliceData::TryConnect(PrepLinePart& A, PrepLinePart& B, int a, float b, int c)
{
    TryPair(A, B, a, b, c, false);
}

void CTesk_SliceData::TryConnectSteep(PrepLinePart& A, PrepLinePart& B, int a, float b, int c)
{
    TryPair(A, B, a, b, c, true);
}

// Joins the end of A to the start of B if their slices allow it. Success is not returned:
// ConnectPass recognises a join by the changed size of either part.
void CTesk_SliceData::TryPair(PrepLinePart& A, PrepLinePart& B, int a, float b, int c, bool steep)
{
    const int n = GetNumSlices();
    if (A.Size() == 0 || B.Size() == 0)
        return;
    // A part lying inside the other's range is never joined to it.
    const int sA = A.startSlice, eA = sA + A.Size() - 1, sB = B.startSlice, eB = sB + B.Size() - 1;
    // Both ends of B can lie in A although B runs the long way round. With 100 slices, A on 10 to
    // 50 and B from 40 on to 15, B also covers slice 51, the one after A, so it is not inside A
    // and the pair goes on.
    if (IsSliceInRange(sA, eA, sB) && IsSliceInRange(sA, eA, eB) && !IsSliceInRange(sB, eB, (sA + A.Size()) % n))
        return;
    if (IsSliceInRange(sB, eB, sA) && IsSliceInRange(sB, eB, eA) && !IsSliceInRange(sA, eA, (sB + B.Size()) % n))
        return;
    if (A.Size() == n || B.Size() == n)
        return;
    int removed = 0;
    if (IsSliceInRange(sA, eA, sB)) {
        // The overlapping join takes the factor before the gap limit, the non-overlapping one
        // after it. int and float convert silently, so a swapped pair of arguments would still
        // compile.
        if (steep)
            ConnectSteepOverlapping(A, B, a, c, removed);
        else
            ConnectOverlapping(A, B, b, a, c, removed);
    }
    // Measured from the current sizes, not from eA and sB, because the overlap step above may have
    // changed the parts.
    const int gap = SliceDistance(A.startSlice + A.Size() - 1, B.startSlice);
    if (gap < 1 || gap > a)
        return;
    if (steep)
        ConnectSteepNonOverlapping(A, B, a, c);
    else
        ConnectNonOverlapping(A, B, a, b, c);
}

// Each round measures every ordered pair, tries them from the nearest on and stops at the first
// one that changes a size. Rounds repeat until one goes through all pairs without a change. Three
// parts give six pairs, since end of p to start of q and end of q to start of p are different
// joins.
void CTesk_SliceData::ConnectPass(std::vector<PrepLinePart*>& parts, int a, float b, int c, bool steep)
{
    float fixedLargest = -1;
    for (bool changed = true; changed;) {
        changed = false;
        const int count = static_cast<int>(parts.size());
        std::vector<PairRecord> pairs;
        float largest = 0;
        for (int p = 0; p < count; ++p)
            for (int q = 0; q < count; ++q) {
                if (p == q)
                    continue;
                const PrepLinePart &P = *parts[static_cast<size_t>(p)], &Q = *parts[static_cast<size_t>(q)];
                float d = -1;
                if (P.Size() > 0 && Q.Size() > 0) {
                    d = m_TeskMath.SquaredDistance(P.points.back(), Q.points.front());
                    largest = std::max(largest, d);
                }
                pairs.push_back({p, q, d});
            }
        if (steep && fixedLargest < 0)
            fixedLargest = largest;
        // Pairs with an empty part carry -1 and would otherwise sort to the front. In the
        // non-steep pass they end up behind all measured ones, for example at 41 when the largest
        // distance is 40.
        for (PairRecord& r : pairs)
            if (r.distance < 0)
                r.distance = (steep ? fixedLargest : largest) + 1;
        SortPairs(pairs, 0, static_cast<int>(pairs.size()) - 1);
        for (const PairRecord& r : pairs) {
            PrepLinePart &A = *parts[static_cast<size_t>(r.first)], &B = *parts[static_cast<size_t>(r.second)];
            A.partNumber = r.first;
            B.partNumber = r.second;
            const int la = A.Size(), lb = B.Size();
            if (steep)
                TryConnectSteep(A, B, a, b, c);
            else
                TryConnect(A, B, a, b, c);
            // After a join the distances of the remaining pairs are out of date, and the list may
            // shrink below, so the round ends here and the pairs are built anew.
            if (A.Size() != la || B.Size() != lb) {
                changed = true;
                break;
            }
        }
        if (!steep)
            RemoveEmptyParts(parts);
    }
    RemoveEmptyParts(parts);
}

void CTesk_SliceData::ConnectParts(std::vector<PrepLinePart*>& parts, int a, float b, int c)
{
    ConnectPass(parts, a, b, c, false);
}

void CTesk_SliceData::ConnectPartsSteep(std::vector<PrepLinePart*>& parts, int a, float b, int c)
{
    ConnectPass(parts, a, b, c, true);
}

// Joins the part to a copy of itself, so the two-part overlap join can find where its tail meets
// its own head. The steep variant runs only if the plain one fails; if both fail the part stays
// longer than n.
void CTesk_SliceData::TrimWrappedPart(PrepLinePart& part, int a, float factor, int c)
{
    const int n = GetNumSlices();
    PrepLinePart copy;
    CopyPart(part, copy);
    int removed = 0;
    if (!ConnectOverlapping(part, copy, factor, a, c, removed) && !ConnectSteepOverlapping(part, copy, a, c, removed))
        return;
    if (removed < part.Size())
        DropFromEnd(part, removed);
    // Whatever still exceeds one turn comes off the front, and the start slice moves along. With n
    // = 100, a part of 104 points starting at slice 98 loses four points and then starts at slice
    // 2.
    while (part.Size() > n) {
        part.points.pop_front();
        part.indices.pop_front();
        part.startSlice = (part.startSlice + 1) % n;
    }
}

// Bridges the gap between the part's end and its own start by joining a copy behind it. If the
// join brings a part of 97 points to 197 with n = 100, the last 97 go again; if the size stays
// below n, nothing is cut.
void CTesk_SliceData::CloseShortPart(PrepLinePart& part, int a, float factor, int c)
{
    const int n = GetNumSlices();
    PrepLinePart copy;
    CopyPart(part, copy);
    if (!ConnectNonOverlapping(part, copy, a, factor, c))
        ConnectSteepNonOverlapping(part, copy, a, c);
    if (part.Size() >= n)
        m_pMonitor->LogFormat("Closed to short Prepline %i\n", part.partNumber);
    DropFromEnd(part, part.Size() - n);
}

// Expects a part of exactly n points. Entry n + i lies one full turn after entry i and so in the
// same slice, which lets the entries computed across the seam replace the first c + 1 without
// touching startSlice. Without a join there is nothing beyond n to copy.
void CTesk_SliceData::RefineSeam(PrepLinePart& part, int a, float factor, int c)
{
    const int n = GetNumSlices();
    PrepLinePart copy;
    CopyPart(part, copy);
    ConnectNonOverlapping(part, copy, a, factor, c);
    for (int i = 0; i <= c; ++i)
        if (n + i < part.Size()) {
            part.points[static_cast<size_t>(i)] = part.points[static_cast<size_t>(n + i)];
            part.indices[static_cast<size_t>(i)] = part.indices[static_cast<size_t>(n + i)];
        }
    DropFromEnd(part, part.Size() - n);
}

// Accepts a seam whose height jump is at most factor slice arcs. A larger jump passes only if both
// ends are steep, at least 0.5, and lean towards each other.
bool CTesk_SliceData::CheckSeam(const PrepLinePart& part, float factor)
{
    const int L = part.Size();
    if (L == 0)
        return false;
    auto u = [&](int i) { return part.points[static_cast<size_t>(i)]->x; };
    const float arc = SliceArc(part.points.front()->y);
    const float jump = std::fabs(u(0) - u(L - 1));
    if (jump <= factor * arc)
        return true;
    if (L < 3)
        return false;
    // Slopes over two slices, both taken towards the seam. For an arc of 0.05, a start with u(0) =
    // 1 and u(2) = 0.9 gives t = 1, and an end with u(L-1) = 2 and u(L-3) = 2.1 gives q = -1: the
    // higher end falls, the lower one rises, and the jump is accepted.
    const float t = (u(0) - u(2)) / (2 * arc), q = (u(L - 1) - u(L - 3)) / (2 * arc);
    if (std::fabs(t) < 0.5f || std::fabs(q) < 0.5f)
        return false;
    return u(L - 1) > u(0) ? (t > 0 && q < 0) : (t < 0 && q > 0);
}

// Only parts of exactly n points compete, so the smallest sum of x is also the smallest mean. On
// equal sums the earlier part stays; -1 means that no part is closed.
int CTesk_SliceData::SelectClosedPart(const std::vector<PrepLinePart*>& parts)
{
    const int n = GetNumSlices();
    int best = -1;
    double bestSum = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (parts[k]->Size() != n)
            continue;
        double sum = 0;
        for (const CTesk_Point* p : parts[k]->points)
            sum += p->x;
        if (best < 0 || sum < bestSum)
            best = static_cast<int>(k), bestSum = sum;
    }
    if (best < 0)
        m_pMonitor->Log("\n*** No closed PL\n\n");
    return best;
}

// Trimming comes first because it can leave a part just under n, which the second test then closes
// in the same turn. With n = 100 and a = 5, sizes 95 to 99 are closed.
void CTesk_SliceData::ClosePartsOfList(std::vector<PrepLinePart*>& parts, float x, int a, float b, int c)
{
    const int n = GetNumSlices();
    for (PrepLinePart* part : parts) {
        if (part->Size() > n)
            TrimWrappedPart(*part, a, x, c);
        if (part->Size() >= n - a && part->Size() < n)
            CloseShortPart(*part, a, b, c);
    }
}

// The steep joins run only if the plain ones give no closed part, and they start from the parts as
// the first stage left them. A failed seam check ends the search without that second stage. The
// result still belongs to the list, so the caller must copy it before deleting the parts.
PrepLinePart* CTesk_SliceData::ConnectAndSelect(std::vector<PrepLinePart*>& parts, float x, int a, float b, int c)
{
    ConnectParts(parts, a, b, c);
    ClosePartsOfList(parts, x, a, b, c);
    int selected = SelectClosedPart(parts);
    if (selected < 0) {
        ConnectPartsSteep(parts, a, b, c);
        ClosePartsOfList(parts, x, a, b, c);
        selected = SelectClosedPart(parts);
        if (selected < 0)
            return nullptr;
    }
    PrepLinePart* part = parts[static_cast<size_t>(selected)];
    RefineSeam(*part, a, b, c);
    if (!CheckSeam(*part, 10)) {
        m_pMonitor->Log("\n*** Big Gap in PL\n\n");
        return nullptr;
    }
    return part;
}
