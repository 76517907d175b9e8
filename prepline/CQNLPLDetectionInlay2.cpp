// The radial sections of an inlay cavity: slicing, classification, runs and corner candidates.

#include "prepline/CQNLPLDetectionInlay2.h"

#include <cmath>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "prepline/PLProfileSteps.h"

namespace {

// The comparison with the highest profile point is inclusive, so a peak at exactly 1.25 is still
// type 1.
constexpr float kTypeOneHeight = 1.25f;
// Compared with the absolute cosine between a surface normal and the direction across the slice,
// so a normal within 30 degrees of that direction rejects the slice.
constexpr float kCosParallel = 0.8660254f; // cos 30 degrees

} // namespace

// Works on a turned copy, and the slices live only for this call: mode 1 hands them to the viewer,
// while other modes return just the status. Fewer than 3 points, or a failed axis, slicing or
// analysis, gives -1.
int CQNLPLDetectionInlay2::Detect(CObjPtCloud* cloud, int count, float width, CObjPtCloud* line, CObjPtCloud* cap,
                                  CObjPtCloud* jaw, int mode)
{
    if (!cloud || cloud->GetNumPoints() < 3)
        return -1;
    float centre[3], direction[3];
    if (m_Tools.FindAxis(cloud, 10.0f * cloud->GetAvgPointDistance(), centre, direction) != 0)
        return -1;
    float R[9], t[3];
    const float origin[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
    // Moves the axis centre to the origin and the axis direction to +z. The later steps depend on
    // this: y in a profile is read as height, and the direction across a slice is taken as
    // horizontal.
    m_pMath->TransformFromDirections(centre, origin, direction, up, R, t, false);
    CObjPtCloud turned;
    CQNLPtCloudFunc().TransformCloud(cloud, &turned, R, t);
    turned.CalcBoundingBox();
    std::vector<CQNLPLInlaySlice> slices;
    if (CQNLCalcEquator::SliceCloud(*this, &turned, count, width, slices) != 0 || AnalyzeSlices(&turned, slices) != 0)
        return -1;
    if (mode != 1)
        return 0;
    // The viewer always gets a line object, an empty one when the caller passed null. The result
    // is -2 even if no viewer callback is set.
    if (m_OpenDebugViewer)
        m_OpenDebugViewer(turned, slices, line ? *line : CObjPtCloud());
    return -2;
}

// Runs in two passes because merging needs the types of all slices around the ring and may change
// them. Corners are therefore searched only once the types are final.
int CQNLPLDetectionInlay2::AnalyzeSlices(CObjPtCloud* turned, std::vector<CQNLPLInlaySlice>& slices)
{
    QnlProgress().SetStatusText("Preprocessing slices...", 0);
    int timer = m_pMonitor->StartTimer();
    const float a = turned->GetAvgPointDistance();
    const float spacing = m_fThinningFactor * a;
    CQNLPtCloudFunc func;
    const int n = static_cast<int>(slices.size());
    for (int i = 0; i < n; ++i) {
        QnlProgress().SetProgress(i * 1000 / n);
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        slice.m_pProfile = PLSortedProfile(*slice.m_pSection, spacing, a);
        // Every profile starts at its upper end.
        CObjPtCloud& profile = *slice.m_pProfile;
        // The turn must come before the classification: the peak is stored as an index into this
        // order, and the rejection test walks from the upper end towards it.
        if (profile.GetNumPoints() > 1 && profile.m_Points.back().y > profile.m_Points.front().y)
            profile.ReverseOrder();
        ClassifyByPeak(slice);
        RejectParallelSurface(slice, turned);
        slice.m_pProfile->DeleteGrid();
        slice.m_pSection->DeleteGrid();
    }
    // Needs every slice classified and tested for rejection, since a run's new type depends on
    // both its neighbours in the ring.
    MergeRuns(slices);
    m_pMonitor->LogElapsed(timer, "Preprocessing slices");
    QnlProgress().SetProgress(0);

    QnlProgress().SetStatusText("Analyzing slices...", 0);
    timer = m_pMonitor->StartTimer();
    for (int i = 0; i < n; ++i) {
        QnlProgress().SetProgress(i * 1000 / n);
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        // Rejected slices get no corner values, labels or candidates from this pass.
        if (slice.m_nType == -1)
            continue;
        CalcCornerAngles(slice);
        FindCandidates(slice);
    }
    m_pMonitor->LogElapsed(timer, "Analyzing slices");
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

void CQNLPLDetectionInlay2::ClassifyByPeak(CQNLPLInlaySlice& slice)
{
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    int peak = 0;
    // The strict comparison keeps the first of several equally high points. An empty profile ends
    // with index 0, height 0 and so type 2.
    for (size_t j = 1; j < P.size(); ++j)
        if (P[j].y > P[static_cast<size_t>(peak)].y)
            peak = static_cast<int>(j);
    slice.m_nPeakIndex = peak;
    slice.m_fPeakValue = P.empty() ? 0.0f : P[static_cast<size_t>(peak)].y;
    slice.m_nType = slice.m_fPeakValue >= kTypeOneHeight ? 1 : 2;
}

// Takes the profile back into the turned model's frame and tests the surface normal point by point
// from the upper end. The first normal that lies too close to the across direction sets type -1
// and ends the search; points where no normal can be fitted are passed over.
void CQNLPLDetectionInlay2::RejectParallelSurface(CQNLPLInlaySlice& slice, CObjPtCloud* turned)
{
    CObjPtCloud query;
    CQNLPtCloudFunc().InverseTransformCloud(slice.m_pProfile.get(), &query, slice.m_Rotation, slice.m_Translation);
    const float a = turned->GetAvgPointDistance();
    turned->UpdateGrid(3.0f * a);
    // The direction across the slice plane.
    const float across[3] = {-slice.m_Rotation[1], slice.m_Rotation[0], 0.0f};
    for (size_t j = 0; j < query.m_Points.size(); ++j) {
        const CQNLPt& q = query.m_Points[j];
        const float position[3] = {q.x, q.y, q.z};
        float normal[3];
        // The absolute value makes the sign of the fitted normal irrelevant. With across (0, 1,
        // 0), a normal (0.28, 0.96, 0) gives 0.96, above 0.866, and rejects the slice.
        if (turned->CalcNormalAtPosition(position, 5.0f * a, normal) == 0 &&
            std::fabs(normal[0] * across[0] + normal[1] * across[1] + normal[2] * across[2]) > kCosParallel) {
            slice.m_nType = -1;
            return;
        }
        // A type-1 profile is tested only up to and including its peak, a type-2 profile to its
        // end.
        if (slice.m_nType == 1 && static_cast<int>(j) == slice.m_nPeakIndex)
            return;
    }
}

// Groups the slices as a closed ring. Types 1 1 2 2 1 first give runs 0-1, 2-3 and 4-4; the last
// then joins the first, which becomes first 4, last 1, count 3. A wrapped run thus has first
// greater than last.
void CQNLPLDetectionInlay2::BuildRuns(const std::vector<CQNLPLInlaySlice>& slices, std::vector<PLSliceRun>& runs)
{
    runs.clear();
    const int N = static_cast<int>(slices.size());
    for (int i = 0; i < N; ++i) {
        const int type = slices[static_cast<size_t>(i)].m_nType;
        // A new run starts with count 0 because the increment below also counts its first slice.
        if (runs.empty() || runs.back().m_nType != type)
            runs.push_back({i, i, 0, type});
        runs.back().m_nLast = i;
        ++runs.back().m_nCount;
    }
    // With a single run, front and back are the same entry, so joining them would count the slices
    // twice and then remove the only run.
    if (runs.size() >= 2 && runs.back().m_nType == runs.front().m_nType) {
        runs.front().m_nFirst = runs.back().m_nFirst;
        runs.front().m_nCount += runs.back().m_nCount;
        runs.pop_back();
    }
}

void CQNLPLDetectionInlay2::MergeRuns(std::vector<CQNLPLInlaySlice>& slices)
{
    std::vector<PLSliceRun> runs;
    BuildRuns(slices, runs);
    for (size_t r = 0; r < runs.size(); ++r)
        m_pMonitor->LogFormat("%d: From %d to %d (num %d) type %d\n", static_cast<int>(r), runs[r].m_nFirst,
                              runs[r].m_nLast, runs[r].m_nCount, runs[r].m_nType);
    const size_t R = runs.size();
    if (R < 2)
        return;
    const int N = static_cast<int>(slices.size());
    // Walks by count and wraps at N, as first may exceed last: first 4, count 3 of 5 slices
    // reaches 4, 0 and 1.
    auto retype = [&slices, N](const PLSliceRun& run, int type) {
        for (int m = 0; m < run.m_nCount; ++m)
            slices[static_cast<size_t>((run.m_nFirst + m) % N)].m_nType = type;
    };
    // The types as built decide; the changes follow.
    for (size_t r = 0; r < R; ++r) {
        if (runs[r].m_nType != 2)
            continue;
        // Adding R before the subtraction keeps the unsigned index from wrapping at r = 0.
        const PLSliceRun& prev = runs[(r + R - 1) % R];
        const PLSliceRun& next = runs[(r + 1) % R];
        // Between two type-1 runs the type-2 run gives way. Between a type-1 and a rejected run it
        // is the type-1 neighbour that becomes 2. Retyping changes the slices but not the run
        // table, so earlier changes don't sway later decisions.
        if (prev.m_nType == 1 && next.m_nType == 1)
            retype(runs[r], 1);
        else if (prev.m_nType == 1 && next.m_nType == -1)
            retype(prev, 2);
        else if (prev.m_nType == -1 && next.m_nType == 1)
            retype(next, 2);
    }
}

void CQNLPLDetectionInlay2::CalcCornerAngles(CQNLPLInlaySlice& slice)
{
    const int n = slice.m_pProfile->GetNumPoints();
    // The end points lack a neighbour on one side and keep -1, which lies outside the candidate
    // range.
    slice.m_Values.assign(static_cast<size_t>(n), -1.0f);
    for (int i = 1; i + 1 < n && n >= 3; ++i)
        slice.m_Values[static_cast<size_t>(i)] = CornerAngle(*slice.m_pProfile, i);
}

float CQNLPLDetectionInlay2::CornerAngle(CObjPtCloud& profile, int i)
{
    // The arms reach to points stepped 0.2 along the profile rather than to the direct neighbours,
    // so the angle depends less on the scatter of single points.
    const int b = PLProfileStepBackward(profile, i, 0.2f);
    const int f = PLProfileStepForward(profile, i, 0.2f);
    CQNLPt& P = profile.m_Points[static_cast<size_t>(i)];
    const CQNLPt &B = profile.m_Points[static_cast<size_t>(b)], &F = profile.m_Points[static_cast<size_t>(f)];
    return PLCornerAngle(B.x - P.x, B.y - P.y, F.x - P.x, F.y - P.y, P);
}

void CQNLPLDetectionInlay2::FindCandidates(CQNLPLInlaySlice& slice)
{
    CObjPtCloud& section = *slice.m_pSection;
    section.CalcBoundingBox();
    // The section's grid was deleted in the first pass of the analysis, so it is rebuilt here
    // before the section is handed to the corner search.
    section.UpdateGrid(3.0f * section.GetAvgPointDistance());
    slice.m_pCandidates = std::make_unique<CObjPtCloud>();
    slice.m_CandidateLabels.clear();
    const int n = static_cast<int>(slice.m_Values.size());
    slice.m_Labels.assign(static_cast<size_t>(n), 0);
    auto marked = [&slice](int i) {
        // Both limits are exclusive, and the -1 of points without an angle fails as well, so such
        // points end a run.
        const float v = slice.m_Values[static_cast<size_t>(i)];
        return v > 10.0f && v < 175.0f;
    };
    for (int s = 0; s < n; ++s) {
        if (!marked(s))
            continue;
        int e = s;
        // Values -1, 178, 150, 120, 160, 178, -1 give one run from 2 to 4: one corner with label
        // 9, and label 4 on those three points.
        while (e + 1 < n && marked(e + 1))
            ++e;
        slice.m_pCandidates->AddPoint(CornerPointOfRun(slice, s, e));
        slice.m_CandidateLabels.push_back(9);
        for (int k = s; k <= e; ++k)
            slice.m_Labels[static_cast<size_t>(k)] = 9 / 2;
        s = e;
    }
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    // The run points are added after all corners, so the label-9 entries come first. Candidates
    // and their labels are appended in pairs and share one index.
    for (int i = 0; i < n; ++i)
        if (slice.m_Labels[static_cast<size_t>(i)] > 0) {
            slice.m_pCandidates->AddPoint(P[static_cast<size_t>(i)]);
            slice.m_CandidateLabels.push_back(slice.m_Labels[static_cast<size_t>(i)]);
        }
}

CQNLPt CQNLPLDetectionInlay2::CornerPointOfRun(const CQNLPLInlaySlice& slice, int s, int e)
{
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    const int count = static_cast<int>(P.size());
    const int c = (s + e) / 2;
    // The limits keep lo - 1 and hi + 1 inside the profile. With 20 points and a run from 14 to
    // 18, hi becomes 16 and the outer point is 17.
    const int lo = std::max(s, 1), hi = std::min(e, count - 4);
    CQNLPt corner;
    if (lo < hi && PLRunCorner(P[static_cast<size_t>(std::max(s - 1, 0))], P[static_cast<size_t>(lo)],
                               P[static_cast<size_t>(hi)], P[static_cast<size_t>(hi + 1)], P[static_cast<size_t>(c)],
                               slice.m_pSection.get(), corner))
        return corner;
    // Runs too short for two separate ends, such as a single point, and runs without a computed
    // corner fall back to the middle profile point.
    corner = P[static_cast<size_t>(c)];
    corner.state = 0;
    return corner;
}
