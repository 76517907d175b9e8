// The upward parts: from each end of a ridge part up through the horizontal sections.
#include "prepline/tracking/CQNLPLTrackingInlay2.h"

#include <algorithm>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

namespace {
constexpr int kMinStartScore = 7;
constexpr int kMinUpwardLength = 5;
constexpr int kLinePoints = 4;
constexpr float kCylinderRadius = 1.0f;
// Tried in this order: the long cylinder is used when the short one yields no part.
constexpr float kHalfLengths[] = {1.0f, 4.0f};
} // namespace

// Gathers candidates of the added slices that lie in a cylinder around the part's end, not below
// the neighbour of the end point and on the outer side of the end section. starts and slices grow
// in step, so entry j of both describes one candidate. The part needs at least two points, which
// TrackUpward checks.
void CQNLPLTrackingInlay2::CollectUpwardStarts(const PLTrackPart& part, bool atStart, float halfLength,
                                               PLTrackFound& starts, std::vector<int>& slices) const
{
    const std::vector<CQNLPt>& pts = part.m_pPoints->m_Points;
    const int K = static_cast<int>(pts.size());
    const int nMain = static_cast<int>(m_pMainSlices->size());
    const CQNLPt& D = atStart ? pts[0] : pts[static_cast<size_t>(K - 1)];
    const CQNLPt& E = atStart ? pts[1] : pts[static_cast<size_t>(K - 2)];
    // The line through the end of the part and the plane of the end slice's section.
    std::vector<CQNLPt*> linePoints;
    // Both branches amount to min(4, K): three points for K = 3, four for K = 4 or K = 20.
    const int lineCount = atStart ? std::min(kLinePoints, K) : (K < kLinePoints + 1 ? K : kLinePoints);
    for (int i = 0; i < lineCount; ++i)
        linePoints.push_back(const_cast<CQNLPt*>(&pts[static_cast<size_t>(atStart ? i : K - lineCount + i)]));
    // With 120 main slices, a start at 110 and K = 20, the end slice is (110 + 19) % 120 = 9.
    const CQNLPLInlaySlice& endSlice = (*m_pMainSlices)[static_cast<size_t>(atStart ? part.m_nStart % nMain
                                                                                   : (part.m_nStart + K - 1) % nMain)];
    if (!endSlice.m_pSection)
        return;
    CObjPtCloud section;
    CQNLPtCloudFunc func;
    // The section is moved by the slice's transform before the fit, because the plane is compared
    // directly with D, E and the candidates.
    func.InverseTransformCloud(endSlice.m_pSection.get(), &section, endSlice.m_Rotation, endSlice.m_Translation);
    float centre[3], normal[3], lineCentre[3], u[3];
    CCalcFitPlane plane;
    if (plane.FitPlane(&section, centre, normal) != 0)
        return;
    CCalcFitLine line;
    if (line.FitLinePtrs(linePoints, lineCentre, u) != 0)
        return;
    // The plane's normal points the way the part leaves through D.
    float v[3] = {D.x - E.x, D.y - E.y, D.z - E.z};
    m_pMath->Normalize(v[0], v[1], v[2]);
    // The sign of a fitted normal is arbitrary. Without this flip the signed distance test below
    // could discard the candidates beyond the end and accept those behind it.
    if (normal[0] * v[0] + normal[1] * v[1] + normal[2] * v[2] < 0.0f)
        for (float& c : normal)
            c = -c;
    // The axis extends equally to both sides of D, so the sign of the fitted direction u does not
    // matter.
    const float A[3] = {D.x + halfLength * u[0], D.y + halfLength * u[1], D.z + halfLength * u[2]};
    const float B[3] = {D.x - halfLength * u[0], D.y - halfLength * u[1], D.z - halfLength * u[2]};
    const float e[3] = {E.x, E.y, E.z};
    for (int J = 0; J < static_cast<int>(m_pAddedSlices->size()); ++J) {
        const CQNLPLInlaySlice& slice = (*m_pAddedSlices)[static_cast<size_t>(J)];
        if (!slice.m_pCandidates)
            continue;
        // Limits the loop to indices that exist in both the cloud and the label list.
        const int count = std::min(slice.m_pCandidates->GetNumPoints(), static_cast<int>(slice.m_CandidateLabels.size()));
        for (int c = 0; c < count; ++c) {
            CQNLPt& Q = slice.m_pCandidates->m_Points[static_cast<size_t>(c)];
            const float q[3] = {Q.x, Q.y, Q.z};
            const int score = slice.m_CandidateLabels[static_cast<size_t>(c)];
            if (score < kMinStartScore || Q.z < E.z || m_pMath->SignedPlaneDistance(q, e, normal) < 0.0f ||
                !m_pMath->IsInsideCylinder(q, A, B, kCylinderRadius))
                continue;
            starts.Add(&Q, static_cast<float>(score));
            slices.push_back(J);
        }
    }
}

// Searches upward from one end of a ridge part, appends the heaviest path to m_Parts and links the
// two parts by index. Without a path of at least five points the list stays as it is.
void CQNLPLTrackingInlay2::TrackUpward(int index, bool atStart)
{
    const PLTrackPart& ridge = *m_Parts[static_cast<size_t>(index)];
    if (!ridge.m_pPoints || ridge.m_pPoints->GetNumPoints() < 2)
        return;
    const int n = static_cast<int>(m_pCurrentSlices->size());
    SetParameters(kUpwardSearch);
    std::vector<std::unique_ptr<PLTrackPart>> upward;
    for (const float halfLength : kHalfLengths) {
        PLTrackFound starts;
        std::vector<int> slices;
        CollectUpwardStarts(ridge, atStart, halfLength, starts, slices);
        m_pMonitor->LogFormat("Tracking forward with %d startpoints\n", starts.Count());
        struct Slot {
            std::unique_ptr<PLTrackPart> part;
            std::string log;
        };
        std::vector<Slot> slots(static_cast<size_t>(starts.Count()));
        PLRunSearches(m_Spatial, starts.Count(), n, [&](CPLTrackSearch& search, int j) {
            float w = 0.0f;
            const int s = slices[static_cast<size_t>(j)];
            const int found = TrackUpFromPoint(search, s, starts.m_Points[static_cast<size_t>(j)],
                                               starts.m_Weights[static_cast<size_t>(j)], w);
            Slot& slot = slots[static_cast<size_t>(j)];
            slot.log = search.TakeLog();
            if (found != 0 || static_cast<int>(search.m_Path.size()) < kMinUpwardLength)
                return;
            std::vector<CQNLPt> points;
            for (const CQNLPt* p : search.m_Path)
                points.push_back(*p);
            // An upward part at the ridge's start stores the ridge's index in m_nPost, one at the
            // ridge's end stores it in m_nPre. The ridge gets the opposite link once the winner is
            // chosen.
            slot.part = MakePart(s, 4, w, points);
            (atStart ? slot.part->m_nPost : slot.part->m_nPre) = index;
        });
        for (Slot& slot : slots) {
            if (!slot.log.empty())
                m_pMonitor->Log(slot.log);
            if (slot.part)
                upward.push_back(std::move(slot.part));
        }
        if (!upward.empty())
            break;
    }
    m_pMonitor->LogFormat("PL-Parts upward: %d\n", static_cast<int>(upward.size()));
    if (upward.empty())
        return;
    size_t best = 0;
    for (size_t i = 1; i < upward.size(); ++i)
        if (upward[i]->m_fWeight > upward[best]->m_fWeight)
            best = i;
    // The size is read before push_back, so it is the index of the new element: 5 existing parts
    // give index 5. Growth of the vector moves the owning pointers, not the parts themselves.
    const int added = static_cast<int>(m_Parts.size());
    m_Parts.push_back(std::move(upward[best]));
    PLTrackPart& part = *m_Parts[static_cast<size_t>(index)];
    (atStart ? part.m_nPre : part.m_nPost) = added;
}
