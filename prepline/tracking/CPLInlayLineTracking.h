#pragma once
// What the closed-line trackers of inlay slices share: the rules' access to the slices, and the
// passes. Three searches run forward from slices 0, n/3 and 2n/3 and three with the slice order
// reversed from the same slices; the path of largest weight (the first of equals: forward before
// reverse, lower start first) becomes the line, written into the line points of the slices.

#include <vector>

#include "core/model/CQNLBase.h"
#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/tracking/PLTrackGraph.h"

// Gives rules of kind Base their candidates and scores from a vector of inlay slices.
template <class Base>
class CPLInlaySliceRules : public Base {
public:
    int SliceCount() const override { return m_pSlices ? static_cast<int>(m_pSlices->size()) : 0; }
    CObjPtCloud* Candidates(int slice) const override { return At(slice).m_pCandidates.get(); }
    const std::vector<int>* Scores(int slice) const override { return &At(slice).m_CandidateLabels; }
    const CQNLPLInlaySlice& At(int slice) const { return (*m_pSlices)[static_cast<size_t>(slice)]; }

    std::vector<CQNLPLInlaySlice>* m_pSlices = nullptr;
};

class CPLInlayLineTracking : public CQNLBase {
protected:
    // Runs the six passes over the slices (at least two) and writes the best line into their line
    // points (state 0). 0, or -1 when no pass found a closed line (the line points stay).
    int TrackPasses(std::vector<CQNLPLInlaySlice>& slices);

    virtual const CPLTrackRules& Rules() const = 0;
    // The start candidates of a slice with their weights.
    virtual void CollectStartCandidates(int slice, PLTrackFound& out) const = 0;
    // The weight that closing the path adds, negative when it does not close.
    virtual float ClosingWeight(const std::vector<CQNLPt*>& path) const = 0;
    virtual void ReverseSliceOrder() = 0;
    // Logs why a pass fails and the best weight of a pass.
    bool m_bLogSearch = false;

private:
    int TrackFrom(CPLTrackSearch& search, int s, float& weight);
};
