#pragma once
// The closed preparation-line tracker of the inlay detection: one point per slice, chosen
// among 3-D candidates (model coordinates) of the planar sections that the detection lays
// across its estimated line. A link is rated by its step per slice against the spacing of the
// slices (PosMinDiff: twice the mean distance between neighbouring slice origins) and by its
// turn against the step before it (at most 90 degrees). A slice without a continuation is
// bridged by the point of its sorted profile that lies most nearly on the way to the next
// candidate ahead. The tracker logs why a pass fails.

#include <vector>

#include "prepline/tracking/CPLInlayLineTracking.h"
#include "prepline/tracking/CPLSpatialScoring.h"

class CQNLPLTrackingInlay : public CPLInlayLineTracking {
public:
    CQNLPLTrackingInlay();
    ~CQNLPLTrackingInlay() override = default;

    // 0 when a closed line was found and written into the line points of all slices (state 0),
    // -1 otherwise (fewer than two slices, all slice origins at one place, no pass closed); the
    // line points then stay.
    int Track(std::vector<CQNLPLInlaySlice>& slices);

    // Twice the mean distance between the origins of neighbouring slices; 0.3 before Track.
    float m_fPosMinDiff = 0.3f;

    // The scoring: links by step and turn, bridging points picked from the skipped slice's
    // sorted profile.
    class CRules : public CPLInlaySliceRules<CPLSpatialScoring> {
    public:
        // The point of slice e's sorted profile with the straightest passage from P towards F
        // (the first of equal angles); its normal becomes the unit mean of P's and F's normals.
        void BuildBridge(const CQNLPt& P, const CQNLPt& F, int e, int t, CQNLPt& B) const override;
        // The profile the bridging reads; swapped with the candidates on reversal.
        const CObjPtCloud* Profile(int slice) const { return At(slice).m_pProfile.get(); }
    };

private:
    const CPLTrackRules& Rules() const override { return m_Rules; }
    void CollectStartCandidates(int slice, PLTrackFound& out) const override;
    float ClosingWeight(const std::vector<CQNLPt*>& path) const override;
    void ReverseSliceOrder() override;

    CRules m_Rules;
};
