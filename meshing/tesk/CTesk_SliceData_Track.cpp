// Tracking of line parts: a start point whose neighbours agree on its height, then the part
// grown forwards and backwards through the slices, each slice giving the candidate that best
// continues the line. Points taken by a part carry state 2 and are never taken again.
#include <algorithm>
#include <cmath>

#include "meshing/tesk/CTesk_SliceData.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

} // namespace

// Width of one slice at distance v from the axis: v = 1 with 100 slices gives about 0.063. Height
// tolerances are multiples of it, so they grow with the radius.
float CTesk_SliceData::SliceArc(float v) const
{
    return v * kTwoPi / static_cast<float>(GetNumSlices());
}

// Scans from slice 0 on every call and returns the first free primary candidate with exactly one
// matching candidate in each neighbouring slice. Repeated calls advance only because TrackPart
// marks the point it is given. The outputs are written only when true is returned.
bool CTesk_SliceData::FindStartPoint(int& slice, int& index, int& previousIndex, int& nextIndex, float factor)
{
    const int n = GetNumSlices();
    // The one unmarked primary candidate of slice s within tolerance of height u, or -1.
    auto single = [&](int s, float u, float tolerance) {
        const OneSlice& other = Slice((s % n + n) % n);
        int found = -1, count = 0;
        for (int c : other.m_Primary) {
            const CTesk_Point* q = other.m_pProfile->GetPoint(c);
            if (q->state == 0 && std::fabs(q->x - u) < tolerance)
                found = c, ++count;
        }
        // Two matches count as none: for a height of 1.00 and a tolerance of 0.05, candidates at
        // 1.02 and 1.04 leave the direction of the line open.
        return count == 1 ? found : -1;
    };
    for (int s = 0; s < n; ++s) {
        const OneSlice& here = Slice(s);
        for (int c : here.m_Primary) {
            const CTesk_Point* p = here.m_pProfile->GetPoint(c);
            if (p->state != 0)
                continue;
            const float tolerance = SliceArc(p->y) * factor;
            const int previous = single(s - 1, p->x, tolerance);
            if (previous < 0)
                continue;
            const int next = single(s + 1, p->x, tolerance);
            if (next < 0)
                continue;
            slice = s, index = c, previousIndex = previous, nextIndex = next;
            return true;
        }
    }
    return false;
}

// Expects an empty part with startSlice and startNeighbours set. It can grow past a full turn,
// since a slice may offer another free candidate on the second visit; TrimWrappedPart deals with
// such parts.
void CTesk_SliceData::TrackPart(PrepLinePart& part, int startIndex, float toleranceFactor, int missLimit)
{
    const int n = GetNumSlices();
    auto wrap = [n](int s) { return (s % n + n) % n; };
    // Kept as a copy because the backward run moves part.startSlice while it still counts slices
    // from here.
    const int s0 = part.startSlice;
    CTesk_Point* start = Slice(s0).m_pProfile->GetPoint(startIndex);
    // Reset once per part, so the backward run starts with the count that the forward run left.
    m_nMissCounter = 0;

    // One direction: dir +1 appends, -1 grows the part at its front. E(k) is the k-th element
    // before P in the direction of growth (nearer to P first).
    auto run = [&](int dir, const CTesk_Point* partner) {
        CTesk_Point* p = start;
        int index = startIndex;
        float d[2] = {0, 0};
        for (int count = 1; p->state != 2; ++count) {
            // Forward, the point is added here. Backward, the start is already in the part and
            // every later point is put in front at the bottom of the loop, so adding it here would
            // double it.
            if (dir > 0) {
                part.points.push_back(p);
                part.indices.push_back(index);
            }
            p->state = 2;
            const int k = dir > 0 ? part.Size() : count;
            auto E = [&](int j) -> const CTesk_Point* {
                return dir > 0 ? part.points[static_cast<size_t>(part.Size() - 1 - j)] : part.points[static_cast<size_t>(j)];
            };
            const float tolerance = SliceArc(p->y) * toleranceFactor;
            const int s = dir > 0 ? s0 + k : s0 - count;
            if (k == 1) {
                // The partner lies in the slice behind the start as seen in the direction of
                // growth, so the difference already points the way the line is heading.
                d[0] = p->x - partner->x, d[1] = p->y - partner->y;
            } else if (k == 2) {
                d[0] = ((p->x - E(1)->x) + d[0]) / 2, d[1] = ((p->y - E(1)->y) + d[1]) / 2;
            } else if (k == 3) {
                d[0] = (p->x - E(1)->x) + (E(2)->x - E(1)->x) / 2;
                d[1] = (p->y - E(1)->y) + (E(2)->y - E(1)->y) / 2;
            } else {
                d[0] = ((p->x - E(1)->x) + (E(2)->x - E(1)->x) + (E(3)->x - E(2)->x)) / 3;
                d[1] = ((p->y - E(1)->y) + (E(2)->y - E(1)->y) + (E(3)->y - E(2)->y)) / 3;
            }
            int nextIndex = -1;
            CTesk_Point* next = ChooseNextPoint(Slice(wrap(s)), p->x, p->y, d[0], d[1], tolerance, nextIndex, missLimit);
            if (!next) {
                // Bridge an empty slice from a candidate one or two slices further on.
                int r = -1;
                // The point for slice s is taken near the straight line to the candidate further
                // on: halfway for the next slice, a third of the way for the one after. From
                // height 1.0 to 1.3 two slices beyond, that is 1.1. The far candidate itself is
                // not taken, but these look-ahead calls also change the miss counter.
                if (const CTesk_Point* q =
                        ChooseNextPoint(Slice(wrap(s + dir)), p->x, p->y, d[0], d[1], tolerance, r, missLimit))
                    next = NearestPointInSlice(wrap(s), (p->x + q->x) / 2, (p->y + q->y) / 2, nextIndex);
                else if (const CTesk_Point* q2 = ChooseNextPoint(Slice(wrap(s + 2 * dir)), p->x, p->y, d[0], d[1],
                                                                  tolerance, r, missLimit))
                    next = NearestPointInSlice(wrap(s), (2 * p->x + q2->x) / 3, (2 * p->y + q2->y) / 3, nextIndex);
            }
            // ChooseNextPoint offers only free points, but NearestPointInSlice ignores state and
            // may return one that a part already owns.
            if (!next || next->state == 2)
                return;
            if (dir < 0) {
                part.points.push_front(next);
                part.indices.push_front(nextIndex);
                part.startSlice = wrap(part.startSlice - 1);
            }
            p = next;
            index = nextIndex;
        }
    };

    const int previous = part.startNeighbours[0], following = part.startNeighbours[1];
    run(+1, Slice(wrap(s0 - 1)).m_pProfile->GetPoint(previous));
    // The forward run left the start marked as taken, which would end the backward run before its
    // first step. That run marks it again at once.
    start->state = 0;
    run(-1, Slice(wrap(s0 + 1)).m_pProfile->GetPoint(following));
}

// Candidates must lie in a height window that spans the current and the predicted height. For u =
// 1, du = 0.2 and a tolerance of 0.1 it runs from 0.9 to 1.3, ends excluded. Primary candidates
// always win; index stays untouched when nullptr is returned.
CTesk_Point* CTesk_SliceData::ChooseNextPoint(OneSlice& slice, float u, float v, float du, float dv, float tolerance,
                                              int& index, int missLimit)
{
    const float g = u + du;
    const float low = std::min(u, g) - tolerance, high = std::max(u, g) + tolerance;
    if (!slice.m_pProfile)
        return nullptr;
    const CTesk_PointCloud& profile = *slice.m_pProfile;
    std::vector<CTesk_Point*> primary, secondary;
    std::vector<int> primaryIndex, secondaryIndex;
    auto collect = [&](const std::vector<int>& list, std::vector<CTesk_Point*>& points, std::vector<int>& indices) {
        for (int c : list) {
            CTesk_Point* q = profile.GetPoint(c);
            if (q->state == 0 && q->x > low && q->x < high)
                points.push_back(q), indices.push_back(c);
        }
    };
    collect(slice.m_Primary, primary, primaryIndex);
    collect(slice.m_Secondary, secondary, secondaryIndex);
    if (!primary.empty()) {
        // A primary candidate ends the run of misses. With a limit of 3, three secondary points in
        // a row are accepted and a fourth is refused; a limit of 0 rules them out.
        m_nMissCounter = 0;
        index = primary.size() == 1 ? primaryIndex[0] : NearestCandidate(g, v + dv, primary, primaryIndex);
        return profile.GetPoint(index);
    }
    if (secondary.empty() || m_nMissCounter >= missLimit)
        return nullptr;
    ++m_nMissCounter;
    size_t best = 0;
    // Secondary candidates are compared by height alone, while several primary ones are compared
    // by height and radius.
    for (size_t k = 1; k < secondary.size(); ++k)
        if (std::fabs(secondary[k]->x - g) < std::fabs(secondary[best]->x - g))
            best = k;
    index = secondaryIndex[best];
    return secondary[best];
}

// Returns the profile index stored in indices, not the position within points, so both lists must
// run in parallel. Empty lists give -1.
int CTesk_SliceData::NearestCandidate(float u, float v, const std::vector<CTesk_Point*>& points,
                                      const std::vector<int>& indices) const
{
    int best = -1;
    float bestDistance = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const float p[2] = {points[k]->x, points[k]->y};
        const float d = m_TeskMath.SquaredDistance2D(p, u, v);
        if (best < 0 || d < bestDistance)
            best = indices[k], bestDistance = d;
    }
    return best;
}

// Searches the whole profile and not just its candidates, whatever their state. Smoothing needs
// this, because the points of its line are already marked as taken. For a missing or empty profile
// the result is nullptr and index keeps its value.
CTesk_Point* CTesk_SliceData::NearestPointInSlice(int slice, float u, float v, int& index)
{
    const int n = GetNumSlices();
    const CTesk_PointCloud* profile = Slice((slice % n + n) % n).m_pProfile.get();
    CTesk_Point* best = nullptr;
    float bestDistance = 0;
    for (int i = 0; profile && i < profile->GetNumPoints(); ++i) {
        CTesk_Point* q = profile->GetPoint(i);
        const float p[2] = {q->x, q->y};
        const float d = m_TeskMath.SquaredDistance2D(p, u, v);
        if (!best || d < bestDistance)
            best = q, bestDistance = d, index = i;
    }
    return best;
}
