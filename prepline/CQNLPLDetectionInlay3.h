#pragma once
// The inlay detection from curve-aligned sections. The base curve of the cavity (the border of
// its floor) is the guide curve; in the local frame, in which the cavity opens towards +z with
// the base centre at the origin, vertical sections are laid across the guide curve at equal
// arc-length steps (each keeps the part from 1 mm inside the curve outward), every section is
// classified by the height of its outer part (type 1 rises to 0.2 or more above the guide
// point, type 2 stays below) and searched for sharp corners, runs of one type around the ring
// form the parts, and horizontal level sections every 0.2 mm over the candidates' height range
// add corner candidates on the steep walls. The part tracker connects them into one closed line,
// which is smoothed, resampled at 3 average distances and laid onto the model.
//
// Slice coordinates of a curve-aligned section: x from the guide curve outward, y the height
// above the guide point, z across the section plane. Candidates end in the local model frame.
// Results: 0 success, -1 failure, -2 the debug viewer was opened (mode 1). The caller's model
// and guide curve are never changed.

#include <functional>
#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/PLInlaySegment.h"

class CQNLObject;

class CQNLPLDetectionInlay3 : public CQNLBase {
public:
    CQNLPLDetectionInlay3() = default;
    ~CQNLPLDetectionInlay3() override = default;

    // ---- Entries (CQNLPLDetectionInlay3.cpp) -------------------------------------------------
    // The closed line of the cavity in the model's frame; the line is left empty on failure.
    int DetectPL(CObjTriMesh* mesh, int count, CObjPtCloud* line);
    int DetectPLInCloud(CObjPtCloud* cloud, int count, float halfWidth, CObjPtCloud* line);
    // Detection and, in mode 0, the cut of a mesh along the line into the enclosed cap and the
    // surrounding jaw, or of a cloud into its points on either side (both in the model's frame).
    // Mode 1 tracks, opens the debug viewer (m_OpenDebugViewer) and answers -2.
    int DetectAndSplitMesh(CObjTriMesh* mesh, int count, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw,
                           int mode);
    int DetectAndSplitCloud(CObjPtCloud* cloud, int count, float halfWidth, CObjPtCloud* line, CObjPtCloud* cap,
                            CObjPtCloud* jaw, int mode);
    // The framework command "Detect Prepline" (commands/prepline).
    void DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode);

    // Tracking of the analysed records (parts and level slices) and the smoothing of the tracked
    // line onto the local model. 0, or -1 when the tracker finds no line.
    int TrackInMesh(CObjTriMesh* local, std::vector<CQNLPLInlaySlice>& slices, std::vector<CQNLPLInlaySlice>& levels,
                    std::vector<PLInlayPart>& parts, CObjPtCloud* line, int mode);
    int TrackInCloud(CObjPtCloud* local, std::vector<CQNLPLInlaySlice>& slices, std::vector<CQNLPLInlaySlice>& levels,
                     std::vector<PLInlayPart>& parts, CObjPtCloud* line, int mode);
    // Median (5) and limited mean (5, 10 passes, 0.06 mm) smoothing, resampling at 3 average
    // distances and projection of every point onto the model.
    void SmoothLineOnMesh(CObjTriMesh* local, CObjPtCloud* tracked, CObjPtCloud* line);
    void SmoothLineOnCloud(CObjPtCloud* local, CObjPtCloud* tracked, CObjPtCloud* line);

    // ---- Sections along the guide curve (CQNLPLDetectionInlay3_Sections.cpp) -----------------
    // count samples from the guide's first point, (closed length) / count apart: positions with
    // the negated normal of the nearer guide point into centres, unit tangents (smoothed over
    // 21 samples) as positions into tangents. Zero-length segments are skipped.
    void ResampleGuideCurve(const CObjPtCloud* guide, int count, CObjPtCloud* centres, CObjPtCloud* tangents);
    // One record per sample: the outer part of the vertical section through it in the slice
    // frame. 0, or -1 when a section keeps fewer than 3 points.
    int SliceMeshAlongCurve(CObjTriMesh* mesh, const CObjPtCloud* guide, int count,
                            std::vector<CQNLPLInlaySlice>& slices);
    int SliceCloudAlongCurve(CObjPtCloud* cloud, const CObjPtCloud* guide, int count, float halfWidth,
                             std::vector<CQNLPLInlaySlice>& slices);
    // Appends the section points at signed distance >= -margin on the outer side (n x z).
    static void ClipSectionToOuterSide(const CObjPtCloud& section, CObjPtCloud& out, const float* centre,
                                       const float* normal, float margin);
    // The slice frame of a section with centre c and horizontal unit plane normal n.
    static void SectionFrame(const float* c, const float* n, float* R, float* t);

    // ---- Slice analysis and parts (CQNLPLDetectionInlay3_Analysis.cpp) -----------------------
    // Profiles, types, angles, candidates (into the local frame) and the repaired parts. 0, or
    // -1 when a slice's type is none of 1, 2 and -1.
    int AnalyseSlicesInMesh(CObjTriMesh* mesh, std::vector<CQNLPLInlaySlice>& slices, std::vector<PLInlayPart>& parts);
    int AnalyseSlicesInCloud(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices,
                             std::vector<PLInlayPart>& parts);
    // Peak of the outer profile (x >= 0) and type 1 (peak >= 0.2) or 2.
    static int ClassifySlice(CQNLPLInlaySlice& slice);
    // Rejects (type -1) a slice whose surface meets the section plane at less than 50 degrees.
    int CheckSliceNormalsInMesh(CQNLPLInlaySlice& slice, CObjTriMesh* mesh);
    int CheckSliceNormalsInCloud(CQNLPLInlaySlice& slice, CObjPtCloud* cloud);
    static int CalcSliceAngles(CQNLPLInlaySlice& slice);
    // Corner angle at profile point j in degrees (180 when the slopes rule the point out); the
    // point's normal becomes the corner bisector.
    static float CornerAngleType1(CObjPtCloud& profile, int j);
    static float CornerAngleType2(CObjPtCloud& profile, int j);
    static int FindCandidatesType1(CQNLPLInlaySlice& slice);
    static int FindCandidatesType2(CQNLPLInlaySlice& slice);
    static void PickCandidateType1(CQNLPLInlaySlice& slice, int first, int last, int& counter);
    static void PickCandidateType2(CQNLPLInlaySlice& slice, int first, int last, int& counter);
    // Runs of one type around the ring with their links (parts is emptied first).
    static void BuildParts(const std::vector<CQNLPLInlaySlice>& slices, std::vector<PLInlayPart>& parts);
    // BuildParts; rejected runs between two runs of one type take that type and are analysed
    // again; the parts are built anew.
    static void RepairRejectedParts(std::vector<CQNLPLInlaySlice>& slices, std::vector<PLInlayPart>& parts);

    // ---- Level slices (CQNLPLDetectionInlay3_Levels.cpp) -------------------------------------
    // Lowest and highest z of all candidates: 0, or -1 when there is none.
    static int CandidateHeightRange(const std::vector<CQNLPLInlaySlice>& slices, float& lowest, float& highest);
    // Contours of the horizontal planes lo, lo + 0.2, ... (scan id = level index), owned by the
    // caller. 0, or -1 when none.
    int SliceMeshHorizontally(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& contours, float lowest, float highest);
    int AnalyseLevelSlicesInMesh(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& contours,
                                 std::vector<CQNLPLInlaySlice>& levels);
    int SliceCloudHorizontally(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& sections, float halfWidth,
                               float lowest, float highest);
    int AnalyseLevelSlicesInCloud(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& sections,
                                  std::vector<CQNLPLInlaySlice>& levels);
    int AddLevelSlicesInCloud(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& levels, float halfWidth,
                              float lowest, float highest);
    // Makes a closed contour run clockwise seen from +z.
    static void OrientLevelContour(CObjPtCloud& contour);
    // Corner angles where the surface (normals fitted to the source within the radius) is
    // steeper than 30 degrees, -1 elsewhere.
    static int CalcLevelAngles(CQNLPLInlaySlice& record, CObjPtCloud& normalSource, float radius);
    static float LevelCornerAngle(CObjPtCloud& profile, int i);
    static int LevelStepForward(const CObjPtCloud& profile, int i, float length);
    static int LevelStepBackward(const CObjPtCloud& profile, int i, float length);
    static int FindLevelCandidates(CQNLPLInlaySlice& record);
    static void PickLevelCandidate(CQNLPLInlaySlice& record, int first, int last);
    // Joins consecutive records of one level (scan id of the section points) into one record.
    static void MergeLevelSlices(std::vector<CQNLPLInlaySlice>& records, std::vector<CQNLPLInlaySlice>& levels);

    // Opens the inlay debug viewer on copies of the model's points, the slices, the line and the
    // level slices (data kind 2); set by the command rows that offer mode 1.
    std::function<void(const CObjPtCloud&, const std::vector<CQNLPLInlaySlice>&, const CObjPtCloud&,
                       const std::vector<CQNLPLInlaySlice>*)>
        m_OpenDebugViewer;

    int m_nSliceCount = 200;          // sections of the command
    float m_fSectionWidthFactor = 2.0f;    // cloud section half width, average distances
    float m_fProfileSpacingFactor = 1.5f;  // spacing of cloud profiles, average distances
    // The last mesh's vertices in its run's local frame: the normal source of the checks.
    CObjPtCloud m_VertexCloud;

private:
    // The working data of one run.
    struct CRun {
        std::vector<CQNLPLInlaySlice> slices;
        std::vector<PLInlayPart> parts;
        std::vector<CQNLPLInlaySlice> levels;
        CObjPtCloud guide;
        CObjTriMesh mesh;
        CObjPtCloud cloud;
        float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        float t[3] = {0, 0, 0};
    };
    // Base curve, local frame, sections, analysis and level slices of one run. 0, or -1.
    int PrepareMesh(CObjTriMesh* mesh, int count, CRun& run);
    int PrepareCloud(CObjPtCloud* cloud, int count, float halfWidth, CRun& run);
    // The frame that maps the base centre to the origin and the base direction to +z; the guide
    // curve moved into it and running counter-clockwise seen from +z.
    void LocalFrame(const float* centre, const float* direction, const CObjPtCloud& base, CRun& run);
    // Shared by both analyses: the profile's orientation, type, normal check, angles and
    // candidates of one slice. 0, or -1.
    int AnalyseOneSlice(CQNLPLInlaySlice& slice, const std::function<int(CQNLPLInlaySlice&)>& checkNormals);
    int CheckSliceNormals(CQNLPLInlaySlice& slice, CObjPtCloud& source, float radius);
    int AnalyseLevelRecords(std::vector<CQNLPLInlaySlice>& records, std::vector<CQNLPLInlaySlice>& levels,
                            CObjPtCloud& normalSource, float radius);
    int TrackRecords(std::vector<CQNLPLInlaySlice>& slices, std::vector<CQNLPLInlaySlice>& levels,
                     std::vector<PLInlayPart>& parts, CObjPtCloud& tracked, int mode);
    // Tracking, then smooth(tracked, line), with the status and the timing of both.
    int TrackAndSmooth(std::vector<CQNLPLInlaySlice>& slices, std::vector<CQNLPLInlaySlice>& levels,
                       std::vector<PLInlayPart>& parts, CObjPtCloud* line, int mode,
                       const std::function<void(CObjPtCloud*, CObjPtCloud*)>& smooth);
};
