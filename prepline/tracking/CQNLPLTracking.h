#pragma once
// The closed preparation-line tracker of the stump detection: chooses one candidate per radial
// slice so that the chosen points form the best closed line around the stump.
//
// The tracker runs the layered graph search of PLTrackGraph.h from up to three start slices
// (0, n/3, 2n/3, or the caller's start slice) forward and with the slice order reversed, keeps
// the best closed path of every pass, groups the complete paths of a pass by height and rates
// the groups by where they lie between the lower and the upper height, and writes the winning
// line into the line points (m_TrackedPt) of the slices. Distances are measured in the slice
// plane (planar distance on) or in height only; candidates score by their type.
//
// The tracker reads the slices' candidates, their types and the listed start candidates, and
// reverses the candidate data of the slices for its reverse passes, restoring the order before
// it returns. Progress goes to the progress service in per-mille steps between the passes.

#include <vector>

#include "core/model/CQNLBase.h"
#include "prepline/PLSlice.h"
#include "prepline/tracking/CPLProfileScoring.h"

class CQNLPLTracking : public CQNLBase, private CPLProfileScoring {
public:
    CQNLPLTracking();
    ~CQNLPLTracking() override = default;

    // Tracks the line through the slices between the lower and the upper height. In marked-only
    // mode only marked candidates (type -5) count, with type 5. A start slice of 0 or more runs
    // one forward and one reverse pass from it; a negative one runs three of each. 0 when a line
    // was found and written into every slice's m_TrackedPt (state 0), -1 otherwise (fewer than two
    // slices, no pass with a closed line); the slices' line points are then untouched.
    int Track(std::vector<PLSlice>& slices, float upper, float lower, unsigned char markedOnly, int start);

    int m_nProgressStart = 0;          // percent of the bar where the tracking begins
    int m_nProgressEnd = 100;          // and where it ends
    unsigned char m_bPlanarDistance = 1; // 1 distances in the slice plane, 0 in height only
    unsigned char m_bListedStarts = 0;   // 1 start candidates from the slices' m_EndCandidates

    // One path: its points (one per slice), its weight and, after the height rating, its level
    // weight.
    struct PLTrackPath {
        std::vector<CQNLPt> m_Points;
        float m_fMeanHeight = 0.0f;
        float m_fWeight = 0.0f;
        float m_fLevelWeight = 0.0f;
        int m_nStart = 0;
        unsigned char m_bReverse = 0;
        double MeanX() const;
    };

    // Keeps, of three or more paths whose mean x spread by 0.1 or more, those whose mean x is at
    // most the median (median) or the mean of the means; logs what it did.
    void FilterXExtension(std::vector<PLTrackPath*>& paths, bool median);
    // Sorts the paths by mean height, highest first, splits them where the mean height drops by
    // more than 1 and appends the rated winner of every group to winners.
    void GroupByHeight(std::vector<PLTrackPath*>& paths, std::vector<PLTrackPath*>& winners);

private:
    int TrackFrom(CPLTrackSearch& search, int s, PLTrackPath& result);
    void CollectStartCandidates(int slice, PLTrackFound& out) const;
    int FindBestPL(CPLTrackSearch& search, int L, PLTrackPath& result);
    void RateHeightLevel(int index, std::vector<PLTrackPath*>& members, std::vector<PLTrackPath*>& winners,
                         float top, float bottom);

    int SliceCount() const override;
    CObjPtCloud* Candidates(int slice) const override;
    const std::vector<int>* Scores(int slice) const override;

    std::vector<PLSlice>* m_pSlices = nullptr;
    float m_fUpperHeight = 0.0f;
    float m_fLowerHeight = 0.0f;
};
