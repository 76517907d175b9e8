#pragma once
// The equator tracker of the tooth analysis: chooses one candidate per half-profile of a
// radially sliced stump so that the chosen points form a closed equator that prefers strong
// candidates (kind 5 run middles over kind 2 members) and changes its height smoothly.
//
// Parts are tracked from eight start slices per direction with strict parameters; a closed part
// is taken at once. Otherwise the parts are joined, short ones dropped, published for the debug
// viewers and made the only candidates of the slices, and a second pass with looser parameters
// and longer gaps runs on them. An open part of at least 134 slices is finally closed by
// filling its gap from the profiles; a part whose heights span more than 7 mm is never taken.
// Heights are the y of the profile coordinates (x the radius).

#include <vector>

#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/tracking/CPLPartTracking.h"

class CQNLTrackEquator : public CPLPartTracking {
public:
    CQNLTrackEquator();
    ~CQNLTrackEquator() override = default;

    // 0 when every record's equator point (m_LinePt, state 0) was written, -1 when no equator was
    // found (fewer than two slices, no acceptable part); the caller then uses its fall-back.
    int TrackEquator(std::vector<CQNLPLInlaySlice>& slices);

    // Index of the part of largest weight (the first of equals) among those not longer than the
    // ring, whose heights span at most 7 mm and, with closedOnly, that are complete; -1 for none.
    int FindBestPart(const PLLineParts& parts, bool closedOnly) const;

private:
    void SetPass(int pass);
    void Accept(const PLLinePart& part);

    int SliceCount() const override;
    CObjPtCloud* ProfileOf(int slice) const override;
    void FrameOf(int slice, const float*& R, const float*& t) const override;
    std::unique_ptr<CObjPtCloud>& CandidateCloud(int slice) override;
    std::vector<int>& CandidateScores(int slice) override;
    void ReverseSliceOrder() override;

    std::vector<CQNLPLInlaySlice>* m_pSlices = nullptr;
    int m_nStartRows = 8;
};
