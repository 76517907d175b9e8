// Stump detection, the analysis of each slice: the ordered profile, the corner angles inside the
// height band and the line candidates with their types.
//
// Candidate types: 13/9 a run of sharp corners (10..160 degrees) with/without a radial maximum,
// 8/7 a run below 170 degrees, 6/5 a run below 175 degrees (5 also a contour end of a mesh),
// 4/3/2 a profile point in a run of class 9/7/5, 1 a lone radial maximum, -5 a gap.

#include <algorithm>
#include <cmath>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/PLProfileSteps.h"

namespace {

// Converts the radians from std::acos to degrees, because the class limits in CornerClass are
// given in degrees.
constexpr float kRadToDeg = 57.2957763671875f;
constexpr float kHalfSqrt2 = 0.70710678f;

// Maps a corner angle to 9, 7, 5 or 0, a larger number meaning a sharper corner. AddRunCandidates
// compares classes with >=, so this order must be kept. The upper limits are exclusive: 160 gives
// 7, 170 gives 5 and 175 gives 0. Angles of 10 or less also give 0, as do the values above 180
// that ProfileAngleAt returns for hollow corners.
int CornerClass(float angle)
{
    if (angle > 10.0f && angle < 160.0f)
        return 9;
    if (angle >= 160.0f && angle < 170.0f)
        return 7;
    if (angle >= 170.0f && angle < 175.0f)
        return 5;
    return 0;
}

// Scales the vector to length 1 in place. A zero vector is left as it is, so coinciding points or
// opposite directions that cancel out never cause a division by zero.
void Unit2D(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) {
        x /= length;
        y /= length;
    }
}

CQNLPt BlankCandidate()
{
    return CQNLPt{};
}

// Shared loop of the cloud and mesh analysis. The callback may build grids on the section and the
// profile; both are released as soon as the slice is done, so later steps cannot count on
// GetGrid() for these clouds. The null checks are needed because the callback returns early for a
// slice without a section, which then has no new profile either.
template <class Analyse>
int AnalyzeSlices(CQNLMonitor* monitor, std::vector<PLSlice>& slices, Analyse analyse)
{
    QnlProgress().SetStatusText("Analyzing slices...", 0);
    const int timer = monitor->StartTimer();
    const int n = static_cast<int>(slices.size());
    for (int i = 0; i < n; ++i) {
        QnlProgress().SetProgress(i * 1000 / n);
        analyse(slices[i]);
        if (slices[i].m_pSection)
            slices[i].m_pSection->DeleteGrid();
        if (slices[i].m_pProfile)
            slices[i].m_pProfile->DeleteGrid();
    }
    monitor->LogElapsed(timer, "Analyzing slices");
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

} // namespace

// Builds an ordered profile from the unordered section points, then runs the analysis steps. Their
// order matters: orientation decides the sign of the corner angles, the angles feed the classes,
// and AddGapCandidates appends to the candidate cloud that ClassifyProfile creates anew.
int CQNLPLDetection::AnalyzeSlicesCloud(CObjPtCloud* local, std::vector<PLSlice>& slices, float upper, float lower)
{
    const float a = local->GetAvgPointDistance();
    return AnalyzeSlices(m_pMonitor, slices, [&](PLSlice& slice) {
        if (!slice.m_pSection)
            return;
        // The sample spacing follows m_fSpacingFactor, while the two sorting distances below
        // depend on the average point distance alone. With a = 0.1 and a factor of 2 the spacing
        // is 0.2 and the sorter gets 0.75 and 0.5.
        const float spacing = a * m_fSpacingFactor;
        CObjPtCloud sampled;
        CQNLPtCloudFunc cloudFunc;
        cloudFunc.SpaceSample(slice.m_pSection.get(), &sampled, spacing, 1, 0);
        sampled.m_fAvgPointDistance = spacing;
        auto ordered = std::make_unique<CObjPtCloud>();
        CQNLSortPoints sorter;
        sorter.SortPoints(&sampled, ordered.get(), 7.5f * a, 5.0f * a);
        ordered->m_fAvgPointDistance = spacing;
        slice.m_pProfile = std::move(ordered);
        // The gap and run steps look up section points near a position.
        slice.m_pSection->UpdateGrid(3.0f * std::max(slice.m_pSection->GetAvgPointDistance(), 0.01f));
        OrientProfile(slice);
        CalcProfileAngles(slice, upper, lower);
        ClassifyProfile(slice);
        AddGapCandidates(slice);
    });
}

// Mesh counterpart of AnalyzeSlicesCloud. The section points already follow the contour, so they
// are thinned in sequence instead of being sampled and sorted. Contour ends are added last, after
// the gap candidates.
int CQNLPLDetection::AnalyzeSlicesMesh(CObjTriMesh* local, std::vector<PLSlice>& slices, float upper, float lower)
{
    const float d = local->GetAverageEdgeLength();
    return AnalyzeSlices(m_pMonitor, slices, [&](PLSlice& slice) {
        if (!slice.m_pSection)
            return;
        // The floor of 0.01 keeps the grid size above zero when the average point distance is
        // zero. The grid has to exist before ClassifyProfile and AddGapCandidates, which look up
        // section points through it.
        slice.m_pSection->UpdateGrid(3.0f * std::max(slice.m_pSection->GetAvgPointDistance(), 0.01f));
        auto thinned = std::make_unique<CObjPtCloud>();
        CQNLPtCloudFunc cloudFunc;
        cloudFunc.ThinSequence(slice.m_pSection.get(), thinned.get(), d / 30.0f, 1);
        thinned->m_fAvgPointDistance = d / 30.0f;
        slice.m_pProfile = std::move(thinned);
        OrientProfile(slice);
        CalcProfileAngles(slice, upper, lower);
        ClassifyProfile(slice);
        AddGapCandidates(slice);
        AddContourEndCandidates(slice);
    });
}

// Gives the profiles a common direction, on which the sign test in ProfileAngleAt depends. A
// closed model starts at the higher end. A partial model starts at the end nearer to the origin of
// the local frame, which is its marker.
void CQNLPLDetection::OrientProfile(PLSlice& slice)
{
    CObjPtCloud* profile = slice.m_pProfile.get();
    if (!profile || profile->m_Points.size() < 2)
        return;
    const CQNLPt& first = profile->m_Points.front();
    const CQNLPt& last = profile->m_Points.back();
    if (!m_bPartialModel) {
        if (last.y > first.y)
            profile->ReverseOrder();
        return;
    }
    float a[3], b[3];
    // Takes the end points out of the slice frame, back to the frame whose origin is the marker.
    // The call reads three floats from &first.x, so x, y and z must stay adjacent in CQNLPt.
    m_pMath->InverseTransformPoint(&first.x, a, slice.m_Rotation, slice.m_Translation);
    m_pMath->InverseTransformPoint(&last.x, b, slice.m_Rotation, slice.m_Translation);
    if (a[0] * a[0] + a[1] * a[1] + a[2] * a[2] > b[0] * b[0] + b[1] * b[1] + b[2] * b[2])
        profile->ReverseOrder();
}

// Fills one angle and one maximum flag per profile point. An angle of -1 means not measured and
// stays for the two end points, which lack a neighbour on one side, and for points outside
// lower..upper. ClassifyProfile skips such points because it ignores angles below 1.
int CQNLPLDetection::CalcProfileAngles(PLSlice& slice, float upper, float lower)
{
    CObjPtCloud* profile = slice.m_pProfile.get();
    const int n = profile ? static_cast<int>(profile->m_Points.size()) : 0;
    slice.m_Angles.assign(n, -1.0f);
    slice.m_LocalMax.assign(n, 0);
    if (n < 3)
        return 0;
    for (int i = 1; i <= n - 2; ++i) {
        const float y = profile->m_Points[i].y;
        if (y < lower || y > upper)
            continue;
        int flag = 0;
        slice.m_Angles[i] = ProfileAngleAt(*profile, i, flag);
        slice.m_LocalMax[i] = flag;
    }
    return 0;
}

// Measures the corner at point i between the directions to a point S before it and a point E after
// it, stores their bisector as the normal of P[i], and reports through flag whether i is a radial
// maximum. Using points some way off instead of direct neighbours dampens the effect of noise.
float CQNLPLDetection::ProfileAngleAt(CObjPtCloud& profile, int i, int& flag)
{
    std::vector<CQNLPt>& P = profile.m_Points;
    const int S = PLProfileStepBackward(profile, i, 0.4f);
    const int E = PLProfileStepForward(profile, i, 0.4f);
    float sx = P[S].x - P[i].x, sy = P[S].y - P[i].y;
    float ex = P[E].x - P[i].x, ey = P[E].y - P[i].y;
    Unit2D(sx, sy);
    Unit2D(ex, ey);
    float bx = 0.5f * (sx + ex), by = 0.5f * (sy + ey);
    Unit2D(bx, by);
    P[i].nx = bx;
    P[i].ny = by;
    P[i].nz = 0.0f;
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // gives NaN; the clamp prevents that.
    float angle = std::acos(std::clamp(ex * sx + ey * sy, -1.0f, 1.0f)) * kRadToDeg;
    // The cross product tells bulges from hollows on a profile running downwards. With S towards
    // (-1, 1) and E towards (-1, -1) it is positive and the angle stays 90, a sharp outward
    // corner. With S towards (0, 1) and E towards (1, 0) it is -1, so 90 becomes 270. A straight
    // profile gives 180 + 180 = 360. Both of the latter fall into class 0.
    if (ey * sx - ex * sy <= 0.0f)
        angle += 180.0f;
    // A maximum means that no point from S to E has a larger x. Equal values do not clear the
    // flag, so neighbours with the same x can both be maxima.
    flag = 1;
    for (int k = S; k <= E; ++k)
        if (k != i && P[k].x > P[i].x)
            flag = 0;
    return angle;
}

// Turns angles and flags into candidates. m_pCandidates and m_CandidateTypes run in parallel, so
// each push to one needs a push to the other. Run candidates come first, then the marked profile
// points in profile order.
int CQNLPLDetection::ClassifyProfile(PLSlice& slice)
{
    const int n = static_cast<int>(slice.m_Angles.size());
    slice.m_pCandidates = std::make_unique<CObjPtCloud>();
    slice.m_pCandidates->m_Points.reserve(n);
    slice.m_CandidateTypes.clear();
    slice.m_CandidateTypes.reserve(n);
    slice.m_Marks.assign(n, 0);
    std::vector<int> classes(n, 0);
    for (int i = 0; i < n; ++i) {
        if (slice.m_Angles[i] < 1.0f)
            continue;
        if (slice.m_LocalMax[i] == 1)
            slice.m_Marks[i] = 1;
        classes[i] = CornerClass(slice.m_Angles[i]);
    }
    // The order from blunt to sharp matters because later runs overwrite the marks. Classes 0 5 9
    // 9 5 0 give a type 5 run over points 1..4 and type 7 and type 9 runs over points 2..3,
    // leaving the marks 0 2 4 4 2 0. A lone maximum keeps mark 1 only outside these runs.
    for (int type : {5, 7, 9})
        AddRunCandidates(slice, classes, type);
    for (int i = 0; i < n; ++i) {
        if (slice.m_Marks[i] > 0) {
            slice.m_pCandidates->m_Points.push_back(slice.m_pProfile->m_Points[i]);
            slice.m_CandidateTypes.push_back(slice.m_Marks[i]);
        }
    }
    return 0;
}

void CQNLPLDetection::AddRunCandidates(PLSlice& slice, const std::vector<int>& classes, int type)
{
    const int withMaximum = type == 5 ? 6 : type == 7 ? 8 : 13;
    const int mark = type == 5 ? 2 : type == 7 ? 3 : 4;
    CQNLPt record = BlankCandidate();
    const int n = static_cast<int>(classes.size());
    for (int s = 0; s < n;) {
        // Sharper classes count as part of a blunter run, so one sharp corner yields a candidate
        // at each of the three levels.
        if (classes[s] < type) {
            ++s;
            continue;
        }
        int e = s;
        while (e + 1 < n && classes[e + 1] >= type)
            ++e;
        RunCandidate(slice, s, e, record);
        slice.m_pCandidates->m_Points.push_back(record);
        slice.m_CandidateTypes.push_back(record.state == 1 ? withMaximum : type);
        for (int k = s; k <= e; ++k)
            slice.m_Marks[k] = mark;
        s = e + 1;
    }
}

// Places one candidate for the run s..e. It extends the profile lines entering and leaving the run
// to their crossing and snaps that to a section point, which recovers a corner that sampling has
// rounded off. Where the construction is not usable, the middle point of the run is taken with its
// own normal.
void CQNLPLDetection::RunCandidate(PLSlice& slice, int s, int e, CQNLPt& out)
{
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    const int n = static_cast<int>(P.size());
    out.state = 0;
    for (int k = s; k <= e; ++k)
        if (slice.m_LocalMax[k] == 1)
            out.state = 1;
    const int m = (s + e) / 2;
    // Keeps lo - 1 and hi + 1 inside the profile. With n = 10, s = 3 and e = 7, hi becomes 6, so
    // the lines run through points 2 and 3 and through points 6 and 7. A run of one point always
    // ends at takeMiddle.
    const int lo = std::max(s, 1), hi = std::min(e, n - 4);
    auto takeMiddle = [&] {
        out.x = P[m].x;
        out.y = P[m].y;
        out.z = P[m].z;
        out.nx = P[m].nx;
        out.ny = P[m].ny;
        out.nz = P[m].nz;
        out.colour = P[m].colour;
    };
    if (lo >= hi) {
        takeMiddle();
        return;
    }
    const CQNLPt& A = P[lo - 1];
    const CQNLPt& B = P[hi];
    float d1[2] = {P[lo].x - A.x, P[lo].y - A.y};
    float d2[2] = {P[hi + 1].x - B.x, P[hi + 1].y - B.y};
    Unit2D(d1[0], d1[1]);
    Unit2D(d2[0], d2[1]);
    // A cosine of 0.999 is about 2.6 degrees; lines closer to parallel than that have no stable
    // crossing.
    if (std::fabs(d1[0] * d2[0] + d1[1] * d2[1]) >= 0.999f) {
        takeMiddle();
        return;
    }
    // d1 points into the corner and d2 out of it, so half their difference is the inward bisector,
    // matching the normals of ProfileAngleAt. For d1 = (1, 0) and d2 = (0, -1) it points towards
    // (-1, -1).
    float nx = 0.5f * (d2[0] - d1[0]), ny = 0.5f * (d2[1] - d1[1]);
    Unit2D(nx, ny);
    const float a[2] = {A.x, A.y}, b[2] = {B.x, B.y};
    float X[2];
    m_pMath->IntersectLines2D(a, d1, b, d2, X);
    if (std::hypot(X[0] - P[m].x, X[1] - P[m].y) > 1.0f) {
        takeMiddle();
        return;
    }
    const CQNLCloudGrid* grid = slice.m_pSection->GetGrid();
    const CQNLPt* nearest = grid ? grid->FindNearestPoint(X[0], X[1], 0.0f, 1.0f) : nullptr;
    out.x = nearest ? nearest->x : X[0];
    out.y = nearest ? nearest->y : X[1];
    out.z = nearest ? nearest->z : 0.0f;
    out.nx = nx;
    out.ny = ny;
    out.nz = 0.0f;
}

// Returns the lowest section point within 0.25 of p, or null if there is no grid, no point in
// range, or even the lowest one lies above p. The result points into the section, so it must be
// used before that cloud changes.
const CQNLPt* CQNLPLDetection::LowestPointNear(const PLSlice& slice, const CQNLPt& p) const
{
    const CQNLCloudGrid* grid = slice.m_pSection ? slice.m_pSection->GetGrid() : nullptr;
    if (!grid)
        return nullptr;
    std::vector<CQNLPt*> near;
    grid->GetPointsInRadius(p.x, p.y, p.z, near, 0.25f);
    const CQNLPt* lowest = nullptr;
    for (const CQNLPt* q : near)
        if (!lowest || q->y < lowest->y)
            lowest = q;
    return lowest && lowest->y <= p.y ? lowest : nullptr;
}

namespace {

CQNLPt DownwardCandidate(const CQNLPt* lowest, const CQNLPt& fallback)
{
    CQNLPt candidate = BlankCandidate();
    const CQNLPt& at = lowest ? *lowest : fallback;
    candidate.x = at.x;
    candidate.y = at.y;
    candidate.z = at.z;
    candidate.nx = -kHalfSqrt2;
    candidate.ny = -kHalfSqrt2;
    return candidate;
}

} // namespace

// Adds a candidate where two successive profile points are more than 1 apart, at the near side of
// the gap. The test compares squared distances, so no root is needed; a distance of exactly 1 is
// not a gap. The candidate moves down to the lowest nearby section point when there is one,
// otherwise it stays on P[i - 1].
int CQNLPLDetection::AddGapCandidates(PLSlice& slice)
{
    if (!slice.m_pProfile || !slice.m_pCandidates)
        return 0;
    const std::vector<CQNLPt>& P = slice.m_pProfile->m_Points;
    for (size_t i = 1; i < P.size(); ++i) {
        const float dx = P[i].x - P[i - 1].x, dy = P[i].y - P[i - 1].y, dz = P[i].z - P[i - 1].z;
        if (dx * dx + dy * dy + dz * dz <= 1.0f)
            continue;
        slice.m_pCandidates->m_Points.push_back(DownwardCandidate(LowestPointNear(slice, P[i - 1]), P[i - 1]));
        slice.m_CandidateTypes.push_back(-5);
    }
    return 0;
}

int CQNLPLDetection::AddContourEndCandidates(PLSlice& slice)
{
    if (!slice.m_pProfile || !slice.m_pCandidates)
        return 0;
    int count = 0;
    for (const CQNLPt& p : slice.m_pProfile->m_Points) {
        if (p.state != 1)
            continue;
        // Takes the first, third, fifth and so on of the points with state 1, skipping those
        // between them.
        if (count++ % 2 != 0)
            continue;
        // The index is stored before the push, so it names the candidate about to be added.
        // Removing or reordering candidates later would invalidate it.
        slice.m_EndCandidates.push_back(static_cast<int>(slice.m_pCandidates->m_Points.size()));
        slice.m_pCandidates->m_Points.push_back(DownwardCandidate(LowestPointNear(slice, p), p));
        slice.m_CandidateTypes.push_back(5);
    }
    return 0;
}
