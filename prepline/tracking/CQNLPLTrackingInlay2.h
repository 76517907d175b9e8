#pragma once
// The part tracker of the inlay detection. The detection classifies its slices (planar
// sections laid across the estimated line) as plane or ridge slices and groups runs of one kind
// into segments. The tracker follows one line part per plane segment in the slice planes, ridge
// parts from both ends of every ridge segment, and continues the ridge parts upward through
// horizontal sections (the added slices) in space. It then builds u-compounds (a ridge part with
// the upper runs of its upward parts), links them to the plane parts of the neighbouring
// segments, joins them at their nearest points and takes the longest part as the line.
// When the whole ring is one plane segment it tracks one closed line instead.
//
// Searches use the graph of PLTrackGraph.h over a window of slices: planar (in the slice planes,
// candidates moved into their slice frames while the plane and ridge parts are tracked) or
// spatial (model coordinates, rated by step length and turn). The ridge and upward searches from
// several start points run on several threads.
//
// Part types, pre, post, pt and seg: see PLTrackPart.h.

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/PLTrackPart.h"
#include "prepline/PLInlaySegment.h"
#include "prepline/tracking/CPLInlayLineTracking.h"
#include "prepline/tracking/CPLProfileScoring.h"
#include "prepline/tracking/CPLSpatialScoring.h"

class CQNLPLTrackingInlay2 : public CQNLBase {
public:
    // The constants of one kind of search.
    struct PLSearchParameters {
        float m_fMaxStep;      // largest link distance (planar) or step per slice (spatial)
        float m_fStepScale;    // planar: distance divisor; spatial: step that still scores full
        float m_fAngleShare;   // share of the turn in a spatial link score
        float m_fGeometryShare; // share of the geometric score in a link weight
        int m_nBridgeLimit;    // largest number of bridging points in a row
        float m_fMaxAngle;     // largest turn in degrees
    };
    static constexpr PLSearchParameters kPlaneSearch{1.0f, 0.5f, 0.1f, 0.7f, 3, 90.0f};
    static constexpr PLSearchParameters kRidgeSearch{0.5f, 0.3f, 0.1f, 0.7f, 1, 90.0f};
    static constexpr PLSearchParameters kUpwardSearch{0.4f, 0.2f, 0.1f, 0.7f, 1, 90.0f};

    CQNLPLTrackingInlay2();
    ~CQNLPLTrackingInlay2() override = default;

    // Tracks the line of the main slices with their segments (the added slices are the
    // horizontal sections for the upward parts) and appends it to result. With publish 1 every
    // part goes to the shared list (which is emptied at the start in any case) and to the log.
    // 0 when a line of at least 100 points was appended; -1 when no segment could be tracked or no
    // part of 100 points was assembled. The slices come back in their order and coordinates.
    int Track(std::vector<CQNLPLInlaySlice>& mainSlices, std::vector<CQNLPLInlaySlice>& addedSlices,
              std::vector<PLInlaySegment>& segments, CObjPtCloud* result, int publish);

    // Sets the constants of the following searches.
    void SetParameters(const PLSearchParameters& p);
    // Makes the slices the current slices of the searches.
    void SetCurrentSlices(std::vector<CQNLPLInlaySlice>* slices);

    // Search entries over the current slices; the path (one point per level) is left in
    // search.m_Path. 0 when a path was found, -1 otherwise.
    // Planar search over c slices from every candidate of slice s with score 7 or more; over the
    // whole ring (c = n) the path must close. A level that stays empty ends the path there.
    int TrackWindow(CPLTrackSearch& search, int s, int c, float& weight);
    // The same from one given point of slice s.
    int TrackFromPoint(CPLTrackSearch& search, int s, int c, CQNLPt* point, float pointWeight, float& weight);
    // Spatial search from one given point of slice s up to the last slice.
    int TrackUpFromPoint(CPLTrackSearch& search, int s, CQNLPt* point, float pointWeight, float& weight);

    // Searches over the current slices in the planar or the spatial way.
    const CPLTrackRules& PlanarRules() const { return m_Planar; }
    const CPLTrackRules& SpatialRules() const { return m_Spatial; }

    // The parts found; consumed parts stay with type 7 so that pre and post stay valid.
    std::vector<std::unique_ptr<PLTrackPart>> m_Parts;

private:
    // Search of the parts (CQNLPLTrackingInlay2_Segments.cpp, _Upward.cpp).
    void ToSliceFrames();
    void FromSliceFrames();
    void PartToModelFrame(PLTrackPart& part) const;
    void ReverseSliceWindow(int first, int count);
    int WindowSearch(CPLTrackSearch& search, int s, int c, float& weight);
    int TrackClosedLine();
    int TrackPlaneSegment(const PLInlaySegment& segment, int index);
    int TrackRidgeSegment(const PLInlaySegment& segment, int index);
    void FilterParts(std::vector<std::unique_ptr<PLTrackPart>>& candidates);
    bool SharePoint(const PLTrackPart& a, const PLTrackPart& b) const;
    void TrackUpward(int index, bool atStart);
    void CollectUpwardStarts(const PLTrackPart& part, bool atStart, float halfLength, PLTrackFound& starts,
                             std::vector<int>& slices) const;
    std::unique_ptr<PLTrackPart> MakePart(int start, int type, float weight, const std::vector<CQNLPt>& points) const;
    void LogBest(int start, float weight, bool reverse);

    // Assembly (CQNLPLTrackingInlay2_Assembly.cpp).
    void BuildUCompounds();
    void LinkParts();
    // Joins part index with its pre and post parts at their nearest points; null when it cannot.
    std::unique_ptr<PLTrackPart> JoinPart(int index);
    // Joins every u-compound of the type (6 first, then 5) with its neighbours.
    void JoinCompounds(int type);
    int TakeResult(CObjPtCloud* result);
    void PublishParts();

    std::vector<CQNLPLInlaySlice>* m_pMainSlices = nullptr;
    std::vector<CQNLPLInlaySlice>* m_pAddedSlices = nullptr;
    std::vector<CQNLPLInlaySlice>* m_pCurrentSlices = nullptr;
    std::vector<PLInlaySegment>* m_pSegments = nullptr;
    CPLInlaySliceRules<CPLProfileScoring> m_Planar;
    CPLInlaySliceRules<CPLSpatialScoring> m_Spatial;
};
