// Radial slicing of a stump in the axis frame and the analysis of its half-profiles.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kWalkLength = 0.6f;       // mm along the profile on either side of a point
constexpr float kMaxChordAngle = 0.17453294f; // 10 degrees from straight down
// A chord of 1.2 mm asks for a bulge of 0.0125 mm, one of 0.6 mm for 0.025 mm, so short chords
// have to bulge more.
constexpr float kMinBulge = 0.015f;       // divided by the chord length
constexpr int kKindRun = 2;
constexpr int kKindRunMiddle = 5;

void Status(const char* text)
{
    QnlProgress().SetStatusText(text, 0);
}

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The ordered profile runs from its top down: its first point is not lower than its last.
void TopFirst(CObjPtCloud& profile)
{
    // The convexity test compares the forward direction with straight down, so a profile running
    // upwards would yield no candidates.
    if (profile.GetNumPoints() >= 2 && profile.m_Points.back().y > profile.m_Points.front().y)
        profile.ReverseOrder();
}

// Splits the section of plane j (angle theta) into its two half-profiles and stores them in
// records j and j + n, each in its profile frame; false when a side has 2 points or fewer.
bool StoreHalfProfiles(const CObjPtCloud& section, int j, int n, float theta, std::vector<CQNLPLInlaySlice>& slices,
                       void (*setFrame)(CQNLPLInlaySlice&, float))
{
    const float c = std::cos(theta), s = std::sin(theta);
    auto negative = std::make_unique<CObjPtCloud>();
    auto positive = std::make_unique<CObjPtCloud>();
    // The sign of the distance along the azimuth decides the side: at theta 0 the point (-4, 0, 7)
    // is negative. A point exactly on the axis counts as positive.
    for (const CQNLPt& p : section.m_Points)
        (p.x * c + p.y * s < 0.0f ? negative : positive)->AddPoint(p);
    // Checked before the records are touched, so a failing plane leaves both of its records empty.
    if (negative->GetNumPoints() <= 2 || positive->GetNumPoints() <= 2)
        return false;
    CQNLPtCloudFunc func;
    CQNLPLInlaySlice& front = slices[static_cast<size_t>(j)];
    CQNLPLInlaySlice& back = slices[static_cast<size_t>(j + n)];
    setFrame(front, theta);
    // Half a turn more makes the distance from the axis positive on this side too: at theta 0 the
    // point (-4, 0, 7) becomes (4, 7, 0).
    setFrame(back, theta + static_cast<float>(kPi));
    func.TransformCloud(positive.get(), positive.get(), front.m_Rotation, front.m_Translation);
    func.TransformCloud(negative.get(), negative.get(), back.m_Rotation, back.m_Translation);
    front.m_pSection = std::move(positive);
    back.m_pSection = std::move(negative);
    return true;
}

// The even count of half-profiles and the array sized to it with fresh records.
int PrepareSlices(int count, std::vector<CQNLPLInlaySlice>& slices)
{
    // A count of 5 becomes 6, since each plane yields two half-profiles; zero or a negative count
    // ends as an empty array.
    if (count > 0 && count % 2 == 1)
        ++count;
    // Without clearing first, resizing would keep the sections and candidates of an earlier run.
    slices.clear();
    slices.resize(static_cast<size_t>(std::max(count, 0)));
    return std::max(count, 0);
}

// Runs the planes of the radial slicing; section(theta, normal, out) fills one plane's section.
template <class Section>
int SlicePlanes(CQNLBase& context, int count, std::vector<CQNLPLInlaySlice>& slices,
                void (*setFrame)(CQNLPLInlaySlice&, float), Section section)
{
    // Cuts n planes through the axis and fills records j and j + n from plane j. It gives up at
    // the first plane with too few points on a side; the records filled before that stay in the
    // array. A count of 0 runs no plane and returns 0.
    Status("Slicing cloud...");
    const int timer = context.m_pMonitor->StartTimer();
    count = PrepareSlices(count, slices);
    const int n = count / 2;
    CObjPtCloud cut;
    cut.m_Points.reserve(1000);
    for (int j = 0; j < n; ++j) {
        QnlProgress().SetProgress(1000 * j / n);
        // Half a turn is enough, because each plane serves two opposite azimuths. With 200
        // half-profiles n is 100 and the step 1.8 degrees; plane 50 stands at 90 degrees and fills
        // records 50 and 150, the latter at 270 degrees.
        const float theta = static_cast<float>(j * kPi / n);
        // The normal is horizontal and at right angles to the azimuth, so the plane contains the z
        // axis.
        const float normal[3] = {-std::sin(theta), std::cos(theta), 0.0f};
        cut.Clear();
        section(normal, cut);
        if (!StoreHalfProfiles(cut, j, n, theta, slices, setFrame)) {
            QnlProgress().SetProgress(0);
            Status("Ready");
            return -1;
        }
    }
    context.m_pMonitor->LogElapsed(timer, "Slicing cloud");
    QnlProgress().SetProgress(0);
    Status("Ready");
    return 0;
}

} // namespace

void CQNLCalcEquator::SetProfileFrame(CQNLPLInlaySlice& slice, float theta)
{
    const float c = std::cos(theta), s = std::sin(theta);
    // The rows are the profile axes: outward, up, and across the plane. They form a pure rotation,
    // so the transpose undoes it. At 90 degrees the point (0, 4, 6) becomes (4, 6, 0). No shift is
    // needed because the axis passes through the origin.
    const float R[9] = {c, s, 0, 0, 0, 1, s, -c, 0};
    std::copy(R, R + 9, slice.m_Rotation);
    std::fill(slice.m_Translation, slice.m_Translation + 3, 0.0f);
}

int CQNLCalcEquator::SliceCloud(CQNLBase& context, CObjPtCloud* cloud, int count, float halfThickness,
                                std::vector<CQNLPLInlaySlice>& slices)
{
    // The point states are reset before the cuts, as the fallback section also does before its
    // own.
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    const float origin[3] = {0, 0, 0};
    CQNLPtCloudFunc func;
    // SetProfileFrame is a private member, so the file-local helpers cannot name it and receive it
    // as a pointer.
    return SlicePlanes(context, count, slices, &SetProfileFrame, [&](const float* normal, CObjPtCloud& cut) {
        func.CloudPlaneSection(cloud, &cut, origin, normal, halfThickness, -1.0f);
    });
}

int CQNLCalcEquator::SliceMesh(CObjTriMesh* mesh, int count, std::vector<CQNLPLInlaySlice>& slices)
{
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    const float origin[3] = {0, 0, 0};
    CQNLMeshFunc func;
    return SlicePlanes(*this, count, slices, &SetProfileFrame, [&](const float* normal, CObjPtCloud& cut) {
        func.PlaneSectionNearPlane(mesh, origin, normal, &cut, -1.0f, false);
    });
}

// Must run after the slicing and before the analysis: FindEquatorCandidates measures its margins
// from these two members. Without any section they keep their former values.
void CQNLCalcEquator::GetProfileHeightRange(std::vector<CQNLPLInlaySlice>& slices)
{
    bool first = true;
    for (CQNLPLInlaySlice& slice : slices) {
        if (!slice.m_pSection)
            continue;
        float xmin, xmax, ymin, ymax, zmin, zmax;
        slice.m_pSection->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
        // The first section replaces the values of an earlier run; later ones only widen the
        // range.
        m_fProfileTop = first ? ymax : std::max(m_fProfileTop, ymax);
        m_fProfileBottom = first ? ymin : std::min(m_fProfileBottom, ymin);
        first = false;
    }
}

// Shared loop of the cloud and mesh analysis, which differ only in the order callback. Records
// without a section are skipped and get no profile.
void CQNLCalcEquator::AnalyzeSlices(std::vector<CQNLPLInlaySlice>& slices,
                                    const std::function<void(CObjPtCloud& half, CObjPtCloud& ordered)>& order)
{
    Status("Analyzing slices...");
    const int timer = m_pMonitor->StartTimer();
    const int count = static_cast<int>(slices.size());
    for (int i = 0; i < count; ++i) {
        QnlProgress().SetProgress(1000 * i / count);
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        if (!slice.m_pSection)
            continue;
        auto ordered = std::make_unique<CObjPtCloud>();
        order(*slice.m_pSection, *ordered);
        // The direction must be settled before the candidates are sought, because the walks rely
        // on top-first order.
        TopFirst(*ordered);
        ordered->CalcBoundingBox();
        slice.m_pProfile = std::move(ordered);
        FindEquatorCandidates(slice);
        // Only the work object's grid stays alive.
        slice.m_pSection->DeleteGrid();
        slice.m_pProfile->DeleteGrid();
    }
    m_pMonitor->LogElapsed(timer, "Analyzing slices");
    QnlProgress().SetProgress(0);
    Status("Ready");
}

void CQNLCalcEquator::AnalyzeCloudSlices(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices)
{
    const float a = cloud->GetAvgPointDistance();
    // A larger sampling factor thins the profile more, while the sorting distances below still
    // follow the spacing of the whole cloud.
    const float spacing = a * m_fSamplingFactor;
    CQNLPtCloudFunc func;
    CQNLSortPoints sorter;
    AnalyzeSlices(slices, [&](CObjPtCloud& half, CObjPtCloud& ordered) {
        CObjPtCloud thinned;
        func.SpaceSample(&half, &thinned, spacing, 1, 0);
        // The sampling spacing is entered directly as the average point distance of the thinned
        // points.
        thinned.m_fAvgPointDistance = spacing;
        sorter.SortPoints(&thinned, &ordered, 7.5f * a, 5.0f * a);
    });
}

void CQNLCalcEquator::AnalyzeMeshSlices(CObjTriMesh* mesh, std::vector<CQNLPLInlaySlice>& slices)
{
    const float limit = mesh->GetAverageEdgeLength() / 10.0f;
    CQNLPtCloudFunc func;
    AnalyzeSlices(slices, [&](CObjPtCloud& half, CObjPtCloud& ordered) {
        half.CalcBoundingBox();
        half.BuildGrid(3.0f * half.GetAvgPointDistance());
        // A mesh section already is a sequence, so it is only thinned and not sorted. The limit is
        // a tenth of the average edge length and is passed squared.
        func.ThinSequence(&half, &ordered, limit * limit, 1);
        ordered.m_fAvgPointDistance = limit;
    });
}

// Labels the profile points first and then collects runs of outward points. m_Labels has one entry
// per profile point, while m_CandidateLabels runs parallel to the points of m_pCandidates, so
// those two must be filled together. A profile of two points or fewer gets no candidates.
void CQNLCalcEquator::FindEquatorCandidates(CQNLPLInlaySlice& slice)
{
    const CObjPtCloud* profile = slice.m_pProfile.get();
    const int m = profile ? profile->GetNumPoints() : 0;
    if (m <= 2)
        return;
    slice.m_pCandidates = std::make_unique<CObjPtCloud>();
    slice.m_pCandidates->m_Points.reserve(static_cast<size_t>(m));
    slice.m_CandidateLabels.clear();
    slice.m_CandidateLabels.reserve(static_cast<size_t>(m));
    slice.m_Labels.assign(static_cast<size_t>(m), 0);
    std::vector<int> label(static_cast<size_t>(m), 0);
    // The end points have a neighbour on one side only and keep label 0.
    for (int j = 1; j <= m - 2; ++j) {
        const float y = profile->m_Points[static_cast<size_t>(j)].y;
        // Points within 1 mm of the overall top or bottom are left out: a range from 2 to 10
        // admits heights from 3 to 9.
        if (y >= m_fProfileBottom + 1.0f && y <= m_fProfileTop - 1.0f)
            label[static_cast<size_t>(j)] = TestConvexity(profile, j);
    }
    // Every maximal run of outward points gives its members (kind 2) and, when it has more
    // than one point, first its middle point as the stronger kind 5.
    for (int s = 0; s < m; ++s) {
        if (label[static_cast<size_t>(s)] != 2)
            continue;
        int e = s;
        while (e + 1 < m && label[static_cast<size_t>(e + 1)] == 2)
            ++e;
        // A run from 10 to 14 gives point 12 with kind 5 and then points 10 to 14 with kind 2, six
        // candidates in all, with the middle point entered twice. A run of one point gives a
        // single candidate of kind 2.
        if (e > s) {
            slice.m_pCandidates->AddPoint(profile->m_Points[static_cast<size_t>((s + e) / 2)]);
            slice.m_CandidateLabels.push_back(kKindRunMiddle);
        }
        for (int k = s; k <= e; ++k) {
            slice.m_Labels[static_cast<size_t>(k)] = 2;
            slice.m_pCandidates->AddPoint(profile->m_Points[static_cast<size_t>(k)]);
            slice.m_CandidateLabels.push_back(kKindRun);
        }
        // Continues behind the run, so its points do not start another one.
        s = e;
    }
}

// Compares the point with the chord from B above it to F below it. The chord must run nearly
// straight down, and the point must lie far enough outside it.
int CQNLCalcEquator::TestConvexity(const CObjPtCloud* profile, int j) const
{
    const int f = WalkForward(profile, j, kWalkLength);
    const int b = WalkBackward(profile, j, kWalkLength);
    // A walk that does not move means an end of the profile or a gap wider than the walk length;
    // no chord can be judged there.
    if (f == j || b == j)
        return 0;
    const CQNLPt& P = profile->m_Points[static_cast<size_t>(j)];
    const CQNLPt& F = profile->m_Points[static_cast<size_t>(f)];
    const CQNLPt& B = profile->m_Points[static_cast<size_t>(b)];
    const float c = Distance(B, F);
    // Points that coincide would otherwise lead to a division by zero below.
    if (c <= 0.0f)
        return 0;
    const float u[3] = {(F.x - B.x) / c, (F.y - B.y) / c, (F.z - B.z) / c};
    const float down[3] = {0, -1, 0};
    if (m_pMath->AngleBetween(u, down) > kMaxChordAngle)
        return 0;
    // The cross product in the x-y plane gives the signed distance from the chord, negative on the
    // outer side. With B (4.0, 8.6), F (4.0, 7.4) and P (4.05, 8.0), c is 1.2, u is (0, -1) and -d
    // is 0.05, more than the required 0.0125, so the result is 2.
    const float d = (P.x - B.x) * u[1] - (P.y - B.y) * u[0];
    return -d >= kMinBulge / c ? 2 : 0;
}

// Returns the last point whose path length from j does not exceed the given length. With a spacing
// of 0.25 and a length of 0.6 that is j + 2; if the first step is already too long it is j itself.
int CQNLCalcEquator::WalkForward(const CObjPtCloud* polyline, int j, float length)
{
    const int n = polyline->GetNumPoints();
    float sum = 0.0f;
    for (int k = j; k + 1 < n; ++k) {
        sum += Distance(polyline->m_Points[static_cast<size_t>(k)], polyline->m_Points[static_cast<size_t>(k + 1)]);
        if (sum > length)
            return k;
    }
    // The profile ended before the length was used up, so the chord is simply shorter near the
    // bottom.
    return n - 1;
}

// The counterpart of WalkForward towards the top; it stops at point 0 when the profile starts
// within the length.
int CQNLCalcEquator::WalkBackward(const CObjPtCloud* polyline, int j, float length)
{
    float sum = 0.0f;
    for (int k = j; k > 0; --k) {
        sum += Distance(polyline->m_Points[static_cast<size_t>(k)], polyline->m_Points[static_cast<size_t>(k - 1)]);
        if (sum > length)
            return k;
    }
    return 0;
}
