#include "prepline/tracking/CPLPartTracking.h"

#include <string>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"

CObjPtCloud* CPLPartTracking::Candidates(int slice) const
{
    return const_cast<CPLPartTracking*>(this)->CandidateCloud(slice).get();
}

const std::vector<int>* CPLPartTracking::Scores(int slice) const
{
    return &const_cast<CPLPartTracking*>(this)->CandidateScores(slice);
}

void CPLPartTracking::TrackParts(PLLineParts& parts, int start, int rows, int minStart)
{
    const int n = SliceCount();
    parts.reserve(parts.size() + static_cast<size_t>(2 * rows));
    for (const bool backward : {false, true}) {
        if (backward) {
            ReverseSliceOrder();
            m_pMonitor->Log("***Reverse direction***\n");
        }
        for (int i = start >= 0 ? -1 : 0; i < rows; ++i) {
            const int d = i < 0 ? start : i * (n / rows);
            SearchFromSlice(backward ? n - d - 1 : d, minStart, backward, i < 0, d, parts);
        }
    }
    ReverseSliceOrder();
}

void CPLPartTracking::SearchFromSlice(int s, int minStart, bool backward, bool caller, int d, PLLineParts& parts)
{
    const int n = SliceCount();
    PLTrackFound starts;
    CollectStarts(s, minStart, starts);
    const int count = starts.Count();
    m_pMonitor->LogFormat(backward ? "Tracking backward from %d with %d startpoints\n"
                                   : "Tracking forward from %d with %d startpoints\n",
                          s, count);
    struct Slot {
        bool ok = false;
        std::vector<CQNLPt> path;
        float weight = 0.0f;
        std::string log;
    };
    std::vector<Slot> slots(static_cast<size_t>(count));
    PLRunSearches(*this, count, n, [&](CPLTrackSearch& search, int j) {
        Slot& slot = slots[static_cast<size_t>(j)];
        slot.ok = TrackFromCandidate(search, s, starts.m_Points[static_cast<size_t>(j)],
                                     starts.m_Weights[static_cast<size_t>(j)], slot.path, slot.weight) == 0;
        slot.log = search.TakeLog();
    });
    for (Slot& slot : slots) {
        if (!slot.log.empty())
            m_pMonitor->Log(slot.log);
        if (!slot.ok)
            continue;
        auto part = std::make_unique<PLLinePart>();
        const int len = static_cast<int>(slot.path.size());
        part->m_nLength = len;
        part->m_fWeight = caller ? -slot.weight : slot.weight;
        if (backward) {
            part->m_nEnd = d;
            part->m_nStart = (n + d - len + 1) % n;
            part->m_bReverse = 1;
            part->m_Points.assign(slot.path.rbegin(), slot.path.rend());
        } else {
            part->m_nStart = s;
            part->m_nEnd = (s + len - 1) % n;
            part->m_Points = std::move(slot.path);
        }
        parts.push_back(std::move(part));
    }
}

int CPLPartTracking::TrackFromCandidate(CPLTrackSearch& search, int s, CQNLPt* candidate, float weight,
                                        std::vector<CQNLPt>& path, float& pathWeight)
{
    const int n = SliceCount();
    if (n <= 1)
        return -1;
    search.Reset(n);
    search.AddStartNode(s, candidate, weight);
    const int last = search.BuildLevels(s, n, true);
    if (last < 1)
        return -1;
    if (FindBestPL(search, last, path, pathWeight) != 0) {
        search.Log("FindBestPL failed!\n");
        return -1;
    }
    return 0;
}

int CPLPartTracking::FindBestPL(CPLTrackSearch& search, int L, std::vector<CQNLPt>& path, float& weight)
{
    const bool closing = L + 1 == SliceCount();
    const int found = search.FindBest(L, [&](const std::vector<CQNLPt*>& p, float& w) {
        if (closing) {
            const float c = ClosingWeight(p);
            if (c < 0.0f)
                return false;
            w = w + c;
        }
        w = w + PathBonus(p);
        return true;
    }, weight);
    if (found != 0)
        return -1;
    path.clear();
    for (const CQNLPt* p : search.m_Path)
        path.push_back(*p);
    return 0;
}
