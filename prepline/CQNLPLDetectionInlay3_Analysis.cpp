// Curve-aligned inlay detection: the analysis of each section (profile, type, grazing check,
// corner angles, candidates) and the parts, the runs of one type around the ring.
//
// Labels: 3 a member of a type-1 run or of the first (outermost) type-2 run, 2 of a later
// type-2 run. Candidate labels: 9 the chosen point of such a first run, 8 of a later one, and
// every run member with its run label.

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "prepline/CQNLPLDetectionInlay3.h"
#include "prepline/PLProfileSteps.h"

namespace {

constexpr float kTypeOneHeight = 0.2f;
constexpr float kCosGrazing = 0.64278761f; // cos 50 degrees

// The slope-bounded corner angle of both slice types at arc length `reach`.
float BoundedCornerAngle(CObjPtCloud& profile, int j, float reach, float minBack, float maxForward)
{
    // The neighbours are found by arc length along the profile rather than by index, so the corner
    // is measured over the same reach whatever the point spacing is.
    const int f = PLProfileStepForward(profile, j, reach);
    const int b = PLProfileStepBackward(profile, j, reach);
    const CQNLPt& P = profile.m_Points[static_cast<size_t>(j)];
    const CQNLPt& B = profile.m_Points[static_cast<size_t>(b)];
    const CQNLPt& F = profile.m_Points[static_cast<size_t>(f)];
    const float ux = B.x - P.x, uy = B.y - P.y, wx = F.x - P.x, wy = F.y - P.y;
    // -uy / D is the slope climbed from the back point to P. If the back point does not lie behind
    // P in x, D becomes 0.0001, which avoids a division by zero and gives an extreme slope with
    // the sign of the height change: a rise of 0.05 gives 500 and passes the lower bound.
    const float D = -ux > 0.0f ? -ux : 0.0001f;
    // With the type-1 bound of 0.5, a back point 0.1 behind and 0.04 lower gives a slope of 0.4,
    // so the point is ruled out. The 180 lies above both search windows (177 and 175) and
    // therefore ends a run.
    if (-uy / D < minBack)
        return 180.0f;
    const float D2 = wx > 0.0f ? wx : 0.0001f;
    // The forward slope has an upper bound. Type 2 passes -1, so the profile must fall at 45
    // degrees or more after the corner; type 1 passes 2, which still admits a further climb of up
    // to about 63 degrees.
    if (wy / D2 > maxForward)
        return 180.0f;
    return PLCornerAngle(ux, uy, wx, wy, profile.m_Points[static_cast<size_t>(j)]);
}

// A fresh candidates cloud and labels sized to the profile.
void StartCandidates(CQNLPLInlaySlice& slice, int n)
{
    slice.m_pCandidates = std::make_unique<CObjPtCloud>();
    slice.m_pCandidates->m_Points.reserve(static_cast<size_t>(n));
    slice.m_CandidateLabels.clear();
    slice.m_CandidateLabels.reserve(static_cast<size_t>(n));
    // The labels run parallel to the profile, with 0 for a point in no run. Resetting them here
    // lets RepairRejectedParts analyse a slice again without leftovers.
    slice.m_Labels.assign(static_cast<size_t>(n), 0);
}

// Every labelled profile point joins the candidates with its label.
void AppendLabelledPoints(CQNLPLInlaySlice& slice)
{
    // This runs after the picks, so the chosen points stand first in the cloud and the run members
    // follow in profile order. A type-1 run of 4 points gives 5 candidates: its sharpest point
    // with label 9, then all four with label 3. Cloud and labels share one index and must grow
    // together.
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    for (size_t j = 0; j < P.size(); ++j)
        if (slice.m_Labels[j] > 0) {
            slice.m_pCandidates->AddPoint(P[j]);
            slice.m_CandidateLabels.push_back(slice.m_Labels[j]);
        }
}

int ProfileCount(const CQNLPLInlaySlice& slice)
{
    return slice.m_pProfile ? slice.m_pProfile->GetNumPoints() : 0;
}

// Angles and candidates of the slice's type, the candidates moved into the local model frame.
void FindTypedCandidates(CQNLPLInlaySlice& slice)
{
    // The angles depend on m_nType, so the type must be final before this call; a later change of
    // type needs the whole sequence again.
    CQNLPLDetectionInlay3::CalcSliceAngles(slice);
    if (slice.m_nType == 1)
        CQNLPLDetectionInlay3::FindCandidatesType1(slice);
    else
        CQNLPLDetectionInlay3::FindCandidatesType2(slice);
    // The search works in slice coordinates and the transform is done in place, so it must come
    // last and run once per search. CandidateHeightRange later reads z of these points as the
    // height in the local frame.
    CQNLPtCloudFunc().InverseTransformCloud(slice.m_pCandidates.get(), slice.m_pCandidates.get(), slice.m_Rotation,
                                            slice.m_Translation);
}

template <class MakeProfile>
int AnalyseAll(CQNLMonitor* monitor, std::vector<CQNLPLInlaySlice>& slices, std::vector<PLInlayPart>& parts,
               MakeProfile makeProfile, const std::function<int(CQNLPLInlaySlice&)>& analyse)
{
    QnlProgress().SetStatusText("Analysing slices...", 0);
    const int timer = monitor->StartTimer();
    const int n = static_cast<int>(slices.size());
    for (int i = 0; i < n; ++i) {
        QnlProgress().SetProgress(i * 1000 / n);
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        // The profile must exist before analyse runs, because AnalyseOneSlice dereferences it
        // unchecked.
        makeProfile(slice);
        const int result = analyse(slice);
        // The search grids are needed only while their slice is analysed, so they are dropped at
        // once instead of being kept for all sections. A later step that needs one has to build it
        // again, as RepairRejectedParts does.
        slice.m_pProfile->DeleteGrid();
        slice.m_pSection->DeleteGrid();
        if (result != 0)
            return -1;
    }
    // Parts can be built only when all slices have their type, since a run is defined by its
    // neighbours on the ring. After a failed slice this is not reached and parts keeps its former
    // content.
    CQNLPLDetectionInlay3::RepairRejectedParts(slices, parts);
    monitor->LogElapsed(timer, "Analysing slices");
    QnlProgress().SetProgress(0);
    return 0;
}

} // namespace

int CQNLPLDetectionInlay3::AnalyseOneSlice(CQNLPLInlaySlice& slice,
                                           const std::function<int(CQNLPLInlaySlice&)>& checkNormals)
{
    CObjPtCloud& profile = *slice.m_pProfile;
    // The profile starts at the end nearer to the guide curve.
    if (profile.GetNumPoints() >= 2) {
        const CQNLPt &a = profile.m_Points.front(), &b = profile.m_Points.back();
        if (a.x * a.x + a.y * a.y + a.z * a.z > b.x * b.x + b.y * b.y)
            profile.ReverseOrder();
    }
    // ClassifySlice stores the peak as an index into the profile, so the point order must be
    // settled before it; reversing afterwards would leave m_nPeakIndex on another point.
    ClassifySlice(slice);
    if (checkNormals(slice) < 0)
        return -1;
    // A rejection is a normal outcome, not an error: the check returns 0 and reports it through
    // type -1. The slice then gets no candidates here, but RepairRejectedParts may still give it a
    // type and search it.
    if (slice.m_nType == -1)
        return 0;
    if (slice.m_nType != 1 && slice.m_nType != 2)
        return -1;
    FindTypedCandidates(slice);
    return 0;
}

int CQNLPLDetectionInlay3::AnalyseSlicesInMesh(CObjTriMesh* mesh, std::vector<CQNLPLInlaySlice>& slices,
                                               std::vector<PLInlayPart>& parts)
{
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    const float d = mesh->GetAverageEdgeLength();
    CQNLPtCloudFunc func;
    auto makeProfile = [&](CQNLPLInlaySlice& slice) {
        CObjPtCloud& section = *slice.m_pSection;
        section.CalcBoundingBox();
        // The section grid is prepared because the type-2 search hands the section to PLRunCorner.
        section.UpdateGrid(3.0f * section.GetAvgPointDistance());
        auto profile = std::make_unique<CObjPtCloud>();
        // The thinning limit is passed as a squared distance: with an average edge of 0.3 the
        // spacing is 0.01 and the value passed is 0.0001.
        func.ThinSequence(&section, profile.get(), (d / 30.0f) * (d / 30.0f), 1);
        profile->CalcBoundingBox();
        profile->m_fAvgPointDistance = d / 30.0f;
        slice.m_pProfile = std::move(profile);
    };
    return AnalyseAll(m_pMonitor, slices, parts, makeProfile, [&](CQNLPLInlaySlice& slice) {
        return AnalyseOneSlice(slice, [&](CQNLPLInlaySlice& s) { return CheckSliceNormalsInMesh(s, mesh); });
    });
}

int CQNLPLDetectionInlay3::AnalyseSlicesInCloud(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices,
                                                std::vector<PLInlayPart>& parts)
{
    const float a = cloud->GetAvgPointDistance();
    const float spacing = a * m_fProfileSpacingFactor;
    CQNLPtCloudFunc func;
    auto makeProfile = [&](CQNLPLInlaySlice& slice) { slice.m_pProfile = PLSortedProfile(*slice.m_pSection, spacing, a); };
    return AnalyseAll(m_pMonitor, slices, parts, makeProfile, [&](CQNLPLInlaySlice& slice) {
        return AnalyseOneSlice(slice, [&](CQNLPLInlaySlice& s) { return CheckSliceNormalsInCloud(s, cloud); });
    });
}

int CQNLPLDetectionInlay3::ClassifySlice(CQNLPLInlaySlice& slice)
{
    float peak = 0.0f;
    int index = 0;
    bool any = false;
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    // Points inside the guide curve (x < 0) do not count. The flag lets the first counted point
    // set the peak even when it is negative, and the strict comparison keeps the first of equal
    // peaks. Heights 0.05, 0.3 and 0.1 give peak 0.3, index 1 and type 1; without a counted point
    // the peak is 0 and the type 2.
    for (size_t j = 0; j < P.size(); ++j)
        if (P[j].x >= 0.0f && (!any || P[j].y > peak)) {
            peak = P[j].y;
            index = static_cast<int>(j);
            any = true;
        }
    slice.m_fPeakValue = any ? peak : 0.0f;
    slice.m_nPeakIndex = index;
    slice.m_nType = slice.m_fPeakValue >= kTypeOneHeight ? 1 : 2;
    return 0;
}

int CQNLPLDetectionInlay3::CheckSliceNormals(CQNLPLInlaySlice& slice, CObjPtCloud& source, float radius)
{
    // The query cloud holds the profile in the model frame, index for index with the profile,
    // because normals are fitted there while the x and y tests need slice coordinates.
    CObjPtCloud query;
    CQNLPtCloudFunc().InverseTransformCloud(slice.m_pProfile.get(), &query, slice.m_Rotation, slice.m_Translation);
    // The section plane's normal: the guide curve's horizontal tangent.
    const float g[3] = {-slice.m_Rotation[1], slice.m_Rotation[0], 0.0f};
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    for (size_t j = 0; j < P.size(); ++j) {
        if (P[j].x < 0.0f)
            continue;
        const CQNLPt& q = query.m_Points[j];
        const float position[3] = {q.x, q.y, q.z};
        float normal[3];
        if (source.CalcNormalAtPosition(position, radius, normal) != 0)
            continue;
        // The absolute value makes the test independent of which way the fitted normal points. A
        // surface normal 40 degrees from the plane normal gives 0.77 and rejects the slice, one at
        // 60 degrees gives 0.5 and passes. A single such point is enough, and points without a
        // fitted normal have no say.
        if (std::fabs(normal[0] * g[0] + normal[1] * g[1] + normal[2] * g[2]) > kCosGrazing) {
            slice.m_nType = -1;
            return 0;
        }
        // On a type-1 slice the check ends behind the peak once the profile has dropped below the
        // guide point, so surface further out cannot reject the slice. The test follows the normal
        // check, so this point itself is still examined.
        if (slice.m_nType == 1 && static_cast<int>(j) >= slice.m_nPeakIndex && P[j].y < 0.0f)
            return 0;
    }
    return 0;
}

int CQNLPLDetectionInlay3::CheckSliceNormalsInMesh(CQNLPLInlaySlice& slice, CObjTriMesh* mesh)
{
    // The normals come from the vertices in m_VertexCloud, not from the mesh argument, which only
    // supplies the radius. The cloud must therefore already hold this run's vertices in the same
    // local frame as the slices.
    m_VertexCloud.CalcBoundingBox();
    m_VertexCloud.UpdateGrid(3.0f * m_VertexCloud.GetAvgPointDistance());
    return CheckSliceNormals(slice, m_VertexCloud, 5.0f * mesh->GetAverageEdgeLength());
}

int CQNLPLDetectionInlay3::CheckSliceNormalsInCloud(CQNLPLInlaySlice& slice, CObjPtCloud* cloud)
{
    const float a = cloud->GetAvgPointDistance();
    cloud->UpdateGrid(3.0f * a);
    return CheckSliceNormals(slice, *cloud, 5.0f * a);
}

int CQNLPLDetectionInlay3::CalcSliceAngles(CQNLPLInlaySlice& slice)
{
    const int n = ProfileCount(slice);
    // The two end points keep -1 because they lack a neighbour on one side. As -1 is outside both
    // search windows, no run can include them.
    slice.m_Values.assign(static_cast<size_t>(n), -1.0f);
    if (n <= 2)
        return 0;
    for (int j = 1; j < n - 1; ++j)
        slice.m_Values[static_cast<size_t>(j)] = slice.m_nType == 1 ? CornerAngleType1(*slice.m_pProfile, j)
                                                                    : CornerAngleType2(*slice.m_pProfile, j);
    return 0;
}

float CQNLPLDetectionInlay3::CornerAngleType1(CObjPtCloud& profile, int j)
{
    return BoundedCornerAngle(profile, j, 0.2f, 0.5f, 2.0f);
}

float CQNLPLDetectionInlay3::CornerAngleType2(CObjPtCloud& profile, int j)
{
    return BoundedCornerAngle(profile, j, 0.3f, -2.0f, -1.0f);
}

int CQNLPLDetectionInlay3::FindCandidatesType1(CQNLPLInlaySlice& slice)
{
    const int n = static_cast<int>(slice.m_Values.size());
    StartCandidates(slice, n);
    int counter = 0;
    int start = -1;
    for (int j = 0; j < n; ++j) {
        const float v = slice.m_Values[static_cast<size_t>(j)];
        // The upper limit drops nearly straight points as well as the 180 of BoundedCornerAngle,
        // the lower one drops the -1 markers.
        if (v > 10.0f && v < 177.0f) {
            if (start < 0)
                start = j;
            continue;
        }
        if (start >= 0) {
            PickCandidateType1(slice, start, j - 1, counter);
            start = -1;
        }
        // The search stops at the first point at or behind the peak that belongs to no run. A run
        // that is open at the peak is thus followed to its end: with the peak at 30 and a run 28
        // to 33, all six points are labelled and the search ends at 34.
        if (j >= slice.m_nPeakIndex) {
            start = -1;
            break;
        }
    }
    if (start >= 0)
        PickCandidateType1(slice, start, n - 1, counter);
    AppendLabelledPoints(slice);
    return 0;
}

void CQNLPLDetectionInlay3::PickCandidateType1(CQNLPLInlaySlice& slice, int first, int last, int& counter)
{
    int best = first;
    for (int j = first; j <= last; ++j) {
        slice.m_Labels[static_cast<size_t>(j)] = 3;
        if (slice.m_Values[static_cast<size_t>(j)] < slice.m_Values[static_cast<size_t>(best)])
            best = j;
    }
    slice.m_pCandidates->AddPoint(slice.m_pProfile->m_Points[static_cast<size_t>(best)]);
    slice.m_CandidateLabels.push_back(9);
    ++counter;
}

int CQNLPLDetectionInlay3::FindCandidatesType2(CQNLPLInlaySlice& slice)
{
    const int n = static_cast<int>(slice.m_Values.size());
    StartCandidates(slice, n);
    int counter = 0;
    int last = -1;
    // The scan goes from the outer end inward, so the first run picked is the outermost. With runs
    // 5 to 8 and 20 to 24, the latter gets labels 3 and 9, the former 2 and 8; scanning the other
    // way would swap them.
    for (int j = n - 1; j >= 0; --j) {
        const float v = slice.m_Values[static_cast<size_t>(j)];
        const bool inside = v > 10.0f && v < 175.0f;
        if (inside && last < 0)
            last = j;
        else if (!inside && last >= 0) {
            PickCandidateType2(slice, j + 1, last, counter);
            last = -1;
        }
    }
    if (last >= 0)
        PickCandidateType2(slice, 0, last, counter);
    AppendLabelledPoints(slice);
    return 0;
}

void CQNLPLDetectionInlay3::PickCandidateType2(CQNLPLInlaySlice& slice, int first, int last, int& counter)
{
    const int runLabel = counter == 0 ? 3 : 2;
    const int candidateLabel = counter == 0 ? 9 : 8;
    ++counter;
    for (int j = first; j <= last; ++j)
        slice.m_Labels[static_cast<size_t>(j)] = runLabel;
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    const int n = static_cast<int>(slice.m_Values.size());
    const int mid = (first + last) / 2;
    // PLRunCorner also gets the points just outside the run, so lo - 1 and hi + 1 must stay inside
    // the profile. For a run starting at 0, lo becomes 1.
    const int lo = std::max(first, 1);
    const int hi = std::min(last, n - 4);
    CQNLPt candidate = P[static_cast<size_t>(mid)];
    CQNLPt corner;
    // The middle point, 22 for a run 20 to 24, stands unless a corner is found. The corner need
    // not be a profile point, so the candidate may differ from all run members. A run of one point
    // skips the attempt.
    if (lo < hi && PLRunCorner(P[static_cast<size_t>(lo - 1)], P[static_cast<size_t>(lo)], P[static_cast<size_t>(hi)],
                               P[static_cast<size_t>(hi + 1)], P[static_cast<size_t>(mid)],
                               slice.m_pSection.get(), corner))
        candidate = corner;
    slice.m_pCandidates->AddPoint(candidate);
    slice.m_CandidateLabels.push_back(candidateLabel);
}

void CQNLPLDetectionInlay3::BuildParts(const std::vector<CQNLPLInlaySlice>& slices, std::vector<PLInlayPart>& parts)
{
    parts.clear();
    const int N = static_cast<int>(slices.size());
    if (N == 0)
        return;
    auto make = [](int first, int last, int count, int type) {
        PLInlayPart part;
        part.m_nFirst = first;
        part.m_nLast = last;
        part.m_nCount = count;
        part.m_nType = type;
        return part;
    };
    int first = 0;
    int type = slices[0].m_nType;
    for (int i = 1; i < N; ++i)
        if (slices[static_cast<size_t>(i)].m_nType != type) {
            parts.push_back(make(first, i - 1, i - first, type));
            first = i;
            type = slices[static_cast<size_t>(i)].m_nType;
        }
    // With one type all around there is a single part and no neighbour, so its links are left at
    // their defaults.
    if (parts.empty()) {
        parts.push_back(make(0, N - 1, N, type));
        return;
    }
    // The ring has no real start, so a last run of the first run's type is joined to it. With
    // types 1 at 0 to 2, 2 at 3 to 6 and 1 at 7 to 9, the first part becomes first 7, last 2,
    // count 6. m_nFirst may thus exceed m_nLast, and members must be visited as (m_nFirst + m) %
    // N.
    if (type == parts.front().m_nType) {
        parts.front().m_nFirst = first;
        parts.front().m_nCount += N - first;
    } else {
        parts.push_back(make(first, N - 1, N - first, type));
    }
    const int P = static_cast<int>(parts.size());
    auto wrap = [P](int j) { return ((j % P) + P) % P; };
    for (int j = 0; j < P; ++j) {
        PLInlayPart& part = parts[static_cast<size_t>(j)];
        if (part.m_nType == -1)
            continue;
        // Neighbouring parts differ in type, so behind a rejected part there is never another
        // rejected one and a step of two suffices. With only two parts, one of them rejected, the
        // other links to itself.
        part.m_nPrev = parts[static_cast<size_t>(wrap(j - 1))].m_nType == -1 ? wrap(j - 2) : wrap(j - 1);
        part.m_nNext = parts[static_cast<size_t>(wrap(j + 1))].m_nType == -1 ? wrap(j + 2) : wrap(j + 1);
    }
}

void CQNLPLDetectionInlay3::RepairRejectedParts(std::vector<CQNLPLInlaySlice>& slices, std::vector<PLInlayPart>& parts)
{
    BuildParts(slices, parts);
    const int P = static_cast<int>(parts.size());
    if (P < 2)
        return;
    const int N = static_cast<int>(slices.size());
    for (int j = 0; j < P; ++j) {
        const PLInlayPart& part = parts[static_cast<size_t>(j)];
        if (part.m_nType != -1)
            continue;
        const int T = parts[static_cast<size_t>(j == 0 ? P - 1 : j - 1)].m_nType;
        // A rejected run between types 1 and 2 stays rejected, as its neighbours do not agree on a
        // type. The decisions read the parts as first built, while only the slices change.
        if (T != parts[static_cast<size_t>(j == P - 1 ? 0 : j + 1)].m_nType || (T != 1 && T != 2))
            continue;
        // The type is imposed without another normal check, which would reject the slice again.
        // The peak index found by ClassifySlice stays in use.
        for (int m = 0; m < part.m_nCount; ++m) {
            CQNLPLInlaySlice& slice = slices[static_cast<size_t>((part.m_nFirst + m) % N)];
            slice.m_nType = T;
            if (!slice.m_pProfile || !slice.m_pSection)
                continue;
            if (T == 2) {
                slice.m_pSection->CalcBoundingBox();
                slice.m_pSection->UpdateGrid(3.0f * slice.m_pSection->GetAvgPointDistance());
            }
            FindTypedCandidates(slice);
            slice.m_pSection->DeleteGrid();
        }
    }
    parts.clear();
    // Filled gaps let runs grow together, so counts and links are stale: parts 1, -1, 1, 2 become
    // 1, 2.
    BuildParts(slices, parts);
}
