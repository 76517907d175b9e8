// The part searches per segment: the closed line of a single plane segment, the plane parts and
// the ridge parts with their filtering.
#include "prepline/tracking/CQNLPLTrackingInlay2.h"

#include <algorithm>
#include <string>

#include "core/services/CQNLMonitor.h"

namespace {
constexpr int kMinStartScore = 7;
// Caps the demanded path length: a segment of 8 slices must be covered completely, one of 40
// slices needs only 12.
constexpr int kMaxMinLength = 12;
// Compared with a squared distance, so points closer than about 0.032 count as the same point.
constexpr float kSharedPointDistance2 = 0.001f;

// Path entries are pointers, some of them to bridge points that the search owns and drops on its
// next Reset. Copying the values keeps a result usable after that.
std::vector<CQNLPt> Copies(const std::vector<CQNLPt*>& path)
{
    std::vector<CQNLPt> out;
    out.reserve(path.size());
    for (const CQNLPt* p : path)
        out.push_back(*p);
    return out;
}
} // namespace

int CQNLPLTrackingInlay2::TrackClosedLine()
{
    const int n = static_cast<int>(m_pCurrentSlices->size());
    SetParameters(kPlaneSearch);
    CPLTrackSearch search(m_Planar);
    std::vector<CQNLPt> best;
    float bestWeight = -1.0f;
    int bestStart = 0;
    bool bestReverse = false;
    for (const bool reverse : {false, true}) {
        if (reverse) {
            ReverseSliceWindow(0, n);
            m_pMonitor->Log("***Reverse direction***\n");
        }
        for (int p = 0; p < 2; ++p) {
            const int start = p * (n / 2);
            float w = 0.0f;
            // After the reversal slice i holds the candidates of slice n - 1 - i, so the mirrored
            // index reaches the same physical slice: with n = 100 the start 50 becomes 49.
            const int found = TrackWindow(search, reverse ? n - 1 - start : start, n, w);
            search.Flush(m_pMonitor);
            // Only a path through every slice is a closed line, however heavy an unfinished one is.
            if (found != 0 || static_cast<int>(search.m_Path.size()) != n || !(w > bestWeight))
                continue;
            bestWeight = w;
            bestStart = start;
            bestReverse = reverse;
            best = Copies(reverse ? ForwardFromReversed(search.m_Path) : search.m_Path);
        }
    }
    // Undoes the reversal of the second round ahead of the early return, so the slices are back in
    // order on both exits.
    ReverseSliceWindow(0, n);
    if (static_cast<int>(best.size()) != n)
        return -1;
    std::unique_ptr<PLTrackPart> part = MakePart(bestStart, 8, bestWeight, best);
    PartToModelFrame(*part);
    m_Parts.push_back(std::move(part));
    LogBest(bestStart, bestWeight, bestReverse);
    return 0;
}

// Searches the window once per direction and stores the heavier path as one part. A segment below
// two slices counts as success without a part, while a failed search returns -1.
int CQNLPLTrackingInlay2::TrackPlaneSegment(const PLInlaySegment& segment, int index)
{
    const int n = static_cast<int>(m_pCurrentSlices->size());
    const int a = segment.m_nFirst, c = segment.m_nCount;
    if (c < 2)
        return 0;
    SetParameters(kPlaneSearch);
    const int minLength = std::min(c, kMaxMinLength);
    CPLTrackSearch search(m_Planar);
    std::vector<CQNLPt> best;
    float bestWeight = 0.0f;
    bool found = false, reverse = false;
    float w = 0.0f;
    if (TrackWindow(search, a, c, w) == 0) {
        found = true;
        bestWeight = w;
        best = Copies(search.m_Path);
    }
    search.Flush(m_pMonitor);
    ReverseSliceWindow(a, c);
    m_pMonitor->Log("***Reverse direction***\n");
    // The forward result was copied before this call reuses the search. The backward path replaces
    // it when strictly heavier and is then turned round so that its points ascend with the slices.
    if (TrackWindow(search, a, c, w) == 0 && (!found || w > bestWeight)) {
        found = reverse = true;
        bestWeight = w;
        best = Copies(search.m_Path);
        std::reverse(best.begin(), best.end());
    }
    search.Flush(m_pMonitor);
    ReverseSliceWindow(a, c);
    const int L = static_cast<int>(best.size());
    if (!found || L < minLength)
        return -1;
    // A reversed path ends at the segment's last slice.
    const int start = reverse ? (a + c - L) % n : a;
    std::unique_ptr<PLTrackPart> part = MakePart(start, 1, bestWeight, best);
    part->m_nSeg = index;
    part->m_nPt = 0;
    PartToModelFrame(*part);
    m_Parts.push_back(std::move(part));
    LogBest(start, bestWeight, reverse);
    return 0;
}

// Starts a separate search from each strong candidate at either end of the segment and leaves the
// choice among the resulting paths to FilterParts. The result is 0 even if no path was long
// enough.
int CQNLPLTrackingInlay2::TrackRidgeSegment(const PLInlaySegment& segment, int index)
{
    const int n = static_cast<int>(m_pCurrentSlices->size());
    const int a = segment.m_nFirst, c = segment.m_nCount;
    if (c < 2)
        return -1;
    SetParameters(kRidgeSearch);
    const int minLength = std::min(c, kMaxMinLength);
    std::vector<std::unique_ptr<PLTrackPart>> candidates;
    for (const bool backward : {false, true}) {
        if (backward)
            ReverseSliceWindow(a, c);
        PLTrackFound starts;
        // In the backward round slice a holds the data of the segment's last slice, so the same
        // call gathers the starts of the other end.
        m_Planar.CollectStarts(a, kMinStartScore, starts);
        m_pMonitor->LogFormat(backward ? "Tracking backward from %d with %d startpoints\n"
                                       : "Tracking forward from %d with %d startpoints\n",
                              a, starts.Count());
        struct Slot {
            std::unique_ptr<PLTrackPart> part;
            std::string log;
        };
        std::vector<Slot> slots(static_cast<size_t>(starts.Count()));
        // Each callback writes to its own slot alone. Merging the slots by index afterwards makes
        // the order of log and candidates independent of the order in which the searches finish.
        PLRunSearches(m_Planar, starts.Count(), c, [&](CPLTrackSearch& search, int j) {
            float w = 0.0f;
            const int found = TrackFromPoint(search, a, c, starts.m_Points[static_cast<size_t>(j)],
                                             starts.m_Weights[static_cast<size_t>(j)], w);
            Slot& slot = slots[static_cast<size_t>(j)];
            slot.log = search.TakeLog();
            const int L = static_cast<int>(search.m_Path.size());
            if (found != 0 || L < minLength)
                return;
            std::vector<CQNLPt> points = Copies(search.m_Path);
            if (backward)
                std::reverse(points.begin(), points.end());
            slot.part = MakePart(backward ? (a + c - L) % n : a, 2, w, points);
            // 0 marks a path over the whole segment, 1 one that begins at its first slice but
            // stops early, 2 one that reaches its last slice but begins late. FilterParts relies
            // on these values.
            slot.part->m_nPt = L == c ? 0 : (backward ? 2 : 1);
            slot.part->m_nSeg = index;
        });
        for (Slot& slot : slots) {
            if (!slot.log.empty())
                m_pMonitor->Log(slot.log);
            if (slot.part)
                candidates.push_back(std::move(slot.part));
        }
        m_pMonitor->LogFormat(backward ? "PL-Parts forward/backward: %d\n" : "PL-Parts forward: %d\n",
                              static_cast<int>(candidates.size()));
    }
    FilterParts(candidates);
    // The loop reversed the window once, so one more reversal restores it.
    ReverseSliceWindow(a, c);
    return 0;
}

bool CQNLPLTrackingInlay2::SharePoint(const PLTrackPart& A, const PLTrackPart& B) const
{
    const int n = static_cast<int>(m_pCurrentSlices->size());
    const int nA = A.m_pPoints->GetNumPoints(), nB = B.m_pPoints->GetNumPoints();
    // Adding n keeps the ring distance non-negative. For n = 100, A from 95 with 12 points and B
    // from 3 with 20, (3 - 95) % 100 gives -92 and bInA becomes 8, so the loop compares slices 3
    // to 6.
    const int bInA = ((B.m_nStart - A.m_nStart) % n + n) % n;
    const int aInB = ((A.m_nStart - B.m_nStart) % n + n) % n;
    int offsetA = 0, offsetB = 0;
    if (bInA < nA)
        offsetA = bInA;
    else if (aInB < nB)
        offsetB = aInB;
    else
        return false;
    const int length = std::min(nA - offsetA, nB - offsetB);
    for (int k = 0; k < length; ++k) {
        const CQNLPt& p = A.m_pPoints->m_Points[static_cast<size_t>(offsetA + k)];
        const CQNLPt& q = B.m_pPoints->m_Points[static_cast<size_t>(offsetB + k)];
        const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        if (dx * dx + dy * dy + dz * dz < kSharedPointDistance2)
            return true;
    }
    return false;
}

void CQNLPLTrackingInlay2::FilterParts(std::vector<std::unique_ptr<PLTrackPart>>& candidates)
{
    const int m = static_cast<int>(candidates.size());
    if (m == 0)
        return;
    // Parts that share a point form a group; the heavier of a part and its first sharing partner
    // holds the group's entry.
    std::vector<int> kept, group(static_cast<size_t>(m), -1);
    kept.reserve(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        PLTrackPart& part = *candidates[static_cast<size_t>(i)];
        part.m_nKeep = -1;
        int partner = -1;
        for (int j = 0; j < i && partner < 0; ++j)
            if (SharePoint(part, *candidates[static_cast<size_t>(j)]))
                partner = j;
        if (partner < 0) {
            group[static_cast<size_t>(i)] = static_cast<int>(kept.size());
            kept.push_back(i);
            continue;
        }
        const int entry = group[static_cast<size_t>(partner)];
        group[static_cast<size_t>(i)] = entry;
        if (part.m_fWeight > candidates[static_cast<size_t>(partner)]->m_fWeight)
            kept[static_cast<size_t>(entry)] = i;
    }
    m_pMonitor->LogFormat("Unconnected parts: %d\n", static_cast<int>(kept.size()));
    // The transform waits until SharePoint has compared the untransformed points, and it precedes
    // the search for the lowest ends, which needs z in the model frame.
    for (const int i : kept)
        PartToModelFrame(*candidates[static_cast<size_t>(i)]);
    // The lowest-starting and the lowest-ending kept parts become type 3.
    int lowestStart = -1, lowestEnd = -1;
    // A part competes for a segment end only if it reaches that end: values 0 and 1 for the first
    // slice, 0 and 2 for the last. A complete part can win both.
    for (const int i : kept) {
        const PLTrackPart& p = *candidates[static_cast<size_t>(i)];
        const std::vector<CQNLPt>& pts = p.m_pPoints->m_Points;
        if ((p.m_nPt == 0 || p.m_nPt == 1) &&
            (lowestStart < 0 || pts.front().z < candidates[static_cast<size_t>(lowestStart)]->m_pPoints->m_Points.front().z))
            lowestStart = i;
        if ((p.m_nPt == 0 || p.m_nPt == 2) &&
            (lowestEnd < 0 || pts.back().z < candidates[static_cast<size_t>(lowestEnd)]->m_pPoints->m_Points.back().z))
            lowestEnd = i;
    }
    for (const int i : {lowestStart, lowestEnd})
        if (i >= 0)
            candidates[static_cast<size_t>(i)]->m_nType = 3;
    // Moving leaves null entries behind, so this follows the last read of the candidates; clear()
    // then destroys the parts that were not kept.
    for (const int i : kept) {
        candidates[static_cast<size_t>(i)]->m_nKeep = 1;
        m_Parts.push_back(std::move(candidates[static_cast<size_t>(i)]));
    }
    candidates.clear();
}
