#pragma once
// Tracking by parts, shared by the fall-back stump tracker (CQNLPLTracking2) and the equator
// tracker (CQNLTrackEquator).
//
// From every start candidate of a few start slices the graph of PLTrackGraph.h is followed
// forward, and with the slice order reversed backward, until a level stays empty; the best path
// found so far becomes a part. Parts that meet at their start candidate are joined; the parts
// can be published for the debug viewers, replace the candidates of the slices for a second
// pass, and an open part can be closed by filling its gap along the slice profiles.
//
// The searches from the start candidates of one start slice are independent: each runs in its
// own search object, on several threads when there are enough of them, and the parts and log
// lines are collected in start-candidate order, so the result does not depend on the threads.

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "prepline/tracking/CPLProfileScoring.h"

// One partial line: one point per slice from its start slice to its end slice (wrapping).
struct PLLinePart {
    int m_nStart = 0;
    int m_nEnd = 0;
    int m_nLength = 0;
    float m_fWeight = 0.0f;
    unsigned char m_bReverse = 0; // found by a backward search
    std::vector<CQNLPt> m_Points; // forward slice order from the start slice
};
using PLLineParts = std::vector<std::unique_ptr<PLLinePart>>;

class CPLPartTracking : public CQNLBase, protected CPLProfileScoring {
public:
    // Logs "Part %d: Start: %d, End: %d, Length: %d, Weight: %f\n" per part, then "\n".
    void LogPart(const PLLineParts& parts);

protected:
    // The slice records of the concrete tracker.
    virtual CObjPtCloud* ProfileOf(int slice) const = 0;
    virtual void FrameOf(int slice, const float*& R, const float*& t) const = 0;
    virtual std::unique_ptr<CObjPtCloud>& CandidateCloud(int slice) = 0;
    virtual std::vector<int>& CandidateScores(int slice) = 0;
    // What a path that ends in level L adds to its weight besides its closing weight.
    virtual float PathBonus(const std::vector<CQNLPt*>& path) const { return 0.0f; }

    CObjPtCloud* Candidates(int slice) const override;
    const std::vector<int>* Scores(int slice) const override;

    // Collects the parts of one pass: searches from start slices i x (n / rows), i = 0 .. rows - 1
    // (preceded by the caller's start slice when it is 0 or more; those parts get a negative
    // weight), forward and then backward. Start candidates have a score of at least minStart.
    void TrackParts(PLLineParts& parts, int start, int rows, int minStart);
    // Joins every forward part to the first backward part that ends at its start slice in the
    // same point, when the joined part is not longer than the ring.
    void ConnectParts(PLLineParts& parts);
    // Joins backward part B before forward part F: 0, or -1 (nothing changed) when the joined
    // part would be longer than the ring.
    int MergeParts(PLLinePart& B, PLLinePart& F);
    bool Covers(const PLLinePart& part, int slice) const;
    // Publishes the parts, in model coordinates, as type 1 entries of the shared list (cleared
    // first).
    void PublishParts(const PLLineParts& parts);
    // Makes the points of the parts the only candidates of their slices (each position once, in
    // x, y, z order) with the given score; with markOutermost the candidate of largest x gets
    // score 5. Deletes the parts.
    void RebuildCandidates(PLLineParts& parts, int score, bool markOutermost);
    // Closes an open part around the ring: the missing slices get points on their profiles at
    // heights running linearly from the part's last point back to its first. heightThenScale
    // computes a + (b - a) x i / m, else a + (b - a) x (i / m).
    void FillGap(PLLinePart& part, bool heightThenScale);
    // Exchanges the candidates and their scores of slices i and n-1-i.
    virtual void ReverseSliceOrder() = 0;
    // Deletes the parts for which drop is true.
    template <class Pred>
    static void DropParts(PLLineParts& parts, Pred&& drop)
    {
        std::erase_if(parts, [&drop](const std::unique_ptr<PLLinePart>& p) { return drop(*p); });
    }

    float m_fUpperHeight = 0.0f;
    float m_fLowerHeight = 0.0f;

private:
    int TrackFromCandidate(CPLTrackSearch& search, int s, CQNLPt* candidate, float weight, std::vector<CQNLPt>& path,
                           float& pathWeight);
    int FindBestPL(CPLTrackSearch& search, int L, std::vector<CQNLPt>& path, float& weight);
    // A start slice of one direction: its slice in the current order, the slice it stands for in
    // the forward order, whether the caller named it, and its start candidates.
    struct PLStartSlice {
        int m_nSlice = 0;
        int m_nEnd = 0;
        bool m_bCaller = false;
        PLTrackFound m_Starts;
    };
    void SearchFromSlices(std::vector<PLStartSlice>& slices, bool backward, PLLineParts& parts);
};
