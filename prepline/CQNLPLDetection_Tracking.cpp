// Stump detection, the entries and the tracking: frame, local copy, slicing, band, analysis, the
// tracking strategies of the stump trackers and the smoothed closed line.

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/PLSliceNormals.h"
#include "prepline/tracking/CQNLPLTracking.h"
#include "prepline/tracking/CQNLPLTracking2.h"

namespace {

constexpr float kMaxDown = 0.6981317f; // 40 degrees

} // namespace

// Answers 0, -1 or kQnlStopped, the last so that a caller can tell a stopped run from a failed
// one. R and t receive the transform into the local frame, which the caller needs again to bring a
// found line back.
int CQNLPLDetection::SliceInLocalFrame(CObjTriMesh* mesh, int count, CObjTriMesh& local, std::vector<PLSlice>& slices,
                                       float* R, float* t, float& upper, float& lower)
{
    if (!mesh || mesh->m_Triangles.empty() || count <= 0)
        return -1;
    // Has to be known before the local copy is made, since it picks cropping or a plain transform
    // below. AnalyzeAndTrackMesh reads it again to decide whether the retry from the contour ends
    // is allowed.
    m_bPartialModel = IsPartialModel(mesh) ? 1 : 0;
    if (CalcLocalFrameMesh(mesh, R, t) != 0)
        return -1;
    if (m_bPartialModel)
        CropMeshToAxis(mesh, &local, R, t);
    else
        CQNLMeshFunc().TransformMesh(mesh, &local, R, t);
    if (const int sliced = SliceMesh(&local, count, slices); sliced != 0)
        return sliced == kQnlStopped ? kQnlStopped : -1;
    CalcHeightBand(slices, upper, lower);
    return 0;
}

int CQNLPLDetection::SliceInLocalFrame(CObjPtCloud* cloud, int count, float depth, CObjPtCloud& local,
                                       std::vector<PLSlice>& slices, float* R, float* t, float& upper, float& lower)
{
    // Written as !(depth > 0) so that a NaN depth is turned away along with zero and negative
    // ones.
    if (!cloud || cloud->m_Points.size() < 3 || count <= 0 || !(depth > 0.0f))
        return -1;
    m_bPartialModel = IsPartialModel(cloud) ? 1 : 0;
    if (CalcLocalFrameCloud(cloud, depth, R, t) != 0)
        return -1;
    if (m_bPartialModel)
        CropCloudToAxis(cloud, &local, R, t);
    else
        CQNLPtCloudFunc().TransformCloud(cloud, &local, R, t);
    if (const int sliced = SliceCloud(&local, count, depth, slices); sliced != 0)
        return sliced == kQnlStopped ? kQnlStopped : -1;
    CalcHeightBand(slices, upper, lower);
    return 0;
}

// The frame and the height band go into members rather than locals, because TrackWithAlternative
// tracks with them again after this call and CollectSliceAlternatives needs the frame. New points
// are added behind those already in line; on a failure line keeps what it had.
int CQNLPLDetection::DetectPL(CObjTriMesh* mesh, int slices, CObjPtCloud* line)
{
    CObjTriMesh local;
    std::vector<PLSlice> sliceVector;
    CObjPtCloud found;
    if (!line)
        return -1;
    if (const int sliced = SliceInLocalFrame(mesh, slices, local, sliceVector, m_FrameRotation, m_FrameTranslation,
                                             m_fUpperHeight, m_fLowerHeight);
        sliced != 0)
        return sliced;
    if (AnalyzeAndTrackMesh(&local, sliceVector, m_fUpperHeight, m_fLowerHeight, &found) != 0)
        return -1;
    // CollectLine has already taken each point out of its slice's frame; this second step takes
    // the whole line from the local frame to model coordinates.
    CQNLPtCloudFunc().InverseTransformCloud(&found, &found, m_FrameRotation, m_FrameTranslation);
    line->Append(&found);
    line->CalcBoundingBox();
    return 0;
}

int CQNLPLDetection::DetectPLInCloud(CObjPtCloud* cloud, int slices, float depth, CObjPtCloud* line)
{
    CObjPtCloud local;
    std::vector<PLSlice> sliceVector;
    CObjPtCloud found;
    if (!line)
        return -1;
    if (const int sliced = SliceInLocalFrame(cloud, slices, depth, local, sliceVector, m_FrameRotation,
                                             m_FrameTranslation, m_fUpperHeight, m_fLowerHeight);
        sliced != 0)
        return sliced;
    if (AnalyzeAndTrackCloud(&local, sliceVector, m_fUpperHeight, m_fLowerHeight, &found) != 0)
        return -1;
    CQNLPtCloudFunc().InverseTransformCloud(&found, &found, m_FrameRotation, m_FrameTranslation);
    line->Append(&found);
    line->CalcBoundingBox();
    return 0;
}

int CQNLPLDetection::AnalyzeAndTrackMesh(CObjTriMesh* local, std::vector<PLSlice>& slices, float upper, float lower,
                                         CObjPtCloud* line)
{
    if (AnalyzeSlicesMesh(local, slices, upper, lower) != 0)
        return -1;
    // A closed mesh gets one more try from the ends of its section contours.
    return TrackStrategies(slices, upper, lower, line, !m_bPartialModel);
}

int CQNLPLDetection::AnalyzeAndTrackCloud(CObjPtCloud* local, std::vector<PLSlice>& slices, float upper,
                                          float lower, CObjPtCloud* line)
{
    if (AnalyzeSlicesCloud(local, slices, upper, lower) != 0)
        return -1;
    // A cloud gets no retry from contour ends, whether the model is partial or not.
    return TrackStrategies(slices, upper, lower, line, false);
}

// The first strategy that answers 0 wins. With m_bExtendedTracking the order is black, original,
// partial, and the partial result is final; without it the order is original, then the contour-end
// retry if the caller allows it. A failed attempt adds nothing to line, since TrackSlices collects
// only after a success, so the attempts can share one cloud.
int CQNLPLDetection::TrackStrategies(std::vector<PLSlice>& slices, float upper, float lower, CObjPtCloud* line,
                                     bool retryFromContourEnds)
{
    // Has to come before the first attempt: TrackSlices writes its results into the slices, while
    // TrackWithAlternative starts again from m_KeptSlices.
    KeepSlices(slices);
    if (m_bExtendedTracking) {
        m_pMonitor->LogText("\n*** New black colored tracking ***\n\n");
        if (TrackSlices(slices, line, upper, lower, false, true, false, -1) == 0)
            return 0;
    }
    m_pMonitor->LogText("\n*** Original tracking ***\n\n");
    if (TrackSlices(slices, line, upper, lower, false, false, false, -1) == 0)
        return 0;
    if (m_bExtendedTracking) {
        m_pMonitor->LogText("\n*** New partial tracking ***\n\n");
        return TrackSlices(slices, line, upper, lower, true, false, false, -1);
    }
    if (retryFromContourEnds)
        return TrackSlices(slices, line, upper, lower, false, false, true, -1);
    return -1;
}

// The partial flag picks the second tracker, which receives neither black nor endCandidatesOnly
// nor the distance setting; those reach the first tracker only. start is -1 in a normal detection
// and the index of the slice with the forced candidate when TrackWithAlternative calls.
int CQNLPLDetection::TrackSlices(std::vector<PLSlice>& slices, CObjPtCloud* line, float upper, float lower,
                                 bool partial, bool black, bool endCandidatesOnly, int start)
{
    CQNLPLTracking tracker;
    CQNLPLTracking2 partialTracker;
    tracker.m_bPlanarDistance = m_bRadialTracking;
    tracker.m_bListedStarts = endCandidatesOnly ? 1 : 0;
    QnlProgress().SetStatusText("Tracking prepline...", 0);
    const int timer = m_pMonitor->StartTimer();
    const int result = partial ? partialTracker.Track(slices, upper, lower, start)
                               : tracker.Track(slices, upper, lower, black ? 1 : 0, start);
    if (result != 0) {
        QnlProgress().SetProgress(0);
        return -1;
    }
    CollectLine(slices, line);
    m_pMonitor->LogElapsed(timer, "Tracking slices");
    QnlProgress().SetStatusText("Ready", 0);
    QnlProgress().SetProgress(0);
    return 0;
}

// Changes m_TrackedPt in place, so it has to run before SmoothTrackedLine copies those points.
void CQNLPLDetection::ClampTrackedNormals(std::vector<PLSlice>& slices)
{
    for (PLSlice& slice : slices)
        PLClampSliceNormal(slice.m_TrackedPt, 0.0f, kMaxDown);
}

// Treats the tracked points as one sequence in which entry i belongs to slice i, and writes the
// result to m_LinePt. m_TrackedPt is only read, and m_LinePt.state is left as it was.
void CQNLPLDetection::SmoothTrackedLine(std::vector<PLSlice>& slices, bool keepRadial)
{
    CObjPtCloud P;
    P.m_Points.reserve(slices.size());
    for (const PLSlice& slice : slices)
        P.m_Points.push_back(slice.m_TrackedPt);
    CObjPtCloud Q;
    Q.m_Points = P.m_Points;
    CQNLSmoother smoother;
    smoother.SmoothPolyline(&P, 0, 1, 1, &Q, 1, -1.0f);
    // Reads and writes Q, so it builds on the first pass; only this pass is given m_fSmoothLimit.
    smoother.SmoothPolyline(&Q, 1, 2, 1, &Q, 1, m_fSmoothLimit);
    for (size_t i = 0; i < slices.size(); ++i) {
        CQNLPt& out = slices[i].m_LinePt;
        // P still holds the tracked points, so keepRadial restores x alone: tracked (4.0, 2.0) and
        // smoothed (4.2, 2.1) give (4.0, 2.1).
        out.x = keepRadial ? P.m_Points[i].x : Q.m_Points[i].x;
        out.y = Q.m_Points[i].y;
        out.z = 0.0f;
        out.nx = Q.m_Points[i].nx;
        out.ny = Q.m_Points[i].ny;
        out.nz = Q.m_Points[i].nz;
    }
}

// Clamping, smoothing and mapping depend on this order, as each reads what the step before wrote.
// The points are added to line in slice order, one per slice, still in the local frame of the
// model.
int CQNLPLDetection::CollectLine(std::vector<PLSlice>& slices, CObjPtCloud* line)
{
    ClampTrackedNormals(slices);
    SmoothTrackedLine(slices, m_bKeepRadialDistance != 0);
    line->m_Points.reserve(line->m_Points.size() + slices.size());
    CQNLPtCloudFunc cloudFunc;
    for (const PLSlice& slice : slices) {
        CQNLPt p;
        cloudFunc.InverseTransformPoint(&slice.m_LinePt, &p, slice.m_Rotation, slice.m_Translation);
        p.state = slice.m_LinePt.state;
        line->m_Points.push_back(p);
    }
    return 0;
}

// Tracks again with candidate b of slice a forced. It relies on the kept slices, the band and the
// frame of an earlier detection; without kept slices every a is out of range and the answer is -1.
int CQNLPLDetection::TrackWithAlternative(int a, int b, CObjPtCloud* line)
{
    if (!line || a < 0 || a >= static_cast<int>(m_KeptSlices.size()))
        return -1;
    PLSlice& kept = m_KeptSlices[a];
    if (!kept.m_pCandidates || b < 0 || b >= static_cast<int>(kept.m_pCandidates->m_Points.size()))
        return -1;
    // A copy, not a reference, because assign on the next line overwrites the vector this point
    // lives in.
    const CQNLPt forced = kept.m_pCandidates->m_Points[b];
    // The change is made in m_KeptSlices itself, so it stays for later calls even if the tracking
    // below fails. Choices in different slices add up, and slice a then has candidate 0 only.
    kept.m_pCandidates->m_Points.assign(1, forced);
    kept.m_CandidateTypes.assign(1, 13);
    std::vector<PLSlice> slices;
    CopyKeptSlices(slices);
    m_pMonitor->LogFormat("Alternative: Point %d in slice %d\n", b, a);
    m_pMonitor->LogText("\n*** Original tracking ***\n\n");
    CObjPtCloud found;
    int result = TrackSlices(slices, &found, m_fUpperHeight, m_fLowerHeight, false, false, false, a);
    if (result != 0 && m_bExtendedTracking) {
        m_pMonitor->LogText("\n*** New partial tracking***\n\n");
        found.m_Points.clear();
        result = TrackSlices(slices, &found, m_fUpperHeight, m_fLowerHeight, true, false, false, a);
    }
    if (result != 0)
        return -1;
    CQNLPtCloudFunc().InverseTransformCloud(&found, &found, m_FrameRotation, m_FrameTranslation);
    // Replaces the points of line, where DetectPL adds to them.
    line->m_Points = found.m_Points;
    line->CalcBoundingBox();
    return 0;
}

void CollectSliceAlternatives(const CQNLPLDetection& detector, CObjPtCloud& out)
{
    CObjPtCloud alternatives;
    CQNLPtCloudFunc cloudFunc;
    const auto& kept = detector.m_KeptSlices;
    for (size_t c = 0; c < kept.size(); ++c) {
        if (!kept[c].m_pCandidates)
            continue;
        const auto& candidates = kept[c].m_pCandidates->m_Points;
        for (size_t j = 0; j < candidates.size() && j < kept[c].m_CandidateTypes.size(); ++j) {
            const int type = kept[c].m_CandidateTypes[j];
            // Type 13 is what TrackWithAlternative gives a forced candidate, so a choice already
            // made is still listed.
            if (!((type >= 5 && type <= 9) || type == 13))
                continue;
            CQNLPt p;
            cloudFunc.InverseTransformPoint(&candidates[j], &p, kept[c].m_Rotation, kept[c].m_Translation);
            // Packs slice and candidate into one number: slice 3, candidate 2 gives 3 * 65536 + 2
            // = 196610; division by 65536 gives back 3 and the remainder 2, the a and b of
            // TrackWithAlternative. This is unique while j stays below 65536 and fits an int while
            // c stays below 32768.
            p.state = static_cast<int>(c) * 65536 + static_cast<int>(j);
            alternatives.m_Points.push_back(p);
        }
    }
    cloudFunc.InverseTransformCloud(&alternatives, &alternatives, detector.m_FrameRotation,
                                    detector.m_FrameTranslation);
    out.Append(&alternatives);
}
