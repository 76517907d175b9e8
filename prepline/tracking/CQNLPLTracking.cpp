/*
 * Searches a closed line through the slices in several passes and writes the best one back. Track
 * runs the forward passes, reverses the slices, runs the reverse passes and restores the order;
 * each pass goes through TrackFrom, which collects start points and builds the levels, and
 * FindBestPL, which adds the closing weight to every complete path and picks one by height rating.
 * The scoring methods reach the slices through m_pSlices, so Track sets it before any search.
 */
#include "prepline/tracking/CQNLPLTracking.h"

#include <utility>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "prepline/tracking/PLSliceOrder.h"

namespace {
constexpr int kMinStartScore = 7;
} // namespace

CQNLPLTracking::CQNLPLTracking()
{
    m_Distance = Distance::Planar;
    m_Closing = Closing::AddFirst;
    m_fMaxDistance = 0.6f;
    m_fScale = 0.5f;
    m_fExtrapolation = 0.5f;
    m_fShare = 0.8f;
    m_nMinLinkScore = 1;
    m_nBridgeLimit = 3;
}

int CQNLPLTracking::SliceCount() const
{
    return m_pSlices ? static_cast<int>(m_pSlices->size()) : 0;
}

// A slice without a cloud yields null, which the collecting code tests for; the slice index is not
// checked here.
CObjPtCloud* CQNLPLTracking::Candidates(int slice) const
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_pCandidates.get();
}

const std::vector<int>* CQNLPLTracking::Scores(int slice) const
{
    return &(*m_pSlices)[static_cast<size_t>(slice)].m_CandidateTypes;
}

void CQNLPLTracking::CollectStartCandidates(int slice, PLTrackFound& out) const
{
    if (!m_bListedStarts) {
        CollectStarts(slice, kMinStartScore, out);
        return;
    }
    // Listed starts: the candidates the detection named, whatever their score or mode.
    const PLSlice& s = (*m_pSlices)[static_cast<size_t>(slice)];
    if (!s.m_pCandidates)
        return;
    const int count = std::min(s.m_pCandidates->GetNumPoints(), static_cast<int>(s.m_CandidateTypes.size()));
    for (const int index : s.m_EndCandidates)
        if (index >= 0 && index < count)
            out.Add(&s.m_pCandidates->m_Points[static_cast<size_t>(index)],
                    ScoreFactor() * static_cast<float>(s.m_CandidateTypes[static_cast<size_t>(index)]));
}

int CQNLPLTracking::TrackFrom(CPLTrackSearch& search, int s, PLTrackPath& result)
{
    const int n = SliceCount();
    search.m_Found.Clear();
    CollectStartCandidates(s, search.m_Found);
    const int started = search.StartFrom(s, search.m_Found);
    // The flush comes before the failure test, so it also runs when the start was unsuccessful.
    search.Flush(m_pMonitor);
    if (started != 0 || search.BuildLevels(s, n, false) < 0)
        return -1;
    return FindBestPL(search, n - 1, result);
}

int CQNLPLTracking::FindBestPL(CPLTrackSearch& search, int L, PLTrackPath& result)
{
    std::vector<PLTrackPath> complete;
    complete.reserve(static_cast<size_t>(10 * search.Levels()[L].NodeCount()));
    search.ForEachPathEnd(L, [&](int node, int entry, float w) {
        search.Backtrack(L, node, entry, search.m_Path);
        const float c = ClosingWeight(search.m_Path);
        if (c < 0.0f)
            return;
        PLTrackPath path;
        path.m_fWeight = w + c;
        path.m_Points.reserve(search.m_Path.size());
        float sum = 0.0f;
        // The search's path buffer is refilled for the next path end, so the points are copied by
        // value.
        for (const CQNLPt* p : search.m_Path) {
            path.m_Points.push_back(*p);
            sum += p->y;
        }
        path.m_fMeanHeight = sum / static_cast<float>(search.m_Path.size());
        complete.push_back(std::move(path));
    });
    if (complete.empty())
        return -1;
    std::vector<PLTrackPath*> paths, winners;
    // Pointers into complete are taken only once it has stopped growing, since another push_back
    // could move its elements.
    for (PLTrackPath& p : complete)
        paths.push_back(&p);
    GroupByHeight(paths, winners);
    const PLTrackPath* best = nullptr;
    for (const PLTrackPath* w : winners)
        if (!best || w->m_fWeight + w->m_fLevelWeight > best->m_fWeight + best->m_fLevelWeight)
            best = w;
    // This relies on GroupByHeight returning at least one winner for a list that is not empty.
    result.m_Points = best->m_Points;
    result.m_fWeight = best->m_fWeight + best->m_fLevelWeight;
    return 0;
}

int CQNLPLTracking::Track(std::vector<PLSlice>& slices, float upper, float lower, unsigned char markedOnly, int start)
{
    const int n = static_cast<int>(slices.size());
    // The closing weight reads the last two points of a path.
    if (n < 2)
        return -1;
    m_pSlices = &slices;
    m_fUpperHeight = upper;
    m_fLowerHeight = lower;
    m_bMarkedOnly = markedOnly != 0;
    m_Distance = m_bPlanarDistance ? Distance::Planar : Distance::Height;
    // A start past the end wraps round, 205 of 200 slices becoming 5; a negative one stays
    // negative and selects three passes per direction.
    if (start >= n)
        start %= n;

    CPLTrackSearch search(*this);
    std::vector<PLTrackPath> results;
    const int passes = start >= 0 ? 1 : 3;
    auto runPass = [&](int p, bool reverse) {
        const int step = reverse ? p + 3 : p;
        // Forward passes are steps 0 to 2, reverse ones 3 to 5: for a bar from 20 to 80 percent,
        // step 3 gives 20 + 60 x 3 / 5 = 56, sent as 560.
        QnlProgress().SetProgress((m_nProgressStart + (m_nProgressEnd - m_nProgressStart) * step / 5) * 10);
        const int s = start >= 0 ? start : p * (n / 3);
        search.Reset(n);
        PLTrackPath result;
        // In the reversed order slice s sits at index n - s - 1: of 200 slices, start 66 is
        // searched from 133. The result still records s, because its points are turned back to
        // forward order.
        if (TrackFrom(search, reverse ? n - s - 1 : s, result) != 0)
            return;
        if (reverse)
            result.m_Points = ForwardFromReversed(result.m_Points);
        result.m_nStart = s;
        result.m_bReverse = reverse ? 1 : 0;
        results.push_back(std::move(result));
    };
    for (int p = 0; p < passes; ++p)
        runPass(p, false);
    ReverseSliceOrder(slices, true);
    m_pMonitor->Log("***Reverse direction***\n");
    for (int p = 0; p < passes; ++p)
        runPass(p, true);
    // The second reversal gives the caller back the original order, so no return may come between
    // the two. A failed pass leaves only the lambda, and the results hold copies that the
    // reordering does not touch.
    ReverseSliceOrder(slices, true);

    std::vector<PLTrackPath*> candidates;
    for (PLTrackPath& r : results)
        candidates.push_back(&r);
    if (m_bPlanarDistance)
        FilterXExtension(candidates, true);
    const PLTrackPath* best = nullptr;
    for (const PLTrackPath* r : candidates)
        if (r->m_fWeight > -1.0f && (!best || r->m_fWeight > best->m_fWeight))
            best = r;
    if (!best || static_cast<int>(best->m_Points.size()) != n)
        return -1;
    for (int l = 0; l < n; ++l) {
        // Point l belongs to the slice l places after the start, wrapping at the end: with start
        // 66 and 200 slices, point 150 goes to slice 16.
        CQNLPt& line = slices[static_cast<size_t>((best->m_nStart + l) % n)].m_TrackedPt;
        line = best->m_Points[static_cast<size_t>(l)];
        line.state = 0;
    }
    m_pMonitor->LogFormat(best->m_bReverse ? "***Best PL starts at %d (reverse), weight: %.3f\n"
                                           : "***Best PL starts at %d, weight: %.3f\n",
                          best->m_nStart, best->m_fWeight);
    return 0;
}
