#pragma once
// The inlay detection along the estimated line, on a point cloud. The cavity axis and the
// estimated line (CQNLPLEstimationInlay) come first; the cloud is then cut by planes at equal
// arc length along the estimated line, each perpendicular to it, the guide points snapped onto
// the sections with consistent surface normals. The slices where the line dips are classified
// (1 the level bottom of a dip, 2 its flanks, 0 the rest). Every profile gets a curvature per
// point and candidates at its curvature peaks (labels 7 peak, 5 its neighbours, 9 the chosen
// peak with 7 again for its neighbours); the inlay tracker chooses one per slice; points that
// lie between two earlier slices are dropped, the normals' tilt out of the slice plane is
// limited to 10 degrees and the line is smoothed onto the cloud.
//
// Slice frame: origin = the guide point P, rows n (guide normal) x (-t), n, -t (t the tangent):
// local x across the line along the surface, y along the normal, z along -t.
// Results: 0, -1 failure, -2 the debug viewer was opened (mode 1).

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/CQNLPLInlayTools.h"

class CQNLObject;

class CQNLPLDetectionInlay : public CQNLBase {
public:
    CQNLPLDetectionInlay() = default;
    ~CQNLPLDetectionInlay() override = default;

    // ---- Driver and commands (CQNLPLDetectionInlay.cpp, commands/prepline) ------------------
    // The whole detection without the segmentation: the line into line. 0, or -1.
    int DetectPL(CObjPtCloud* cloud, int count, float width, CObjPtCloud* line);
    // Mode 0 also divides the cloud by the line into cap and jaw; mode 1 opens the debug viewer
    // (m_OpenDebugViewer) and answers -2.
    int Detect(CObjPtCloud* cloud, int count, float width, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw,
               int mode);
    // The axis and the estimated line only (mode 1: the estimation viewer, -2).
    int CalcEstimation(CObjPtCloud* cloud, float width, CObjPtCloud* line, int mode);
    // "Detect Prepline" on the selected clouds (a mesh detected on its vertices and cut) and
    // "Calculate Estimation" on the selected clouds.
    void DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode);
    void EstimationCommand(const std::vector<CQNLObject*>& selection, int mode);

    // ---- Slicing along the estimated line (CQNLPLDetectionInlay_Slices.cpp) -----------------
    // 0, or -1 when a section keeps fewer than 3 points or the guide normals cannot be paired.
    int SliceAlongCurve(CObjPtCloud* cloud, const CObjPtCloud* guide, int count, float width,
                        std::vector<CQNLPLInlaySlice>& slices);
    // Moves the guide point onto the nearest section point, takes the surface normal there
    // (turned to the old one's side) and keeps its part in the slice plane (normal t).
    void SnapGuidePoint(CObjPtCloud* cloud, const CObjPtCloud& section, const CQNLPt& tangent, float radius,
                        CQNLPt& guide);
    // Negates the runs of guide normals between pairs of flips so that neighbours agree. 0, or
    // -1 when the flips are odd in number and no neighbouring pair is left to add as a flip.
    int MakeNormalsConsistent(std::vector<CQNLPt>& guide);
    // The slice frame at the guide point with its normal and the tangent.
    static void GuideFrame(const CQNLPt& guide, const CQNLPt& tangent, float* R, float* t);
    // Types 1 (dip bottom) and 2 (its flanks) along the estimated line, 0 elsewhere.
    void ClassifySlices(std::vector<CQNLPLInlaySlice>& slices);

    // ---- Analysis (CQNLPLDetectionInlay_Analysis.cpp) ----------------------------------------
    int AnalyzeSlices(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices);
    // Reverses the profile unless it runs towards +x through the point nearest the guide point.
    void OrientProfile(CObjPtCloud& profile);
    // Drops the profile points more than 1 mm (arc length) before the point nearest the origin.
    void TrimProfileStart(CObjPtCloud& profile);
    static void CalcProfileCurvatures(CQNLPLInlaySlice& slice);
    // Change of direction per mm at point i over about 0.3 mm either way, -1 for a bend the
    // other way; the point's normal becomes the corner bisector.
    static float ProfileCurvature(CObjPtCloud& profile, int i);
    static int StepForwardBeyond(const CObjPtCloud& profile, int i, float length);
    static int StepBackwardBeyond(const CObjPtCloud& profile, int i, float length);
    static int LabelCandidates(CQNLPLInlaySlice& slice);
    static void SpreadLabel(CQNLPLInlaySlice& slice, int i, int label);

    // ---- Tracking and finishing (CQNLPLDetectionInlay_Finish.cpp) ----------------------------
    int TrackLine(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line);
    int FinishLine(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line);
    void CheckSelfIntersection(std::vector<CQNLPLInlaySlice>& slices);
    // True when p lies between the planes of A (above) and B (below), within 1 mm of both
    // slices' line points in their planes.
    static bool IsPointBetweenSlices(const CQNLPt& p, const CQNLPLInlaySlice& A, const CQNLPLInlaySlice& B);
    static void LimitNormalTilt(std::vector<CQNLPLInlaySlice>& slices);
    void SmoothLine(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices);

    // Opens the inlay debug viewer on copies of the cloud, the slices and the line (kind 0).
    std::function<void(const CObjPtCloud&, const std::vector<CQNLPLInlaySlice>&, const CObjPtCloud&)>
        m_OpenDebugViewer;
    // Opens the estimation viewer (handed to the estimation in its mode 1).
    std::function<void(const CObjPtCloud&, const std::vector<CQNLPLInlaySlice>&, const CObjPtCloud&)>
        m_OpenEstimationViewer;

    CObjPtCloud m_WorkCloud;                // scratch copy of a profile being trimmed
    std::vector<CQNLPLInlaySlice> m_Slices; // the records of the last run
    CQNLPLInlayTools m_Tools;
};
