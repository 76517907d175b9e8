#pragma once
// The fall-back tracker of the stump detection, run when the closed-line tracking failed: it
// collects partial lines (parts) from four start slices in both directions, joins them, drops
// short ones and, without a caller's start slice, those whose two ends lie at the top of the
// band, publishes them for the debug viewer, makes them the only candidates of the slices and
// tracks again with a longer look-ahead. The result is a complete part, or the best part of at
// least 134 points with its gap filled along the slice profiles.

#include <vector>

#include "prepline/PLSlice.h"
#include "prepline/tracking/CPLPartTracking.h"

class CQNLPLTracking2 : public CPLPartTracking {
public:
    CQNLPLTracking2();
    ~CQNLPLTracking2() override = default;

    // Tracks the line through the slices between the lower and the upper height; a start slice of
    // 0 or more is searched from first and its parts are preferred. 0 when every slice received
    // its line point (m_TrackedPt, state 0), -1 otherwise (fewer than two slices, no complete
    // part and no part of 134 points). Between the passes the slices' candidates are replaced by
    // the points of the first pass's parts.
    int Track(std::vector<PLSlice>& slices, float upper, float lower, int start);

private:
    void SetPass(int pass);
    // Parts through the caller's start slice are preferred; the others through it are deleted.
    void ClearParts(PLLineParts& parts, int start);
    // The complete part of largest weight, or null.
    PLLinePart* CompletePart(const PLLineParts& parts) const;
    int WriteLine(const PLLinePart& part);

    int SliceCount() const override;
    CObjPtCloud* ProfileOf(int slice) const override;
    void FrameOf(int slice, const float*& R, const float*& t) const override;
    std::unique_ptr<CObjPtCloud>& CandidateCloud(int slice) override;
    std::vector<int>& CandidateScores(int slice) override;
    void ReverseSliceOrder() override;
    float PathBonus(const std::vector<CQNLPt*>& path) const override;

    std::vector<PLSlice>* m_pSlices = nullptr;
    int m_nStartSlices = 4;
};
