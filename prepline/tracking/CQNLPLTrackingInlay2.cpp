/*
 * Tracks line parts segment by segment and hands them to the assembly, which builds one line from
 * them. Track moves the candidates into their slice frames, follows the segments there, moves the
 * candidates back, then makes the added slices current for the upward parts and runs the assembly
 * steps in a fixed order. The searches share the planar and spatial rules, which hold whatever
 * SetParameters and SetCurrentSlices set last, so both must fit before a search starts. Parts
 * refer to each other by index in m_Parts, so none may be erased or reordered between the steps.
 */
#include "prepline/tracking/CQNLPLTrackingInlay2.h"

#include <utility>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CSharedData.h"

namespace {
constexpr int kMinStartScore = 7;
constexpr int kMinLinkScore = 1;
constexpr float kExtrapolation = 0.5f;
} // namespace

CQNLPLTrackingInlay2::CQNLPLTrackingInlay2()
{
    m_Planar.m_Distance = CPLProfileScoring::Distance::Planar;
    m_Planar.m_Closing = CPLProfileScoring::Closing::Factored;
    m_Planar.m_fExtrapolation = kExtrapolation;
    m_Planar.m_nMinLinkScore = kMinLinkScore;
    m_Planar.m_bDoublePrediction = true;
    m_Planar.m_bSpatialBridge = true;
    m_Spatial.m_nMinLinkScore = kMinLinkScore;
    SetParameters(kPlaneSearch);
}

// The angle share and the largest angle reach the spatial rules only. The minimum link score and
// the planar prediction settings stay as the constructor set them.
void CQNLPLTrackingInlay2::SetParameters(const PLSearchParameters& p)
{
    m_Planar.m_fMaxDistance = p.m_fMaxStep;
    m_Planar.m_fScale = p.m_fStepScale;
    m_Planar.m_fShare = p.m_fGeometryShare;
    m_Planar.m_nBridgeLimit = p.m_nBridgeLimit;
    m_Spatial.m_fMaxStep = p.m_fMaxStep;
    m_Spatial.m_fStepScale = p.m_fStepScale;
    m_Spatial.m_fAngleShare = p.m_fAngleShare;
    m_Spatial.m_fShare = p.m_fGeometryShare;
    m_Spatial.m_nBridgeLimit = p.m_nBridgeLimit;
    m_Spatial.m_fMaxAngle = p.m_fMaxAngle;
}

void CQNLPLTrackingInlay2::SetCurrentSlices(std::vector<CQNLPLInlaySlice>* slices)
{
    m_pCurrentSlices = slices;
    m_Planar.m_pSlices = slices;
    m_Spatial.m_pSlices = slices;
}

int CQNLPLTrackingInlay2::WindowSearch(CPLTrackSearch& search, int s, int c, float& weight)
{
    // Over the whole ring the path must close; over a window the look-ahead stays inside it.
    const int n = m_Planar.SliceCount();
    const bool closed = c == n;
    // The window's end wraps around the ring: with n = 360, s = 350 and c = 20 it is (350 + 19) %
    // 360 = 9.
    if (!closed)
        search.m_Window = {s, (s + c - 1) % n};
    if (c <= 1)
        return -1;
    search.m_bLogLevels = search.m_bLogFailure = search.m_bLogBestWeight = true;
    return search.Run(s, c, true, [this, closed](const std::vector<CQNLPt*>& path, float& w) {
        if (!closed)
            return true;
        // A negative closing weight turns the path down; otherwise it is added to the path's
        // weight, so the link back to the start counts too.
        const float closing = m_Planar.ClosingWeight(path);
        if (closing < 0.0f)
            return false;
        w = w + closing;
        return true;
    }, weight);
}

int CQNLPLTrackingInlay2::TrackWindow(CPLTrackSearch& search, int s, int c, float& weight)
{
    search.Reset(c);
    search.m_Found.Clear();
    m_Planar.CollectStarts(s, kMinStartScore, search.m_Found);
    if (search.StartFrom(s, search.m_Found) != 0)
        return -1;
    return WindowSearch(search, s, c, weight);
}

int CQNLPLTrackingInlay2::TrackFromPoint(CPLTrackSearch& search, int s, int c, CQNLPt* point, float pointWeight,
                                         float& weight)
{
    search.Reset(c);
    search.AddStartNode(s, point, pointWeight);
    return WindowSearch(search, s, c, weight);
}

int CQNLPLTrackingInlay2::TrackUpFromPoint(CPLTrackSearch& search, int s, CQNLPt* point, float pointWeight,
                                           float& weight)
{
    const int n = m_Spatial.SliceCount();
    search.Reset(n);
    search.AddStartNode(s, point, pointWeight);
    // This window does not wrap: with n = 20 and s = 15 the five levels 15 to 19 are searched. A
    // point on the last slice leaves one level, which is no path.
    search.m_Window = {s, n - 1};
    if (n - s <= 1)
        return -1;
    search.m_bLogLevels = search.m_bLogFailure = search.m_bLogBestWeight = true;
    return search.Run(s, n - s, true, [](const std::vector<CQNLPt*>&, float&) { return true; }, weight);
}

// The clouds are changed in place, so each call must be matched by one FromSliceFrames before
// model coordinates are read again.
void CQNLPLTrackingInlay2::ToSliceFrames()
{
    CQNLPtCloudFunc func;
    for (CQNLPLInlaySlice& s : *m_pMainSlices)
        if (s.m_pCandidates)
            func.TransformCloud(s.m_pCandidates.get(), s.m_pCandidates.get(), s.m_Rotation, s.m_Translation);
}

void CQNLPLTrackingInlay2::FromSliceFrames()
{
    CQNLPtCloudFunc func;
    for (CQNLPLInlaySlice& s : *m_pMainSlices)
        if (s.m_pCandidates)
            func.InverseTransformCloud(s.m_pCandidates.get(), s.m_pCandidates.get(), s.m_Rotation, s.m_Translation);
}

// Point i must lie on slice m_nStart + i, counted around the ring: with 360 slices and start 355,
// point 10 goes back through the frame of slice 5. This holds for parts with one point per slice,
// not for joined ones.
void CQNLPLTrackingInlay2::PartToModelFrame(PLTrackPart& part) const
{
    const int n = static_cast<int>(m_pMainSlices->size());
    CQNLPtCloudFunc func;
    std::vector<CQNLPt>& points = part.m_pPoints->m_Points;
    for (size_t i = 0; i < points.size(); ++i) {
        const CQNLPLInlaySlice& s = (*m_pMainSlices)[static_cast<size_t>((part.m_nStart + static_cast<int>(i)) % n)];
        func.InverseTransformPoint(&points[i], &points[i], s.m_Rotation, s.m_Translation);
    }
}

// Rotations and translations stay in place while the contents move. A window reversed while the
// candidates are in slice frames must be reversed again before FromSliceFrames, or clouds would go
// back through another slice's frame.
void CQNLPLTrackingInlay2::ReverseSliceWindow(int first, int count)
{
    std::vector<CQNLPLInlaySlice>& slices = *m_pCurrentSlices;
    ::ReverseSliceWindow(static_cast<int>(slices.size()), first, count, [&slices](int a, int b) {
        CQNLPLInlaySlice& A = slices[static_cast<size_t>(a)];
        CQNLPLInlaySlice& B = slices[static_cast<size_t>(b)];
        std::swap(A.m_pCandidates, B.m_pCandidates);
        std::swap(A.m_pSection, B.m_pSection);
        std::swap(A.m_pProfile, B.m_pProfile);
        std::swap(A.m_CandidateLabels, B.m_CandidateLabels);
    });
}

std::unique_ptr<PLTrackPart> CQNLPLTrackingInlay2::MakePart(int start, int type, float weight,
                                                            const std::vector<CQNLPt>& points) const
{
    auto part = std::make_unique<PLTrackPart>();
    part->Init();
    part->m_nStart = start;
    part->m_nType = type;
    part->m_fWeight = weight;
    part->m_pPoints = std::make_unique<CObjPtCloud>();
    part->m_pPoints->m_Points = points;
    return part;
}

void CQNLPLTrackingInlay2::LogBest(int start, float weight, bool reverse)
{
    m_pMonitor->LogFormat(reverse ? "***Best PL starts at %d (reverse), weight: %.3f\n"
                                  : "***Best PL starts at %d, weight: %.3f\n",
                          start, weight);
}

int CQNLPLTrackingInlay2::Track(std::vector<CQNLPLInlaySlice>& mainSlices, std::vector<CQNLPLInlaySlice>& addedSlices,
                                std::vector<PLInlaySegment>& segments, CObjPtCloud* result, int publish)
{
    m_pMainSlices = &mainSlices;
    m_pAddedSlices = &addedSlices;
    m_pSegments = &segments;
    m_Parts.clear();
    // Emptied before the checks, so a rejected call leaves no parts of an earlier one in the list.
    QnlSharedData().Clear();
    const int n = static_cast<int>(mainSlices.size());
    if (n < 2 || !result)
        return -1;

    SetCurrentSlices(&mainSlices);
    ToSliceFrames();
    // Every segment of kind 1 or 2 is tracked; a segment that fails leaves the others' parts to
    // the assembly, which decides by the line it can build.
    int status = -1;
    if (segments.size() == 1 && segments[0].m_nKind == 1) {
        status = TrackClosedLine();
    } else if (segments.size() > 1) {
        for (size_t i = 0; i < segments.size(); ++i) {
            const PLInlaySegment& segment = segments[i];
            if (segment.m_nFirst < 0 || segment.m_nFirst >= n || segment.m_nCount > n)
                continue;
            if (segment.m_nKind == 1)
                TrackPlaneSegment(segment, static_cast<int>(i));
            else if (segment.m_nKind == 2)
                TrackRidgeSegment(segment, static_cast<int>(i));
            else
                continue;
            status = 0;
        }
    }
    // Has to run before the failure return, or the caller would get its candidates back in slice
    // coordinates.
    FromSliceFrames();
    if (status < 0)
        return -1;
    m_pMonitor->LogFormat("PL-Parts Plane and Ridge: %d\n", static_cast<int>(m_Parts.size()));

    SetCurrentSlices(&addedSlices);
    // The count is fixed here, so parts appended during the loop are not visited.
    const int count = static_cast<int>(m_Parts.size());
    for (int i = 0; i < count; ++i)
        if (m_Parts[static_cast<size_t>(i)]->m_nType == 2 || m_Parts[static_cast<size_t>(i)]->m_nType == 3) {
            TrackUpward(i, true);
            TrackUpward(i, false);
        }
    m_pMonitor->LogFormat("PL-Parts all: %d\n", static_cast<int>(m_Parts.size()));
    BuildUCompounds();
    m_pMonitor->LogFormat("PL-Parts including u-compounds: %d\n", static_cast<int>(m_Parts.size()));
    LinkParts();
    // Type 6 goes first because joining one that covers only part of its segment yields a type 5
    // part, which the second call then picks up.
    JoinCompounds(6);
    JoinCompounds(5);
    const int r = TakeResult(result);
    // Runs after the choice, so the chosen part shows type 8, and also when no line was long
    // enough.
    if (publish == 1)
        PublishParts();
    return r;
}
