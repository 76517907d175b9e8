#pragma once
// The tracker of the estimated inlay preparation line: one point per radial slice, chosen among
// the slice's candidates (2-D points of the slice plane) so that their x changes smoothly from
// slice to slice around the cavity. Candidates are compared by x alone within a window of 1.5;
// a candidate needs score 7 to start a line and 5 to continue one. A slice without a
// continuation is bridged (at most three in a row).

#include <vector>

#include "prepline/tracking/CPLInlayLineTracking.h"
#include "prepline/tracking/CPLProfileScoring.h"

class CQNLPLTrackingEstimation : public CPLInlayLineTracking {
public:
    CQNLPLTrackingEstimation();
    ~CQNLPLTrackingEstimation() override = default;

    // 0 when a closed line was found and written into the line points of all slices (state 0),
    // -1 otherwise (fewer than two slices, no pass closed); the line points then stay.
    int Track(std::vector<CQNLPLInlaySlice>& slices);

private:
    const CPLTrackRules& Rules() const override { return m_Rules; }
    void CollectStartCandidates(int slice, PLTrackFound& out) const override;
    float ClosingWeight(const std::vector<CQNLPt*>& path) const override;
    void ReverseSliceOrder() override;

    CPLInlaySliceRules<CPLProfileScoring> m_Rules;
};
