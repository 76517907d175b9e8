/*
 * Finds the best closed line through a ring of slices by repeating one graph search from several
 * starts and in both slice orders. TrackFrom runs a single search and TrackPasses keeps a copy of
 * the heaviest path. The slice order is reversed twice, so it is back to the original before the
 * line points are written.
 */
#include "prepline/tracking/CPLInlayLineTracking.h"

#include "core/services/CQNLMonitor.h"

namespace {
constexpr int kPasses = 3;
} // namespace

int CPLInlayLineTracking::TrackFrom(CPLTrackSearch& search, int s, float& weight)
{
    const int n = Rules().SliceCount();
    search.m_Found.Clear();
    CollectStartCandidates(s, search.m_Found);
    if (search.StartFrom(s, search.m_Found) != 0)
        return -1;
    search.m_bLogLevels = search.m_bLogFailure = search.m_bLogBestWeight = m_bLogSearch;
    // A path whose closing weight is negative is refused; otherwise that weight counts towards the
    // comparison.
    return search.Run(s, n, false, [this](const std::vector<CQNLPt*>& path, float& w) {
        const float c = ClosingWeight(path);
        if (c < 0.0f)
            return false;
        w = w + c;
        return true;
    }, weight);
}

int CPLInlayLineTracking::TrackPasses(std::vector<CQNLPLInlaySlice>& slices)
{
    const int n = static_cast<int>(slices.size());
    CPLTrackSearch search(Rules());
    std::vector<CQNLPt> best;
    best.reserve(static_cast<size_t>(n));
    float bestWeight = -1.0f;
    int bestStart = 0;
    bool bestReverse = false;
    for (const bool reverse : {false, true}) {
        if (reverse) {
            ReverseSliceOrder();
            m_pMonitor->Log("***Reverse direction***\n");
        }
        for (int k = 0; k < kPasses; ++k) {
            const int start = k * (n / 3);
            search.Reset(n);
            float w = 0.0f;
            // Slice s sits at n - 1 - s in the reversed order: with n = 90 the starts 0, 30, 60
            // become 89, 59, 29.
            const int found = TrackFrom(search, reverse ? n - 1 - start : start, w);
            search.Flush(m_pMonitor);
            if (found != 0 || !(w > bestWeight))
                continue;
            bestWeight = w;
            bestStart = start;
            bestReverse = reverse;
            best.clear();
            for (const CQNLPt* p : reverse ? ForwardFromReversed(search.m_Path) : search.m_Path)
                best.push_back(*p);
        }
    }
    // Restores the forward order before the failure return too.
    ReverseSliceOrder();
    if (static_cast<int>(best.size()) != n)
        return -1;
    // best[0] belongs to slice bestStart, also for a reverse pass, so the index wraps past the
    // last slice.
    for (int i = 0; i < n; ++i) {
        CQNLPt& line = slices[static_cast<size_t>((bestStart + i) % n)].m_LinePt;
        line = best[static_cast<size_t>(i)];
        line.state = 0;
    }
    m_pMonitor->LogFormat(bestReverse ? "***Best PL starts at %d (reverse), weight: %.3f\n"
                                      : "***Best PL starts at %d, weight: %.3f\n",
                          bestStart, bestWeight);
    return 0;
}
