#pragma once
// A first, smooth estimate of the preparation line of an inlay cavity from its axis alone. The
// model, turned so that the axis is +z through the origin, is cut into 200 radial half-plane
// slices (x from the axis, y the height); in each slice the rim is where a sight line from the
// axis touches the section (the steepest elevation seen from the eye): one candidate seen from
// the axis centre and one from twice the top height, the first preferred when it lies more than
// 1 above the centre. The estimation tracker links one candidate per slice into a closed line,
// whose radius and height are smoothed over the angle and which is brought back into model
// coordinates.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLInlaySlice.h"

class CQNLPLEstimationInlay : public CQNLBase {
public:
    CQNLPLEstimationInlay() = default;
    ~CQNLPLEstimationInlay() override = default;

    // Mode 0: the estimated line (model coordinates, one point per slice) into line; 0, or -1
    // when the slicing or the tracking fails. Mode 1 opens the estimation viewer
    // (m_OpenDebugViewer) on the turned model, the slices and the line, and answers -2.
    int Estimate(CObjPtCloud* cloud, const float* centre, const float* direction, float width, CObjPtCloud* line,
                 int mode);

    // The two candidates of one radial slice (labels 7 and 9 on the section points).
    void AnalyzeSlices(std::vector<CQNLPLInlaySlice>& slices, float top);
    static void AnalyzeSlice(CQNLPLInlaySlice& slice, float top);
    // Among the section points farther than 1 from the axis, the one of greatest slope
    // (y - h) / x seen from the eye height h (the first of equals), or -1; its normal becomes
    // the perpendicular of the sight line in the slice plane.
    static int TangentPoint(CObjPtCloud& section, float eyeHeight);
    // Tracking and the smoothed line in the axis frame: 0, or -1.
    int TrackLine(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line);
    void CollectLine(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line);
    // Median of 3 then mean of 3 (move limit m_fSmoothLimit) over the closed sequence of the
    // slices' line points; the smoothed points keep the tracked x with the keep-radius flag.
    void SmoothAcrossSlices(std::vector<CQNLPLInlaySlice>& slices, int keepRadius);
    // Normals shorter than sqrt 0.5 become (0, 0, -1); the others are counted in the log.
    void CheckNormals(CObjPtCloud* line);

    // Opens the estimation viewer on copies of the turned model, the slices and the line.
    std::function<void(const CObjPtCloud&, const std::vector<CQNLPLInlaySlice>&, const CObjPtCloud&)>
        m_OpenDebugViewer;

    int m_nSlices = 200;
    float m_fSmoothLimit = 0.1f;
    int m_bKeepRadius = 0;
};
