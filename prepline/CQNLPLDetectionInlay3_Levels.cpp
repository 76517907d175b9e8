// Curve-aligned inlay detection: the horizontal level sections every 0.2 mm over the height
// range of the candidates, their corner candidates on the steep walls (labels 1 for a run
// member, candidate label 7 for the sharpest point of a run), joined per level.

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "prepline/CQNLPLDetectionInlay3.h"
#include "prepline/PLProfileSteps.h"

namespace {

constexpr float kLevelStep = 0.2f;
constexpr float kCosFlat = 0.8660254f; // cos 30 degrees

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The level planes lo, lo + 0.2, ... up to hi; cut(i, point, normal) per level.
template <class Cut>
void ForEachLevel(float lowest, float highest, Cut cut)
{
    // The division is truncated, so the last plane does not pass the highest candidate: 1.0 to 1.7
    // gives K = 3 and planes at 1.0, 1.2, 1.4 and 1.6. A range below 0.2 still gives one plane,
    // and the progress line then needs its max to avoid dividing by 0.
    const int K = static_cast<int>((highest - lowest) / kLevelStep);
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    for (int i = 0; i <= K; ++i) {
        QnlProgress().SetProgress(i * 1000 / std::max(K, 1));
        // Each height is computed from the lowest one instead of adding up steps, so rounding
        // errors do not accumulate.
        const float point[3] = {0.0f, 0.0f, lowest + kLevelStep * static_cast<float>(i)};
        cut(i, point, normal);
    }
}

// The step along a closed contour: k = 1 ... n-1 over (i + sign k) mod n.
int LevelStep(const CObjPtCloud& profile, int i, float length, int sign)
{
    const std::vector<CQNLPt>& P = profile.m_Points;
    const int n = static_cast<int>(P.size());
    // The remainder of a negative number is negative in C++, hence the added n: for n = 10, i = 1
    // and a backward step of 3 the index is 8.
    auto at = [n, i, sign](int k) { return ((i + sign * k) % n + n) % n; };
    float sum = 0.0f;
    for (int k = 1; k < n; ++k) {
        sum += Distance(P[static_cast<size_t>(at(k - 1))], P[static_cast<size_t>(at(k))]);
        // The result is the last point still within the length. With points 0.12 apart and a
        // length of 0.3 the sums are 0.12, 0.24 and 0.36, so the second neighbour is returned. If
        // the first segment is already too long, the direct neighbour is taken, so the step never
        // ends on the start point itself.
        if (sum > length)
            return k == 1 ? at(1) : at(k - 1);
    }
    return (i - 1 + n) % n;
}

void DeleteAll(std::vector<CObjPtCloud*>& clouds)
{
    for (CObjPtCloud* c : clouds)
        delete c;
    clouds.clear();
}

} // namespace

int CQNLPLDetectionInlay3::CandidateHeightRange(const std::vector<CQNLPLInlaySlice>& slices, float& lowest,
                                                float& highest)
{
    bool any = false;
    for (const CQNLPLInlaySlice& slice : slices) {
        // Rejected slices may have no candidate cloud at all.
        if (!slice.m_pCandidates)
            continue;
        for (const CQNLPt& p : slice.m_pCandidates->m_Points) {
            // The first candidate sets both limits, so the values passed in do not matter. Without
            // a candidate both are left untouched and must not be used.
            if (!any || p.z < lowest)
                lowest = p.z;
            if (!any || p.z > highest)
                highest = p.z;
            any = true;
        }
    }
    return any ? 0 : -1;
}

int CQNLPLDetectionInlay3::SliceMeshHorizontally(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& contours,
                                                 float lowest, float highest)
{
    QnlProgress().SetStatusText("Adding slices...", 0);
    const int timer = m_pMonitor->StartTimer();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    CQNLMeshFunc func;
    ForEachLevel(lowest, highest, [&](int i, const float* point, const float* normal) {
        std::vector<CObjPtCloud*> level;
        func.PlaneSectionContours(mesh, point, normal, level, false);
        for (CObjPtCloud* contour : level) {
            // One plane can cut several contours. They share the level index and are stored one
            // after another, which MergeLevelSlices relies on to join them again.
            contour->m_nScanId = i;
            contours.push_back(contour);
        }
    });
    m_pMonitor->LogElapsed(timer, "Slicing cloud");
    QnlProgress().SetProgress(0);
    return contours.empty() ? -1 : 0;
}

int CQNLPLDetectionInlay3::SliceCloudHorizontally(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& sections,
                                                  float halfWidth, float lowest, float highest)
{
    QnlProgress().SetStatusText("Adding slices...", 0);
    const int timer = m_pMonitor->StartTimer();
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
    CQNLPtCloudFunc func;
    ForEachLevel(lowest, highest, [&](int, const float* point, const float* normal) {
        auto* section = new CObjPtCloud;
        section->m_Points.reserve(1000);
        func.CloudPlaneSection(cloud, section, point, normal, halfWidth, -1.0f);
        // A level with too few points leaves no entry, so a position in sections is not
        // necessarily a level number. The sections kept belong to the caller, who has to delete
        // them.
        if (section->GetNumPoints() >= 3) {
            section->CalcBoundingBox();
            sections.push_back(section);
        } else {
            delete section;
        }
    });
    m_pMonitor->LogElapsed(timer, "Slicing cloud");
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
    return sections.empty() ? -1 : 0;
}

int CQNLPLDetectionInlay3::AnalyseLevelRecords(std::vector<CQNLPLInlaySlice>& records,
                                               std::vector<CQNLPLInlaySlice>& levels, CObjPtCloud& normalSource,
                                               float radius)
{
    normalSource.CalcBoundingBox();
    // The grid is built once for all records, since the same source serves all normal queries.
    normalSource.UpdateGrid(3.0f * normalSource.GetAvgPointDistance());
    for (CQNLPLInlaySlice& record : records) {
        // The orientation must be settled before the angles, because values and labels are stored
        // by point index and a later reversal would attach them to other points. The candidates in
        // turn are picked from the angles, and the merge comes last because the steps before it
        // treat a profile as one closed contour.
        OrientLevelContour(*record.m_pProfile);
        CalcLevelAngles(record, normalSource, radius);
        FindLevelCandidates(record);
        record.m_pProfile->DeleteGrid();
        record.m_pSection->DeleteGrid();
    }
    MergeLevelSlices(records, levels);
    return 0;
}

int CQNLPLDetectionInlay3::AnalyseLevelSlicesInMesh(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& contours,
                                                    std::vector<CQNLPLInlaySlice>& levels)
{
    QnlProgress().SetStatusText("Analysing new slices...", 0);
    const int timer = m_pMonitor->StartTimer();
    const float d = mesh->GetAverageEdgeLength();
    CQNLPtCloudFunc func;
    std::vector<CQNLPLInlaySlice> records;
    const int count = static_cast<int>(contours.size());
    for (int j = 0; j < count; ++j) {
        QnlProgress().SetProgress(j * 1000 / count);
        auto thinned = std::make_unique<CObjPtCloud>();
        // The contour passed in is only read; it stays with the caller, and the record gets its
        // own thinned points.
        func.ThinSequence(contours[static_cast<size_t>(j)], thinned.get(), (d / 30.0f) * (d / 30.0f), 1);
        if (thinned->GetNumPoints() <= 4)
            continue;
        // The level index must be carried over by hand to the new cloud, since the merge reads it
        // from the section.
        thinned->m_nScanId = contours[static_cast<size_t>(j)]->m_nScanId;
        thinned->m_fAvgPointDistance = d / 30.0f;
        thinned->CalcBoundingBox();
        CQNLPLInlaySlice record;
        // The profile is a copy made before the move leaves thinned empty. The two must be
        // separate clouds, as the orientation step may reverse the profile alone.
        record.m_pProfile = std::make_unique<CObjPtCloud>(*thinned);
        record.m_pSection = std::move(thinned);
        records.push_back(std::move(record));
    }
    // As in the section check, the normals are fitted to the vertices in m_VertexCloud, so it has
    // to hold the current run's local frame.
    AnalyseLevelRecords(records, levels, m_VertexCloud, 5.0f * d);
    m_pMonitor->LogElapsed(timer, "Analysing slices");
    QnlProgress().SetProgress(0);
    return 0;
}

int CQNLPLDetectionInlay3::AnalyseLevelSlicesInCloud(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& sections,
                                                     std::vector<CQNLPLInlaySlice>& levels)
{
    QnlProgress().SetStatusText("Analysing new slices...", 0);
    const int timer = m_pMonitor->StartTimer();
    const float a = cloud->GetAvgPointDistance();
    CQNLPtCloudFunc func;
    std::vector<CObjPtCloud*> clusters;
    const int count = static_cast<int>(sections.size());
    for (int i = 0; i < count; ++i) {
        QnlProgress().SetProgress(i * 1000 / count);
        CObjPtCloud* section = sections[static_cast<size_t>(i)];
        CObjPtCloud sampled;
        func.SpaceSample(section, &sampled, section->GetAvgPointDistance() * m_fProfileSpacingFactor, 1, 0);
        sampled.CalcBoundingBox();
        std::vector<CObjPtCloud*> parts;
        // One level can cut separate pieces of surface. Each needs its own record, because the
        // angle steps walk around a single closed contour and would otherwise jump between pieces.
        func.SplitIntoClusters(&sampled, parts, 0.2f);
        for (CObjPtCloud* part : parts) {
            // Such small clusters give no usable contour and are freed here, as nothing else holds
            // them.
            if (part->GetNumPoints() <= 4) {
                delete part;
                continue;
            }
            // The id is the position among the kept sections, not the level number: if the second
            // of three levels was dropped, the ids are 0 and 1. This is enough for merging, which
            // only compares ids for equality.
            part->m_nScanId = i;
            clusters.push_back(part);
        }
    }
    std::vector<CQNLPLInlaySlice> records;
    const int kept = static_cast<int>(clusters.size());
    for (int j = 0; j < kept; ++j) {
        QnlProgress().SetProgress(j * 1000 / kept);
        CQNLPLInlaySlice record;
        // From here the record owns the cluster.
        record.m_pSection.reset(clusters[static_cast<size_t>(j)]);
        record.m_pSection->CalcBoundingBox();
        record.m_pProfile = std::make_unique<CObjPtCloud>();
        // Points cut from a cloud have no order along the contour, but the arc-length steps need
        // one, so the profile is the sorted sequence. Values and labels refer to this profile and
        // not to the section.
        CQNLSortPoints().SortPoints(record.m_pSection.get(), record.m_pProfile.get(), 7.5f * a, 5.0f * a);
        record.m_pProfile->CalcBoundingBox();
        records.push_back(std::move(record));
    }
    // Only the pointers are dropped; the clouds now belong to the records, and deleting them here
    // would free them twice.
    clusters.clear();
    AnalyseLevelRecords(records, levels, *cloud, 5.0f * a);
    m_pMonitor->LogElapsed(timer, "Analysing slices");
    QnlProgress().SetProgress(0);
    return 0;
}

int CQNLPLDetectionInlay3::AddLevelSlicesInCloud(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& levels,
                                                 float halfWidth, float lowest, float highest)
{
    std::vector<CObjPtCloud*> sections;
    int result = SliceCloudHorizontally(cloud, sections, halfWidth, lowest, highest);
    if (result == 0)
        result = AnalyseLevelSlicesInCloud(cloud, sections, levels);
    // The sections are freed on success and failure alike. The levels hold clusters sampled from
    // them and do not refer to them.
    DeleteAll(sections);
    return result;
}

void CQNLPLDetectionInlay3::OrientLevelContour(CObjPtCloud& contour)
{
    const std::vector<CQNLPt>& P = contour.m_Points;
    const int n = static_cast<int>(P.size());
    if (n < 3)
        return;
    auto direction = [](const CQNLPt& from, const CQNLPt& to, float* d) {
        d[0] = to.x - from.x;
        d[1] = to.y - from.y;
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        if (length > 0.0f) {
            d[0] /= length;
            d[1] /= length;
        }
    };
    float d[2];
    // Starting with the closing segment from the last point to the first counts the turn at point
    // 0 as well, so the sum covers the whole contour.
    direction(P[static_cast<size_t>(n - 1)], P[0], d);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        float e[2];
        direction(P[static_cast<size_t>(i)], P[static_cast<size_t>((i + 1) % n)], e);
        const float dot = d[0] * e[0] + d[1] * e[1];
        // The sign of the cross product tells a left turn (positive) from a right one, the dot
        // product tells how sharp it is.
        const float cross = e[1] * d[0] - d[1] * e[0];
        const float s = std::asin(std::fmax(-1.0f, std::fmin(1.0f, cross)));
        float turn;
        // The arc cosine is inaccurate near 1 and -1, so for nearly straight or nearly reversed
        // steps the angle is taken from the sine instead. The clamps keep rounding from pushing an
        // argument out of range, which would give NaN.
        if (dot > 0.7f)
            turn = std::fabs(s);
        else if (dot < -0.7f)
            turn = 3.14159265f - std::fabs(s);
        else
            turn = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot)));
        sum += cross > 0.0f ? turn : -turn;
        d[0] = e[0];
        d[1] = e[1];
    }
    // The turns of a simple closed contour add up to one full turn, positive when it runs
    // counter-clockwise. A counter-clockwise square has four turns of 1.57, sum 6.28, and is
    // reversed; a clockwise one gives -6.28 and stays.
    if (sum > 0.0)
        contour.ReverseOrder();
}

int CQNLPLDetectionInlay3::CalcLevelAngles(CQNLPLInlaySlice& record, CObjPtCloud& normalSource, float radius)
{
    CObjPtCloud& profile = *record.m_pProfile;
    const int n = profile.GetNumPoints();
    record.m_Values.assign(static_cast<size_t>(n), -1.0f);
    if (n <= 2)
        return 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = profile.m_Points[static_cast<size_t>(i)];
        const float position[3] = {p.x, p.y, p.z};
        float normal[3];
        // A large vertical part of the normal means flat ground. A slope of 20 degrees has 0.94
        // and keeps -1, a wall of 45 degrees has 0.71 and gets an angle. Points without a fitted
        // normal keep -1 too, and all of these break a run in FindLevelCandidates.
        if (normalSource.CalcNormalAtPosition(position, radius, normal) != 0 || std::fabs(normal[2]) > kCosFlat)
            continue;
        record.m_Values[static_cast<size_t>(i)] = LevelCornerAngle(profile, i);
    }
    return 0;
}

int CQNLPLDetectionInlay3::LevelStepForward(const CObjPtCloud& profile, int i, float length)
{
    return LevelStep(profile, i, length, 1);
}

int CQNLPLDetectionInlay3::LevelStepBackward(const CObjPtCloud& profile, int i, float length)
{
    return LevelStep(profile, i, length, -1);
}

float CQNLPLDetectionInlay3::LevelCornerAngle(CObjPtCloud& profile, int i)
{
    // The reach is 0.3 of contour length to either side. Since the contour is closed, the first
    // and last points have neighbours too, unlike the ends of a vertical section's profile.
    const int b = LevelStepBackward(profile, i, 0.3f);
    const int f = LevelStepForward(profile, i, 0.3f);
    const CQNLPt& P = profile.m_Points[static_cast<size_t>(i)];
    const CQNLPt& B = profile.m_Points[static_cast<size_t>(b)];
    const CQNLPt& F = profile.m_Points[static_cast<size_t>(f)];
    // Only x and y enter the angle, so the height scatter of a cloud section within its slab has
    // no effect.
    return PLCornerAngle(B.x - P.x, B.y - P.y, F.x - P.x, F.y - P.y, profile.m_Points[static_cast<size_t>(i)]);
}

int CQNLPLDetectionInlay3::FindLevelCandidates(CQNLPLInlaySlice& record)
{
    const std::vector<float>& V = record.m_Values;
    const int n = static_cast<int>(V.size());
    // Such a record keeps a null candidate cloud, which MergeLevelSlices checks for.
    if (n <= 2)
        return 0;
    record.m_pCandidates = std::make_unique<CObjPtCloud>();
    record.m_pCandidates->m_Points.reserve(static_cast<size_t>(n));
    record.m_CandidateLabels.clear();
    record.m_CandidateLabels.reserve(static_cast<size_t>(n));
    record.m_Labels.assign(static_cast<size_t>(n), 0);
    auto inside = [&V](int i, float upper) { return V[static_cast<size_t>(i)] > 10.0f && V[static_cast<size_t>(i)] < upper; };
    // Runs start only after a value outside the window, so that a run over the contour's start
    // is found whole at the end.
    bool outsideSeen = false;
    int start = -1;
    for (int i = 0; i < n; ++i) {
        if (inside(i, 160.0f)) {
            // With n = 10 and corner points at 8, 9, 0 and 1, the points 0 and 1 are passed over
            // because no outside value has been seen. Point 2 sets the flag, and the run opens at
            // 8.
            if (start < 0 && outsideSeen)
                start = i;
        } else {
            outsideSeen = true;
            if (start >= 0) {
                PickLevelCandidate(record, start, i - 1);
                start = -1;
            }
        }
    }
    // A run still open at the end is followed from point 0 up to the first value outside the
    // window; in the example that is 2, so the run is 8 to 1. This continuation uses the wider
    // limit of 177 instead of 160. If point 0 is already outside, the run ends at n - 1.
    if (start >= 0) {
        for (int m = 0; m < n; ++m)
            if (!inside(m, 177.0f)) {
                PickLevelCandidate(record, start, m == 0 ? n - 1 : m - 1);
                break;
            }
    }
    // If no value lies outside the window, no run was ever opened, so the whole contour is treated
    // as one.
    if (!outsideSeen)
        PickLevelCandidate(record, 0, n - 1);
    const std::vector<CQNLPt>& P = record.m_pProfile->m_Points;
    // The run members follow the chosen points, so a sharpest point appears twice, first with
    // label 7 and later with 1.
    for (int i = 0; i < n; ++i)
        if (record.m_Labels[static_cast<size_t>(i)] > 0) {
            record.m_pCandidates->AddPoint(P[static_cast<size_t>(i)]);
            record.m_CandidateLabels.push_back(record.m_Labels[static_cast<size_t>(i)]);
        }
    return 0;
}

void CQNLPLDetectionInlay3::PickLevelCandidate(CQNLPLInlaySlice& record, int first, int last)
{
    const int n = static_cast<int>(record.m_Values.size());
    // The count also holds for a run over the contour's start: with n = 10, first 8 and last 1 it
    // is 3 % 10 + 1 = 4, for 3 to 5 it is 12 % 10 + 1 = 3, and for 0 to 9 it is 10. Indices must
    // be taken modulo n for the same reason.
    const int count = (n + last - first) % n + 1;
    int best = first;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % n;
        record.m_Labels[static_cast<size_t>(i)] = 1;
        // The strict comparison keeps the first of equally sharp points in running direction.
        if (record.m_Values[static_cast<size_t>(i)] < record.m_Values[static_cast<size_t>(best)])
            best = i;
    }
    record.m_pCandidates->AddPoint(record.m_pProfile->m_Points[static_cast<size_t>(best)]);
    record.m_CandidateLabels.push_back(7);
}

void CQNLPLDetectionInlay3::MergeLevelSlices(std::vector<CQNLPLInlaySlice>& records,
                                             std::vector<CQNLPLInlaySlice>& levels)
{
    levels.clear();
    size_t r = 0;
    while (r < records.size()) {
        const int id = records[r].m_pSection->m_nScanId;
        CQNLPLInlaySlice level;
        level.m_pSection = std::make_unique<CObjPtCloud>();
        level.m_pSection->m_nScanId = id;
        level.m_pProfile = std::make_unique<CObjPtCloud>();
        level.m_pCandidates = std::make_unique<CObjPtCloud>();
        // Only neighbouring records are joined, so the records of a level must not be interleaved
        // with others. The first record matches its own id, so r advances in each round and the
        // outer loop ends.
        for (; r < records.size() && records[r].m_pSection->m_nScanId == id; ++r) {
            CQNLPLInlaySlice& record = records[r];
            level.m_pSection->Append(record.m_pSection.get());
            level.m_pProfile->Append(record.m_pProfile.get());
            // Values and labels are appended in step with the profile to keep their shared index:
            // after a contour of 50 points, the next one's first value is at 50. The merged
            // profile holds several contours end to end and must no longer be walked as one closed
            // line.
            level.m_Values.insert(level.m_Values.end(), record.m_Values.begin(), record.m_Values.end());
            level.m_Labels.insert(level.m_Labels.end(), record.m_Labels.begin(), record.m_Labels.end());
            if (!record.m_pCandidates)
                continue;
            level.m_pCandidates->Append(record.m_pCandidates.get());
            level.m_CandidateLabels.insert(level.m_CandidateLabels.end(), record.m_CandidateLabels.begin(),
                                           record.m_CandidateLabels.end());
        }
        level.m_pSection->CalcBoundingBox();
        level.m_pProfile->CalcBoundingBox();
        level.m_pCandidates->CalcBoundingBox();
        levels.push_back(std::move(level));
    }
}
