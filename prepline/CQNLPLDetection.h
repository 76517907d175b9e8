#pragma once
// The preparation-line detectors and the cut of a model along a preparation line.
//
// The stump detector (CQNLPLDetection) slices the model radially around its z axis, analyses
// every slice for line candidates and lets the stump trackers choose one per slice; it answers
// 0 with the closed line in model coordinates or -1. The inlay detectors have headers of their
// own (CQNLPLDetectionInlay3.h, ...), included here for the dialogs that use all of them.
//
// CutAlongPL cuts the model along a closed line lying on it: the part the line encloses is
// the cap, the rest the jaw, and the line as laid into the model is the new line.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/CQNLPLDetectionInlay3.h"
#include "prepline/PLSlice.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLPLDetection : public CQNLBase {
public:
    CQNLPLDetection() = default;
    ~CQNLPLDetection() override = default;
    // Detects the preparation line of a stump with the slice count: 0 found, -1 failed,
    // kQnlStopped when ESC was pressed while the stump was sliced (the line is left empty).
    int DetectPL(CObjTriMesh* mesh, int slices, CObjPtCloud* line);
    // The same on a point list (radial slices, slice analysis to the depth, tracking).
    int DetectPLInCloud(CObjPtCloud* cloud, int slices, float depth, CObjPtCloud* line);
    // Tracks the line of the last detection again, forced through the alternative point of the
    // slice: 0, or -1 (the line is left as it came).
    int TrackWithAlternative(int slice, int point, CObjPtCloud* line);
    // Cuts the model along the closed line (either way round) into the
    // enclosed cap and the surrounding jaw, the line as laid into the model into newLine. The
    // search radius is 5 x the model's average edge length. 0, or -1 with cap, jaw and newLine
    // left as they came (a line with fewer than 3 points, a model without triangles, a failed
    // split, an empty part).
    int CutAlongPL(CObjTriMesh* model, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw, CObjPtCloud* newLine);

    // ---- Slicing (CQNLPLDetection_Slices.cpp) ----------------------------------------------
    // True when the document holds a one-point cloud of the model's name in group "Partial";
    // its point is then stored as a point of the stump axis (m_PartialCenter).
    bool IsPartialModel(CQNLObject* model);
    // The local frame: identity rotation, the origin moved onto the stump axis (the partial
    // centre, or the centre of the circle fitted to the horizontal section at three quarters
    // of the height). 0, or -1 when the circle fit fails.
    int CalcLocalFrameMesh(CObjTriMesh* mesh, float* R, float* t);
    int CalcLocalFrameCloud(CObjPtCloud* cloud, float halfThickness, float* R, float* t);
    // The local copy of a partial model: the parts within 10 mm of the axis.
    void CropMeshToAxis(CObjTriMesh* model, CObjTriMesh* local, const float* R, const float* t);
    void CropCloudToAxis(CObjPtCloud* model, CObjPtCloud* local, const float* R, const float* t);
    // Cuts the local model into slice-count (made even) half-plane slices, slice j at
    // j x 360 / n degrees, their points in slice coordinates. 0, or -1 when a plane leaves
    // fewer than 3 points on either side, kQnlStopped on ESC at a plane (the bar follows the
    // planes; slices is then partly filled; the caller frees it).
    int SliceMesh(CObjTriMesh* local, int count, std::vector<PLSlice>& slices);
    int SliceCloud(CObjPtCloud* local, int count, float halfThickness, std::vector<PLSlice>& slices);
    // Divides a joined mesh section by the line of the plane through the axis: the indices of
    // the points behind it (x cos + y sin < 0) go to the opposite list, the others to the own.
    void SplitSectionByPlane(const CObjPtCloud& section, float cosTheta, float sinTheta, std::vector<int>& opposite,
                             std::vector<int>& own);
    // Appends the listed points (at least 3) to out as one piece: an index list that wraps over
    // the end of the closed section is re-ordered so that the wrapping arc stays together.
    void AppendHalfProfile(const CObjPtCloud& section, const std::vector<int>& indices, CObjPtCloud& out);
    // The band of heights where line candidates are searched: the highest section height - 1.0
    // down to the lowest + 0.3.
    void CalcHeightBand(const std::vector<PLSlice>& slices, float& upper, float& lower);
    // m_KeptSlices becomes a deep copy of the analysed slices, and back.
    void KeepSlices(const std::vector<PLSlice>& slices);
    void CopyKeptSlices(std::vector<PLSlice>& slices) const;
    // A copy of an analysed slice (clouds, frame, tracked and line points, marks and types).
    static void CopyAnalysedSlice(const PLSlice& from, PLSlice& to);

    // ---- Slice analysis (CQNLPLDetection_Analysis.cpp) --------------------------------------
    // Builds every slice's profile, corner angles inside the band [lower, upper], marks and
    // line candidates with their types. 0.
    int AnalyzeSlicesCloud(CObjPtCloud* local, std::vector<PLSlice>& slices, float upper, float lower);
    int AnalyzeSlicesMesh(CObjTriMesh* local, std::vector<PLSlice>& slices, float upper, float lower);
    // Makes the profile run from the top down (closed model) or from the axis outwards (partial).
    void OrientProfile(PLSlice& slice);
    int CalcProfileAngles(PLSlice& slice, float upper, float lower);
    // Corner angle in degrees at point i (below 180 for a corner bulging away from the axis);
    // the point's normal becomes the corner bisector; flag 1 when no point of the corner's
    // arc lies farther from the axis.
    float ProfileAngleAt(CObjPtCloud& profile, int i, int& flag);
    int ClassifyProfile(PLSlice& slice);
    // Appends one candidate per run of corner class at least type (5, 7 or 9).
    void AddRunCandidates(PLSlice& slice, const std::vector<int>& classes, int type);
    void RunCandidate(PLSlice& slice, int s, int e, CQNLPt& out);
    int AddGapCandidates(PLSlice& slice);
    int AddContourEndCandidates(PLSlice& slice);
    // The lowest section point within 0.25 of p that is not above it, or null.
    const CQNLPt* LowestPointNear(const PLSlice& slice, const CQNLPt& p) const;

    // Partial-model test, local frame (R, t), local copy, slices and height band of one run:
    // 0, or -1 on bad input, a failed frame or a failed slicing, kQnlStopped on ESC.
    int SliceInLocalFrame(CObjTriMesh* mesh, int count, CObjTriMesh& local, std::vector<PLSlice>& slices, float* R,
                          float* t, float& upper, float& lower);
    int SliceInLocalFrame(CObjPtCloud* cloud, int count, float depth, CObjPtCloud& local,
                          std::vector<PLSlice>& slices, float* R, float* t, float& upper, float& lower);

    // ---- Cut and command (CQNLPLDetection_Split.cpp; the command in commands/prepline) ------
    // A whole detection, then in mode 0 the cut of the model along the line into cap and jaw
    // (meshes: CutAlongPL), all in model coordinates: 0, or -1. The frame and band of this
    // call stay local to it. Mode 1 ends with the stump viewer (m_OpenDebugViewer) on the
    // slices, the line (empty when the tracking failed) and the undercut regions, and answers
    // -1; mode 2 ends with the undercut viewer (ShowUndercutViewer) and answers -1. A
    // stump that cannot be sliced is told in both viewer modes (nothing opens).
    int DetectAndSplitMesh(CObjTriMesh* mesh, int count, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw,
                           int mode);
    // Mode 1: tracks (track(line), a failure told and the line left empty), searches the
    // undercuts and opens the stump viewer on them.
    void ShowDebugViewer(const CObjPtCloud& model, std::vector<PLSlice>& slices,
                         const std::function<int(CObjPtCloud&)>& track);
    // Mode 2: tracks (a failure told, nothing opened), searches the undercuts, flags the local
    // copy's points by side and undercut (CQNLPLSegmentation) and opens the undercut viewer
    // (m_OpenUndercutViewer) on the model, the local copy, the line and the marks.
    void ShowUndercutViewer(CQNLObject* model, CQNLObject* local, std::vector<PLSlice>& slices,
                            const std::function<int(CObjPtCloud&)>& track);
    // -1, and in the viewer modes (1, 2) "Could not find prepline" told: the stump could not be
    // sliced, so no viewer opens.
    static int ViewerModeFailed(int mode);
    // The same on a cloud with the section half thickness; the cap and the jaw are the cloud's
    // points on either side of the line (sector classification).
    int DetectAndSplitCloud(CObjPtCloud* cloud, int count, float depth, CObjPtCloud* line, CObjPtCloud* cap,
                            CObjPtCloud* jaw, int mode);
    // The framework command "Detect Prepline" on the selected stumps (meshes and point clouds): each found one is
    // replaced by "Jaw", "Cap" and "Prepline" in one undo step; the others are named in a
    // message each. Objects that are neither meshes nor point clouds count as not found.
    void DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode);

    // ---- Tracking and the line (CQNLPLDetection_Tracking.cpp) -------------------------------
    // Analysis, kept copy of the analysed slices, then the tracking strategies; the line comes
    // out in the local frame. 0, or -1 when every strategy failed.
    int AnalyzeAndTrackMesh(CObjTriMesh* local, std::vector<PLSlice>& slices, float upper, float lower,
                            CObjPtCloud* line);
    int AnalyzeAndTrackCloud(CObjPtCloud* local, std::vector<PLSlice>& slices, float upper, float lower,
                             CObjPtCloud* line);
    // Keeps the analysed slices, then tries the trackings in turn: black-coloured (extended
    // option), plain, partial (extended option), or plain from the contour ends when asked.
    int TrackStrategies(std::vector<PLSlice>& slices, float upper, float lower, CObjPtCloud* line,
                        bool retryFromContourEnds);
    // One tracking attempt (start slice -1 lets the tracker choose): 0 with the line appended.
    int TrackSlices(std::vector<PLSlice>& slices, CObjPtCloud* line, float upper, float lower, bool partial,
                    bool black, bool endCandidatesOnly, int start);
    int CollectLine(std::vector<PLSlice>& slices, CObjPtCloud* line);
    // Tracked normals point towards the axis, at most 40 degrees downwards; degenerate ones
    // become (-1, 0, 0).
    void ClampTrackedNormals(std::vector<PLSlice>& slices);
    // The tracked points smoothed as a closed line (median of 3, then mean of 5 with the move
    // limit) into each slice's m_LinePt; keepRadial keeps the tracked distance from the axis.
    void SmoothTrackedLine(std::vector<PLSlice>& slices, bool keepRadial);

    // Opens the stump viewer on copies of the model's points, the slices, the line and the
    // undercut regions (local frame); set by the command that offers the viewer mode.
    std::function<void(const CObjPtCloud&, const std::vector<PLSlice>&, const CObjPtCloud&,
                       const std::vector<CObjPtCloud*>&)>
        m_OpenDebugViewer;

    // Opens the undercut viewer on the model (hidden while it is open), the local copy whose
    // points are coloured, the line (local frame) and per point of the copy its flag (bit 0 the
    // cap side, +2 in an undercut) and undercut depth; set by the command that offers mode 2.
    std::function<void(CQNLObject*, CQNLObject*, const CObjPtCloud&, const std::vector<unsigned char>&,
                       const std::vector<float>&)>
        m_OpenUndercutViewer;

    // Slice count of the framework command and the section half thickness of clouds there, in
    // average point distances.
    int m_nCommandSlices = 80;
    float m_fSectionFactor = 1.5f;
    float m_fSpacingFactor = 1.0f;    // sampling spacing of cloud profiles, average distances
    float m_fSmoothLimit = 0.05f;     // move limit of the mean smoothing of the line points, mm
    unsigned char m_bKeepRadialDistance = 0; // 1 keeps the tracked distance from the axis
    float m_fUpperHeight = 0.0f;      // height band of the last run
    float m_fLowerHeight = 0.0f;
    std::vector<PLSlice> m_KeptSlices; // analysed slices of the last run, for the alternatives
    float m_FrameRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_FrameTranslation[3] = {0, 0, 0};
    // The extended tracking option (black-colour and partial trackings), 0 by default.
    unsigned char m_bExtendedTracking = 0;
    unsigned char m_bRadialTracking = 1; // handed to the stump tracker
    unsigned char m_bPartialModel = 0;   // the current model carries a "Partial" marker
    float m_PartialCenter[3] = {0, 0, 0};
};

// The alternative line points of every slice of the detector's last detection, appended to out;
// each point's state is the slice index << 16 | the point's index in its slice.
void CollectSliceAlternatives(const CQNLPLDetection& detector, CObjPtCloud& out);
