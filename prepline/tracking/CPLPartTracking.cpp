/*
 * Collects partial lines by running one search per start candidate, first in forward and then in
 * reversed slice order. TrackParts picks the start slices, SearchFromSlices runs the searches and
 * turns their paths into parts, and FindBestPL weighs the paths of one search. Parts are stored in
 * forward slice order whichever way they were found, and all forward parts of a call come before
 * its backward ones, which ConnectParts relies on.
 */
#include "prepline/tracking/CPLPartTracking.h"

#include <string>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"

// The derived class offers one non-const accessor for reading and replacing; the cast lets the
// const search interface share it, and nothing is modified here.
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
        std::vector<PLStartSlice> slices;
        // Starting at -1 adds one extra round for the caller's slice, ahead of the evenly spaced
        // ones.
        for (int i = start >= 0 ? -1 : 0; i < rows; ++i) {
            PLStartSlice& slice = slices.emplace_back();
            slice.m_nEnd = i < 0 ? start : i * (n / rows);
            // m_nEnd keeps the forward index, while m_nSlice is the place of the same slice in the
            // current order: with n = 90, slice 30 is found at 59 when reversed.
            slice.m_nSlice = backward ? n - slice.m_nEnd - 1 : slice.m_nEnd;
            slice.m_bCaller = i < 0;
            CollectStarts(slice.m_nSlice, minStart, slice.m_Starts);
        }
        SearchFromSlices(slices, backward, parts);
    }
    ReverseSliceOrder();
}

void CPLPartTracking::SearchFromSlices(std::vector<PLStartSlice>& slices, bool backward, PLLineParts& parts)
{
    const int n = SliceCount();
    // One search per start candidate of every start slice, all independent of each other.
    struct Slot {
        int slice = 0;
        int candidate = 0;
        bool ok = false;
        std::vector<CQNLPt> path;
        float weight = 0.0f;
        std::string log;
    };
    // The list is complete before any search starts, so slots do not move in memory while searches
    // write to them.
    std::vector<Slot> slots;
    for (size_t i = 0; i < slices.size(); ++i)
        for (int c = 0; c < slices[i].m_Starts.Count(); ++c) {
            Slot& slot = slots.emplace_back();
            slot.slice = static_cast<int>(i);
            slot.candidate = c;
        }
    // Each search writes only to its own slot and its log is held back there, so the loop below
    // can report in slot order.
    PLRunSearches(*this, static_cast<int>(slots.size()), n, [&](CPLTrackSearch& search, int j) {
        Slot& slot = slots[static_cast<size_t>(j)];
        const PLStartSlice& from = slices[static_cast<size_t>(slot.slice)];
        slot.ok = TrackFromCandidate(search, from.m_nSlice, from.m_Starts.m_Points[static_cast<size_t>(slot.candidate)],
                                     from.m_Starts.m_Weights[static_cast<size_t>(slot.candidate)], slot.path,
                                     slot.weight) == 0;
        slot.log = search.TakeLog();
    });
    // Runs through the slots in the order they were created, so failed searches must advance it
    // too.
    size_t next = 0;
    for (const PLStartSlice& from : slices) {
        m_pMonitor->LogFormat(backward ? "Tracking backward from %d with %d startpoints\n"
                                       : "Tracking forward from %d with %d startpoints\n",
                              from.m_nSlice, from.m_Starts.Count());
        for (int c = 0; c < from.m_Starts.Count(); ++c) {
            Slot& slot = slots[next++];
            if (!slot.log.empty())
                m_pMonitor->Log(slot.log);
            if (!slot.ok)
                continue;
            auto part = std::make_unique<PLLinePart>();
            const int len = static_cast<int>(slot.path.size());
            part->m_nLength = len;
            part->m_fWeight = from.m_bCaller ? -slot.weight : slot.weight;
            if (backward) {
                part->m_nEnd = from.m_nEnd;
                // The search ran down from m_nEnd, so the start lies len - 1 slices before it: n =
                // 90, end 10 and length 30 give start 71.
                part->m_nStart = (n + from.m_nEnd - len + 1) % n;
                part->m_bReverse = 1;
                part->m_Points.assign(slot.path.rbegin(), slot.path.rend());
            } else {
                part->m_nStart = from.m_nSlice;
                part->m_nEnd = (from.m_nSlice + len - 1) % n;
                part->m_Points = std::move(slot.path);
            }
            parts.push_back(std::move(part));
        }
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
    // A part needs at least one level beyond its start slice.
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
    // Levels count from 0, so only a path with last level n - 1 visits every slice and has to
    // close; shorter ones get just the bonus.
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
    // Copies the points by value, because the path only points at them and RebuildCandidates later
    // clears the candidate clouds.
    for (const CQNLPt* p : search.m_Path)
        path.push_back(*p);
    return 0;
}
