/*
 * Turns a cloud into the frame of the given axis, cuts it into radial slices, picks two sight-line
 * candidates in each and links them into a smoothed line. The slice vector carries the state from
 * step to step: slicing fills the sections, AnalyzeSlices the labels and candidates, the tracker
 * the line points, and CollectLine the smoothed points, so Estimate has to keep this order. On the
 * way back a point passes two transforms, out of its slice in CollectLine and out of the axis
 * frame in Estimate.
 */
#include "prepline/CQNLPLEstimationInlay.h"

#include <cmath>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "prepline/tracking/CQNLPLTrackingEstimation.h"

int CQNLPLEstimationInlay::Estimate(CObjPtCloud* cloud, const float* centre, const float* direction, float width,
                                    CObjPtCloud* line, int mode)
{
    if (!cloud || !line)
        return -1;
    float R[9], t[3];
    const float origin[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
    // Maps centre to the origin and direction to +z, so heights are measured along the axis from
    // the centre.
    m_pMath->TransformFromDirections(centre, origin, direction, up, R, t, false);
    CObjPtCloud turned;
    CQNLPtCloudFunc func;
    func.TransformCloud(cloud, &turned, R, t);
    turned.CalcBoundingBox();
    std::vector<CQNLPLInlaySlice> slices;
    if (CQNLCalcEquator::SliceCloud(*this, &turned, m_nSlices, width, slices) != 0)
        return -1;
    bool any = false;
    float top = 0.0f;
    for (const CQNLPLInlaySlice& slice : slices)
        if (slice.m_pSection)
            for (const CQNLPt& p : slice.m_pSection->m_Points) {
                // The first point sets top whatever its sign, so heights of -3 and -1 give -1 and
                // not the initial 0.
                top = any ? std::max(top, p.y) : p.y;
                any = true;
            }
    AnalyzeSlices(slices, top);
    CObjPtCloud scratch;
    if (mode == 1) {
        // The result is ignored here, so the viewer opens even when the tracking fails, then with
        // an empty line. The caller's line is not touched in this mode.
        TrackLine(slices, &scratch);
        CheckNormals(&scratch);
        if (m_OpenDebugViewer)
            m_OpenDebugViewer(turned, slices, scratch);
        return -2;
    }
    if (TrackLine(slices, &scratch) != 0)
        return -1;
    func.InverseTransformCloud(&scratch, line, R, t);
    line->CalcBoundingBox();
    // Runs after the transform because its replacement normal (0, 0, -1) is meant in the frame the
    // line is in at that moment, here model coordinates.
    CheckNormals(line);
    return 0;
}

void CQNLPLEstimationInlay::AnalyzeSlices(std::vector<CQNLPLInlaySlice>& slices, float top)
{
    QnlProgress().SetStatusText("Analyzing slices...", 0);
    const int timer = m_pMonitor->StartTimer();
    const int n = static_cast<int>(slices.size());
    for (int i = 0; i < n; ++i) {
        QnlProgress().SetProgress(i * 1000 / n);
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        AnalyzeSlice(slice, top);
        if (slice.m_pSection)
            slice.m_pSection->DeleteGrid();
    }
    m_pMonitor->LogElapsed(timer, "Analyzing slices");
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
}

// The candidate cloud is created even when the slice has no section or no tangent point; it is
// then empty, not null. Example with top 3 and points (5, 2) and (8, 3): from height 0 the slopes
// are 0.4 and 0.375, from height 6 they are -0.8 and -0.375. The first point is the centre's
// choice and, being higher than 1, gets 9; the second gets 7.
void CQNLPLEstimationInlay::AnalyzeSlice(CQNLPLInlaySlice& slice, float top)
{
    slice.m_pCandidates = std::make_unique<CObjPtCloud>();
    slice.m_CandidateLabels.clear();
    if (!slice.m_pSection)
        return;
    CObjPtCloud& section = *slice.m_pSection;
    slice.m_Labels.assign(section.m_Points.size(), 0);
    const int i0 = TangentPoint(section, 0.0f);
    const int i1 = TangentPoint(section, 2.0f * top);
    if (i0 < 0 || i1 < 0)
        return;
    // The sight point from the centre is preferred when it lies more than 1 above it.
    const bool centreHigh = section.m_Points[static_cast<size_t>(i0)].y > 1.0f;
    const int second = centreHigh ? i1 : i0, preferred = centreHigh ? i0 : i1;
    slice.m_Labels[static_cast<size_t>(second)] = 7;
    // Written after the 7, so when both eyes meet the same point its label ends as 9. That point
    // then enters the candidates twice, with the normal of the second sight line.
    slice.m_Labels[static_cast<size_t>(preferred)] = 9;
    slice.m_pCandidates->AddPoint(section.m_Points[static_cast<size_t>(second)]);
    slice.m_CandidateLabels.push_back(7);
    slice.m_pCandidates->AddPoint(section.m_Points[static_cast<size_t>(preferred)]);
    slice.m_CandidateLabels.push_back(9);
}

int CQNLPLEstimationInlay::TangentPoint(CObjPtCloud& section, float eyeHeight)
{
    int best = -1;
    float bestSlope = 0.0f;
    for (size_t i = 0; i < section.m_Points.size(); ++i) {
        const CQNLPt& p = section.m_Points[i];
        // Also keeps the divisor of the slope positive and the length below greater than 1, so
        // neither division can meet zero.
        if (p.x <= 1.0f)
            continue;
        const float slope = (p.y - eyeHeight) / p.x;
        if (best < 0 || slope > bestSlope) {
            best = static_cast<int>(i);
            bestSlope = slope;
        }
    }
    if (best < 0)
        return -1;
    CQNLPt& p = section.m_Points[static_cast<size_t>(best)];
    float u[3] = {p.x, p.y - eyeHeight, p.z};
    const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u)
        c /= length;
    // For p = (4, 3, 0) and eye height 0 the sight direction is (0.8, 0.6) and the normal (0.6,
    // -0.8). As x is positive, ny is negative: the normal points to the lower side of the sight
    // line.
    p.nx = u[1];
    p.ny = -u[0];
    p.nz = u[2];
    return best;
}

int CQNLPLEstimationInlay::TrackLine(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line)
{
    QnlProgress().SetStatusText("Tracking prepline...", 0);
    const int timer = m_pMonitor->StartTimer();
    if (CQNLPLTrackingEstimation().Track(slices) != 0)
        return -1;
    CollectLine(slices, line);
    m_pMonitor->LogElapsed(timer, "Tracking slices");
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

void CQNLPLEstimationInlay::CollectLine(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line)
{
    SmoothAcrossSlices(slices, m_bKeepRadius);
    CQNLPtCloudFunc func;
    for (CQNLPLInlaySlice& slice : slices) {
        // Starts as a copy so that fields the transform may not write, such as the state, keep the
        // values of the smoothed point.
        CQNLPt p = slice.m_SmoothedPt;
        func.InverseTransformPoint(&slice.m_SmoothedPt, &p, slice.m_Rotation, slice.m_Translation);
        line->AddPoint(p);
    }
}

void CQNLPLEstimationInlay::SmoothAcrossSlices(std::vector<CQNLPLInlaySlice>& slices, int keepRadius)
{
    CObjPtCloud tracked, smoothed;
    for (const CQNLPLInlaySlice& slice : slices)
        tracked.AddPoint(slice.m_LinePt);
    smoothed.m_Points = tracked.m_Points;
    CQNLSmoother smoother;
    // The median goes first so that a lone outlier is gone before the mean can spread it: heights
    // 2, 2, 8, 2, 2 become 2 throughout, while a mean of 3 would give 4 next to the outlier.
    smoother.SmoothPolyline(&tracked, 0, 1, 1, &smoothed, 1, -1.0f);
    smoother.SmoothPolyline(&smoothed, 1, 1, 1, &smoothed, 1, m_fSmoothLimit);
    for (size_t i = 0; i < slices.size(); ++i) {
        CQNLPLInlaySlice& slice = slices[i];
        const CQNLPt& s = smoothed.m_Points[i];
        CQNLPt& out = slice.m_SmoothedPt;
        // Takes over the state and the other fields of the tracked point; position and normal are
        // then overwritten one by one.
        out = slice.m_LinePt;
        out.x = keepRadius == 1 ? slice.m_LinePt.x : s.x;
        out.y = s.y;
        out.z = 0.0f;
        out.nx = s.nx;
        out.ny = s.ny;
        out.nz = s.nz;
    }
}

void CQNLPLEstimationInlay::CheckNormals(CObjPtCloud* line)
{
    int available = 0;
    for (CQNLPt& p : line->m_Points) {
        // Compares the squared length: (0.5, 0.4, 0) gives 0.41 and is replaced, (0.6, 0.5, 0)
        // gives 0.61 and stays, without being brought to unit length.
        if (p.nx * p.nx + p.ny * p.ny + p.nz * p.nz < 0.5f) {
            p.nx = 0.0f;
            p.ny = 0.0f;
            p.nz = -1.0f;
        } else {
            ++available;
        }
    }
    m_pMonitor->LogFormat("%d of %d nrv of estimated PL available\n", available, line->GetNumPoints());
}
