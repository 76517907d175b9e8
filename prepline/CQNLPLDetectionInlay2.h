#pragma once
// A step of the inlay detection that can be inspected on its own in the inlay debug viewer:
// radial sections of the cavity. The model is turned so that the cavity axis is +z through the
// origin and cut into radial half-plane slices (x outward from the axis, y the height); each
// profile is classified by its highest point (type 1 from 1.25 up, else 2), rejected (-1) where
// the surface runs along the section plane, the runs of one type around the ring are merged
// (a type-2 run between type-1 runs becomes type 1), and every profile gets corner angles and
// candidates at runs of sharp corners (label 9 the corner of a run, 4 its points). It builds no
// line of its own.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/CQNLPLInlayTools.h"

class CQNLObject;

// One run of neighbouring slices of one type.
struct PLSliceRun {
    int m_nFirst = 0;
    int m_nLast = 0;
    int m_nCount = 0;
    int m_nType = 0;
};

class CQNLPLDetectionInlay2 : public CQNLBase {
public:
    CQNLPLDetectionInlay2() = default;
    ~CQNLPLDetectionInlay2() override = default;

    // Axis, turned copy, radial slices and their analysis: 0 (mode 0), -2 with the viewer
    // opened (mode 1, m_OpenDebugViewer), -1 on failure. line, cap and jaw are not filled.
    int Detect(CObjPtCloud* cloud, int count, float width, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw,
               int mode);
    // The framework command "Detect Prepline" of this step (commands/prepline).
    void DetectPLCommand(const std::vector<CQNLObject*>& selection, int mode);

    int AnalyzeSlices(CObjPtCloud* turned, std::vector<CQNLPLInlaySlice>& slices);
    static void ClassifyByPeak(CQNLPLInlaySlice& slice);
    void RejectParallelSurface(CQNLPLInlaySlice& slice, CObjPtCloud* turned);
    static void BuildRuns(const std::vector<CQNLPLInlaySlice>& slices, std::vector<PLSliceRun>& runs);
    void MergeRuns(std::vector<CQNLPLInlaySlice>& slices);
    static void CalcCornerAngles(CQNLPLInlaySlice& slice);
    static float CornerAngle(CObjPtCloud& profile, int i);
    static void FindCandidates(CQNLPLInlaySlice& slice);
    static CQNLPt CornerPointOfRun(const CQNLPLInlaySlice& slice, int s, int e);

    // Opens the inlay debug viewer (data kind 1) on copies of the turned model, the slices and
    // the (empty) line.
    std::function<void(const CObjPtCloud&, const std::vector<CQNLPLInlaySlice>&, const CObjPtCloud&)>
        m_OpenDebugViewer;

    int m_nSliceCount = 200;
    float m_fSliceWidthFactor = 2.0f;  // slice width, average point distances
    float m_fThinningFactor = 1.5f;    // profile spacing, average point distances
    CQNLPLInlayTools m_Tools;
};
