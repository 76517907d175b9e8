// Inlay detection along the estimated line: the tracking and the finishing of the tracked line
// (points between earlier slices dropped, normal tilt limited, smoothing onto the cloud).

#include <cmath>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/PLGuideCurve.h"
#include "prepline/tracking/CQNLPLTrackingInlay.h"

// Tracking must succeed before FinishLine may run, and the short-circuit ensures that. FinishLine
// then reads the line point of each slice, and the surviving smoothed points are appended to line,
// which is not cleared first.
int CQNLPLDetectionInlay::TrackLine(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line)
{
    QnlProgress().SetStatusText("Tracking prepline...", 0);
    const int timer = m_pMonitor->StartTimer();
    if (CQNLPLTrackingInlay().Track(slices) != 0 || FinishLine(cloud, slices, line) != 0)
        return -1;
    line->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Tracking slices");
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

int CQNLPLDetectionInlay::FinishLine(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* line)
{
    // The order matters: the intersection check sets the states by which SmoothLine selects its
    // points, and the tilt limit must change the normals before SmoothLine copies the points.
    CheckSelfIntersection(slices);
    LimitNormalTilt(slices);
    SmoothLine(cloud, slices);
    for (const CQNLPLInlaySlice& slice : slices)
        if (slice.m_SmoothedPt.state == 0)
            line->AddPoint(slice.m_SmoothedPt);
    return 0;
}

// Tests each line point against the gaps between earlier neighbouring slices, nearest gap first:
// slice 5 is checked against 4-3, 3-2, 2-1 and 1-0. Going upward means the states of those earlier
// points are already final. A dropped point no longer bounds a gap, and slices 0 and 1 have no gap
// to be tested against.
void CQNLPLDetectionInlay::CheckSelfIntersection(std::vector<CQNLPLInlaySlice>& slices)
{
    const int timer = m_pMonitor->StartTimer();
    std::string text;
    const int n = static_cast<int>(slices.size());
    for (int b = 0; b < n; ++b) {
        CQNLPt& p = slices[static_cast<size_t>(b)].m_LinePt;
        p.state = 0;
        for (int j = b - 2; j >= 0; --j)
            if (IsPointBetweenSlices(p, slices[static_cast<size_t>(j + 1)], slices[static_cast<size_t>(j)])) {
                p.state = -1;
                text += StrFormat("Slice %d: PL point deleted by slices %2d -> %2d\n", b, j, j + 1);
                break;
            }
    }
    m_pMonitor->LogElapsed(timer, "Check self-intersection");
    if (!text.empty())
        m_pMonitor->Log(text);
}

// A is the later slice and B the earlier. The frames' z axis points against the curve, so z > 0 in
// A is behind A and z < 0 in B is ahead of B. The point must also be within 1 mm of both line
// points in x and y.
bool CQNLPLDetectionInlay::IsPointBetweenSlices(const CQNLPt& p, const CQNLPLInlaySlice& A, const CQNLPLInlaySlice& B)
{
    if (A.m_LinePt.state != 0 || B.m_LinePt.state != 0)
        return false;
    CQNLPtCloudFunc func;
    auto local = [&func](const CQNLPt& q, const CQNLPLInlaySlice& s) {
        CQNLPt out = q;
        func.TransformPoint(&q, &out, s.m_Rotation, s.m_Translation);
        return out;
    };
    auto near = [](const CQNLPt& a, const CQNLPt& b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < 1.0f;
    };
    const CQNLPt pA = local(p, A), lA = local(A.m_LinePt, A), pB = local(p, B), lB = local(B.m_LinePt, B);
    return pA.z > 0.0f && near(pA, lA) && pB.z < 0.0f && near(pB, lB);
}

// Limits how far a normal leans out of its slice plane towards +z to 10 degrees. In the slice
// frame (0, 0.8, 0.6) leans 36.9 degrees; z becomes 0.8 * tan(10°) = 0.141, and normalising gives
// (0, 0.985, 0.174). The direction within the plane is kept.
void CQNLPLDetectionInlay::LimitNormalTilt(std::vector<CQNLPLInlaySlice>& slices)
{
    const float limit = 10.0f * 3.14159265f / 180.0f;
    CQNLMathCore math;
    for (CQNLPLInlaySlice& slice : slices) {
        CQNLPt& p = slice.m_LinePt;
        const float* R = slice.m_Rotation;
        float n[3] = {R[0] * p.nx + R[1] * p.ny + R[2] * p.nz, R[3] * p.nx + R[4] * p.ny + R[5] * p.nz,
                      R[6] * p.nx + R[7] * p.ny + R[8] * p.nz};
        // The clamp keeps asin defined when rounding pushes the component slightly past 1.
        if (std::asin(std::fmax(-1.0f, std::fmin(1.0f, n[2]))) <= limit)
            continue;
        n[2] = std::sqrt(n[0] * n[0] + n[1] * n[1]) * std::tan(limit);
        math.Normalize(n[0], n[1], n[2]);
        // R is a rotation, so its transpose takes the normal back to model coordinates.
        p.nx = R[0] * n[0] + R[3] * n[1] + R[6] * n[2];
        p.ny = R[1] * n[0] + R[4] * n[1] + R[7] * n[2];
        p.nz = R[2] * n[0] + R[5] * n[1] + R[8] * n[2];
    }
}

void CQNLPLDetectionInlay::SmoothLine(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices)
{
    CObjPtCloud tracked, smoothed;
    for (const CQNLPLInlaySlice& slice : slices)
        if (slice.m_LinePt.state == 0)
            tracked.AddPoint(slice.m_LinePt);
    PLSmoothTrackedLine(tracked, smoothed);
    PLProjectOntoCloud(*m_pMonitor, *cloud, smoothed);
    // Smoothed points are handed back by rank among the surviving slices, so the smoothing has to
    // keep number and order. If slice 2 of 0 to 4 was dropped, smoothed point 2 goes to slice 3. A
    // dropped slice gets its own line point, whose non-zero state later keeps it off the line.
    size_t next = 0;
    for (CQNLPLInlaySlice& slice : slices)
        slice.m_SmoothedPt = slice.m_LinePt.state != 0 || next >= smoothed.m_Points.size()
                                 ? slice.m_LinePt
                                 : smoothed.m_Points[next++];
}
