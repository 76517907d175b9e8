// Inlay detection along the estimated line: the profile of every slice, its curvature per point
// and the candidates at the curvature peaks.

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/PLProfileSteps.h"

namespace {

constexpr float kMinPeak = 0.3f;  // curvature a peak needs, 1/mm
constexpr float kReach = 0.3f;    // arc length of the curvature and of the label spreading

float SegmentLength(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Expects each slice to hold a section in its own slice frame, with the guide point at the origin,
// as slicing leaves it. The profile is built, measured and labelled in that frame, then section,
// profile and candidates go back to model coordinates. A second run on the same slices would apply
// the inverse transform to the sections twice.
int CQNLPLDetectionInlay::AnalyzeSlices(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices)
{
    QnlProgress().SetStatusText("Analyzing slices...", 0);
    const int timer = m_pMonitor->StartTimer();
    const float a = cloud->GetAvgPointDistance();
    CQNLPtCloudFunc func;
    const int n = static_cast<int>(slices.size());
    for (int i = 0; i < n; ++i) {
        QnlProgress().SetProgress(i * 1000 / n);
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        slice.m_pProfile = PLSortedProfile(*slice.m_pSection, a, a);
        // Orientation comes before trimming because TrimProfileStart only cuts at the low-index
        // end, and before the curvatures because the sign of a bend depends on the direction of
        // travel.
        OrientProfile(*slice.m_pProfile);
        TrimProfileStart(*slice.m_pProfile);
        CalcProfileCurvatures(slice);
        LabelCandidates(slice);
        // The rotation and translation stay in the slice, so later steps can still map points into
        // its frame.
        for (CObjPtCloud* c : {slice.m_pCandidates.get(), slice.m_pSection.get(), slice.m_pProfile.get()})
            if (c)
                func.InverseTransformCloud(c, c, slice.m_Rotation, slice.m_Translation);
    }
    m_pMonitor->LogElapsed(timer, "Analyzing slices");
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

// Makes the profile run towards increasing x where it passes the guide point. It finds the
// polyline position closest to the origin and compares x three points after and three points
// before it, clamped to the ends: position 50 compares points 53 and 47, position 1 compares 4 and
// 0. Equal x keeps the order.
void CQNLPLDetectionInlay::OrientProfile(CObjPtCloud& profile)
{
    const int last = profile.GetNumPoints() - 1;
    if (last < 1)
        return;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float foot[3], arc;
    int s = 0;
    CQNLPtCloudFunc().ClosestPointOnPolyline(origin, &profile, foot, arc, s, 0);
    const int hi = std::min(s + 3, last), lo = std::max(s - 3, 0);
    if (profile.m_Points[static_cast<size_t>(hi)].x - profile.m_Points[static_cast<size_t>(lo)].x < 0.0f)
        profile.ReverseOrder();
}

// Cuts the profile so that at most 1 mm of arc remains before the point nearest the origin. With
// points 0.3 apart and the nearest at index 10, the sum reaches 1.2 at j = 7, so the profile then
// starts at the old point 7, 0.9 before the nearest. A shorter lead-in is left as it is.
void CQNLPLDetectionInlay::TrimProfileStart(CObjPtCloud& profile)
{
    const std::vector<CQNLPt>& P = profile.m_Points;
    if (P.empty())
        return;
    size_t nearest = 0;
    float best = 0.0f;
    for (size_t i = 0; i < P.size(); ++i) {
        const float d = P[i].x * P[i].x + P[i].y * P[i].y + P[i].z * P[i].z;
        if (i == 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    float sum = 0.0f;
    for (size_t j = nearest; j >= 1; --j) {
        sum += SegmentLength(P[j - 1], P[j]);
        if (sum > 1.0f) {
            m_WorkCloud.Clear();
            // P refers to the profile's own points, so the tail is copied through the work cloud;
            // a vector must not be assigned from its own range.
            m_WorkCloud.m_Points.assign(P.begin() + static_cast<long>(j), P.end());
            const float spacing = profile.m_fAvgPointDistance;
            profile.m_Points = m_WorkCloud.m_Points;
            // The grid described the old point list and its indices, so it cannot be kept after
            // the cut.
            profile.DeleteGrid();
            profile.CalcBoundingBox();
            profile.m_fAvgPointDistance = spacing;
            return;
        }
    }
}

// Stores one value per profile point, with -1 meaning no usable curvature. The two end points keep
// -1 because the measurement needs a neighbour on both sides.
void CQNLPLDetectionInlay::CalcProfileCurvatures(CQNLPLInlaySlice& slice)
{
    const int n = slice.m_pProfile ? slice.m_pProfile->GetNumPoints() : 0;
    slice.m_Values.assign(static_cast<size_t>(n), -1.0f);
    for (int i = 1; i + 1 < n; ++i)
        slice.m_Values[static_cast<size_t>(i)] = ProfileCurvature(*slice.m_pProfile, i);
}

// Estimates curvature as the change of direction between two arms, each reaching just beyond
// kReach, divided by their mean length. With both arms 0.4 long and at right angles, the
// difference of the unit directions is (±1, ±1) and the result is sqrt(2) / 0.4, about 3.5. Only x
// and y in the slice frame enter.
float CQNLPLDetectionInlay::ProfileCurvature(CObjPtCloud& profile, int i)
{
    const int b = StepBackwardBeyond(profile, i, kReach);
    const int f = StepForwardBeyond(profile, i, kReach);
    CQNLPtCloudFunc func;
    const float e = func.PolylineLengthBetween(&profile, b, i);
    const float h = func.PolylineLengthBetween(&profile, i, f);
    CQNLPt& P = profile.m_Points[static_cast<size_t>(i)];
    const CQNLPt &Pb = profile.m_Points[static_cast<size_t>(b)], &Pf = profile.m_Points[static_cast<size_t>(f)];
    float Bx = Pb.x - P.x, By = Pb.y - P.y, Fx = Pf.x - P.x, Fy = Pf.y - P.y;
    PLBisectorNormal(Bx, By, Fx, Fy, P);
    // Only one bending direction counts: with B = (-1, 0), F = (0, -1) gives +1 and passes, while
    // F = (0, 1) gives -1 and is rejected, as is a straight profile with 0. The length tests also
    // protect the divisions below.
    if (Bx * Fy - By * Fx <= 0.0f || e <= 0.0f || h <= 0.0f)
        return -1.0f;
    const float v = (e + h) / 2.0f;
    const float cx = ((Pf.x - P.x) / h - (P.x - Pb.x) / e) / v;
    const float cy = ((Pf.y - P.y) / h - (P.y - Pb.y) / e) / v;
    return std::sqrt(cx * cx + cy * cy);
}

// Returns the first index whose arc length from i is strictly greater than length, or the last
// index when the profile ends sooner. With spacing 0.125 and length 0.3 that is i + 3, at 0.375.
int CQNLPLDetectionInlay::StepForwardBeyond(const CObjPtCloud& profile, int i, float length)
{
    const std::vector<CQNLPt>& P = profile.m_Points;
    const int last = static_cast<int>(P.size()) - 1;
    float sum = 0.0f;
    for (int k = i + 1; k <= last; ++k) {
        sum += SegmentLength(P[static_cast<size_t>(k - 1)], P[static_cast<size_t>(k)]);
        if (sum > length)
            return k;
    }
    return std::max(last, 0);
}

int CQNLPLDetectionInlay::StepBackwardBeyond(const CObjPtCloud& profile, int i, float length)
{
    const std::vector<CQNLPt>& P = profile.m_Points;
    float sum = 0.0f;
    for (int k = i - 1; k >= 0; --k) {
        sum += SegmentLength(P[static_cast<size_t>(k + 1)], P[static_cast<size_t>(k)]);
        if (sum > length)
            return k;
    }
    return 0;
}

// Labels rank the points: 7 is a peak, 9 a chosen peak, and neighbours receive 5 around a peak or
// 7 around a chosen one. The steps depend on their order, since each spreading pass looks for the
// label set just before it. Without a peak the candidates stay empty, which still returns 0.
int CQNLPLDetectionInlay::LabelCandidates(CQNLPLInlaySlice& slice)
{
    slice.m_pCandidates = std::make_unique<CObjPtCloud>();
    slice.m_CandidateLabels.clear();
    const std::vector<float>& V = slice.m_Values;
    const int n = static_cast<int>(V.size());
    slice.m_Labels.assign(static_cast<size_t>(n), 0);
    int best = -1;
    for (int i = 1; i + 1 < n; ++i) {
        const float v = V[static_cast<size_t>(i)], before = V[static_cast<size_t>(i - 1)],
                    after = V[static_cast<size_t>(i + 1)];
        // Equal neighbours are allowed, so each point of a flat top becomes a peak. A value with
        // -1 on both sides is rejected as isolated, but one valid neighbour is enough.
        if (v >= kMinPeak && v >= before && v >= after && !(before < 0.0f && after < 0.0f)) {
            slice.m_Labels[static_cast<size_t>(i)] = 7;
            // Among equal peaks the later one along the profile wins.
            if (best < 0 || v >= V[static_cast<size_t>(best)])
                best = i;
        }
    }
    if (best < 0)
        return 0;
    for (int i = 0; i < n; ++i)
        if (slice.m_Labels[static_cast<size_t>(i)] == 7)
            SpreadLabel(slice, i, 5);
    bool chosen = false;
    // With a best value of 1.2, a later peak of 0.7 becomes 9 and one of 0.5 does not, as the
    // limit is 0.6. If any later peak qualifies, the best one itself remains 7.
    if (slice.m_nType == 1 || slice.m_nType == 2) {
        // On a dip the strong peaks beyond the best one are preferred.
        for (int i = best + 1; i < n; ++i)
            if (slice.m_Labels[static_cast<size_t>(i)] == 7 && V[static_cast<size_t>(i)] > V[static_cast<size_t>(best)] / 2.0f) {
                slice.m_Labels[static_cast<size_t>(i)] = 9;
                chosen = true;
            }
    }
    if (!chosen)
        slice.m_Labels[static_cast<size_t>(best)] = 9;
    for (int i = 0; i < n; ++i)
        if (slice.m_Labels[static_cast<size_t>(i)] == 9)
            SpreadLabel(slice, i, 7);
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    for (int i = 0; i < n; ++i)
        if (slice.m_Labels[static_cast<size_t>(i)] > 4) {
            // Points and labels are appended together, so entry k of one belongs to entry k of the
            // other, in profile order.
            slice.m_pCandidates->AddPoint(P[static_cast<size_t>(i)]);
            slice.m_CandidateLabels.push_back(slice.m_Labels[static_cast<size_t>(i)]);
        }
    return 0;
}

// Walks both ways from point i for up to kReach of arc and labels points with more than 80 percent
// of its curvature. Around a value of 1.0, 0.85 is labelled and 0.7 is skipped without ending the
// walk; a higher label does end it. The value at i must be positive, which holds for the peaks
// passed in.
void CQNLPLDetectionInlay::SpreadLabel(CQNLPLInlaySlice& slice, int i, int label)
{
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    const std::vector<float>& V = slice.m_Values;
    const int n = static_cast<int>(P.size());
    const float centre = V[static_cast<size_t>(i)];
    for (int direction : {-1, 1}) {
        float arc = 0.0f;
        for (int k = i + direction; k >= 0 && k < n; k += direction) {
            arc += SegmentLength(P[static_cast<size_t>(k - direction)], P[static_cast<size_t>(k)]);
            if (slice.m_Labels[static_cast<size_t>(k)] > label || arc > kReach)
                break;
            if (V[static_cast<size_t>(k)] / centre > 0.8f)
                slice.m_Labels[static_cast<size_t>(k)] = label;
        }
    }
}
