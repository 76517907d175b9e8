// Joining two line parts end to start where their heights agree: plain joins within a height
// tolerance, and "steep" joins for flanks where the line climbs or falls quickly. A successful
// join cuts the first part back to the junction, fills the slices between the two junction
// points and moves the second part's points into the first.
#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "meshing/tesk/CTesk_SliceData.h"

namespace {

enum PairRule { kPlain, kSteepOverlapping, kSteepNonOverlapping };

} // namespace

// The shorter way round the circle, at most n / 2. Reducing twice also handles negative slice
// numbers. With n = 100, slices 98 and 3 give min(95, 195, 5) = 5.
int CTesk_SliceData::SliceDistance(int x, int y) const
{
    const int n = GetNumSlices();
    const int xm = (x % n + n) % n, ym = (y % n + n) % n;
    return std::min({std::abs(ym - xm), std::abs(ym - n - xm), std::abs(n + ym - xm)});
}

// Positive when y lies ahead of x on the shorter way: with n = 100, 98 to 3 is 5 and 3 to 98 is
// -5. Exactly opposite slices count as ahead.
int CTesk_SliceData::SignedSliceDistance(int x, int y) const
{
    const int n = GetNumSlices();
    const int d = SliceDistance(x, y);
    const int xm = (x % n + n) % n, ym = (y % n + n) % n;
    return (xm + d == ym || (xm + d) % n == ym) ? d : -d;
}

bool CTesk_SliceData::IsSliceInRange(int first, int last, int c) const
{
    const int n = GetNumSlices();
    int cm = (c % n + n) % n;
    if (first <= cm && cm <= last)
        return true;
    // The range may run past n, as a part's end slice does. With n = 100 and the range 95 to 104,
    // slice 2 is tested as 102.
    if (last >= n && cm < first)
        cm += n;
    return first <= cm && cm <= last;
}

// Counts forwards only, 0 to n - 1, unlike SliceDistance: with n = 100, from slice 50 to slice 48
// it is 98, not 2.
int CTesk_SliceData::ForwardGap(int x, int y) const
{
    const int n = GetNumSlices();
    return (((y % n) - (x % n)) % n + n) % n;
}

void CTesk_SliceData::FillGap(std::deque<CTesk_Point*>& points, std::deque<int>& indices, const CTesk_Point& p1,
                              const CTesk_Point& p2, int first, int count)
{
    if (count <= 0)
        return;
    // count points split the way into count + 1 steps, and the end points are not added: for u
    // from 0 to 4 and count = 3 the targets are 1, 2 and 3.
    const float du = (p2.x - p1.x) / static_cast<float>(count + 1), dv = (p2.y - p1.y) / static_cast<float>(count + 1);
    for (int i = 0; i < count; ++i) {
        int index = -1;
        CTesk_Point* p = NearestPointInSlice(first + i, p1.x + static_cast<float>(i + 1) * du,
                                             p1.y + static_cast<float>(i + 1) * dv, index);
        if (!p)
            continue;  // every slice of a finished slicing has a profile
        points.push_back(p);
        indices.push_back(index);
    }
}

// Tries the elements of A from iFirst on against those of B up to jLast. On equal height
// differences the first pair found stays, and bi and bj are left untouched when nothing fits.
bool CTesk_SliceData::BestPair(PrepLinePart& A, PrepLinePart& B, int iFirst, int jLast, int a, float b, int kind,
                               int& bi, int& bj)
{
    const int LA = A.Size(), LB = B.Size();
    float best = 0;
    bool found = false;
    for (int i = std::max(0, iFirst); i < LA; ++i)
        for (int j = 0; j <= std::min(jLast, LB - 1); ++j) {
            // Uses the shorter way in either direction, so the slice of B's point may also lie
            // before that of A's.
            if (SliceDistance(A.startSlice + i, B.startSlice + j) > a)
                continue;
            const float F = A.points[static_cast<size_t>(i)]->x, Q = B.points[static_cast<size_t>(j)]->x;
            const float E = SliceArc(A.points[static_cast<size_t>(i)]->y);
            const float dh = std::fabs(F - Q);
            if (kind == kPlain) {
                // The tolerance grows with the radius through the slice arc: E = 0.1 and b = 1.5
                // allow a difference below 0.3.
                if (!(dh < E * 2 * b))
                    continue;
            } else {
                // The slopes below reach two elements back in A and two ahead in B.
                if (i < 2 || LB < j + 3)
                    continue;
                const float G = (F - A.points[static_cast<size_t>(i - 2)]->x) / (2 * E);
                // H is measured backwards, from element j + 2 to j, so a line that keeps its
                // direction across the junction has G and H of opposite signs.
                const float H = (Q - B.points[static_cast<size_t>(j + 2)]->x) / (2 * E);
                if (dh > 25 * E)
                    continue;
                if (kind == kSteepOverlapping) {
                    // Here one steep side is enough, while the non-overlapping rule below wants
                    // both slopes to reach 0.5.
                    if (std::fabs(G) < 0.5f && std::fabs(H) < 0.5f)
                        continue;
                    if (F < Q ? !(G > 0 || H < 0) : !(G < 0 && H > 0))
                        continue;
                } else {
                    if (std::fabs(G) < 0.5f || std::fabs(H) < 0.5f)
                        continue;
                    // Both slopes must run the way the junction itself goes: if B's point has the
                    // larger u, A must be gaining u on arrival and B must go on gaining it.
                    if (F < Q ? !(G > 0 && H < 0) : !(G < 0 && H > 0))
                        continue;
                }
            }
            if (!found || dh < best)
                found = true, best = dh, bi = i, bj = j;
        }
    return found;
}

// Expects i and j to be valid elements. A keeps its start slice, so everything appended must
// continue its slice numbers without a break.
void CTesk_SliceData::JoinAt(PrepLinePart& A, PrepLinePart& B, int i, int j, bool overlapping, const char* label,
                             int* removed)
{
    const int sA = A.startSlice, eA = A.startSlice + A.Size() - 1;
    const int sB = B.startSlice, eB = B.startSlice + B.Size() - 1;
    m_pMonitor->LogFormat(label, A.partNumber, sA, eA, B.partNumber, sB, eB);
    const int u = sA + i, o = sB + j;
    // Taken before the cut, which may remove A's element i. The parts do not own their points, so
    // the pointers stay valid.
    CTesk_Point* p1 = A.points[static_cast<size_t>(i)];
    CTesk_Point* p2 = B.points[static_cast<size_t>(j)];
    // Overlapping parts lose whatever A holds beyond the earlier of the two junction slices. For A
    // = 10 to 30, u = 28 and o = 27, the cut is max(2, 3) = 3 and A ends in slice 27.
    int cut = overlapping ? std::max(SignedSliceDistance(u, eA), SignedSliceDistance(o, eA)) : SignedSliceDistance(u, eA);
    cut = std::clamp(cut, 0, A.Size());
    for (int k = 0; k < cut; ++k) {
        A.points.pop_back();
        A.indices.pop_back();
    }
    int from = j;
    // B's point lies ahead, so the slices strictly between are filled: u = 26 and o = 29 add two
    // points, for 27 and 28, and B follows from j.
    if (SignedSliceDistance(u, o) > 0)
        FillGap(A.points, A.indices, *p1, *p2, u + 1, SliceDistance(u, o) - 1);
    else if (overlapping)
        from = j + 1;  // A keeps its own point in slice o
    A.points.insert(A.points.end(), B.points.begin() + from, B.points.end());
    A.indices.insert(A.indices.end(), B.indices.begin() + from, B.indices.end());
    // An emptied B fails the minimum length of 3 in the connect methods, so it cannot be joined
    // again.
    B.points.clear();
    B.indices.clear();
    m_pMonitor->LogFormat("to new part with %i pts\n", A.Size());
    if (removed)
        *removed = cut;
}

bool CTesk_SliceData::ConnectOverlapping(PrepLinePart& A, PrepLinePart& B, float factor, int a, int c, int& removed)
{
    const int n = GetNumSlices();
    const int LA = A.Size(), LB = B.Size();
    // A part of n elements is already closed and has no free end to join.
    if (LA == n || LB == n || LA < 3 || LB < 3)
        return false;
    const int ov = SliceDistance(A.startSlice + LA - 1, B.startSlice);
    int i = 0, j = 0;
    // The overlap widens both windows by ov: with LA = 40, c = 5 and ov = 3, i starts at 31 and j
    // runs up to 8.
    if (!BestPair(A, B, LA - c - ov - 1, c + ov, a, factor, kPlain, i, j))
        return false;
    JoinAt(A, B, i, j, true, "Connected overlapping parts %i(%i - %i) with %i(%i - %i) ", &removed);
    return true;
}

bool CTesk_SliceData::ConnectSteepOverlapping(PrepLinePart& A, PrepLinePart& B, int a, int c, int& removed)
{
    const int n = GetNumSlices();
    const int LA = A.Size(), LB = B.Size();
    if (LA == n || LB == n || LA < 3 || LB < 3)
        return false;
    const int ov = SliceDistance(A.startSlice + LA - 1, B.startSlice);
    if (ov >= 6)
        return false;
    int i = 0, j = 0;
    // The 0 stands in for the height factor, which the steep rules do not read.
    if (!BestPair(A, B, LA - c - ov - 1, c + ov, a, 0, kSteepOverlapping, i, j))
        return false;
    JoinAt(A, B, i, j, true, "Connected steep overlapping parts %i(%i - %i) with %i(%i - %i) ", &removed);
    return true;
}

bool CTesk_SliceData::ConnectNonOverlapping(PrepLinePart& A, PrepLinePart& B, int a, float factor, int c)
{
    const int LA = A.Size(), LB = B.Size();
    // The forward gap turns overlapping parts away: if B starts shortly before A's end, the gap is
    // nearly n and exceeds a.
    if (LA < 3 || LB < 3 || ForwardGap(A.startSlice + LA - 1, B.startSlice) > a)
        return false;
    int i = 0, j = 0;
    if (!BestPair(A, B, LA - 1 - c, c, a, factor, kPlain, i, j))
        return false;
    JoinAt(A, B, i, j, false, "Connected non-overlapping parts %i(%i - %i) with %i(%i - %i) ", nullptr);
    return true;
}

bool CTesk_SliceData::ConnectSteepNonOverlapping(PrepLinePart& A, PrepLinePart& B, int a, int c)
{
    const int LA = A.Size(), LB = B.Size();
    if (LA < 3 || LB < 3 || ForwardGap(A.startSlice + LA - 1, B.startSlice) > a)
        return false;
    int i = 0, j = 0;
    // Examines the last c + 1 elements of A and the first c + 1 of B, as the plain join does.
    if (!BestPair(A, B, LA - 1 - c, c, a, 0, kSteepNonOverlapping, i, j))
        return false;
    JoinAt(A, B, i, j, false, "Connected steep non-overlapping parts %i(%i - %i) with %i(%i - %i) ", nullptr);
    return true;
}
