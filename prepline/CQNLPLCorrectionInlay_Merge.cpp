// The correction tool's projection of strokes onto the model and their splicing into the curve.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "prepline/PLSurfaceSnap.h"

namespace {
// Hits on faces at a smaller angle to the pick direction face away from the viewer.
constexpr float kFacingAngle = 1.5707964f;
// Points closer than 0.01 mm count as duplicates.
constexpr float kDuplicate2 = 1e-4f;

// Casts stroke points along m_PickDir onto the model mesh, or projects them onto the model cloud,
// and exchanges a stretch of m_pCurve for a stroke. FindNearestCurvePoint yields the start index
// of a segment, and the splicing methods read first and last in that form. MergeStrokeIntoCurve
// takes its stroke as it comes and picks the arc by distance, while MergeStrokeInlay projects the
// stroke first and picks by point count. Both go through ReplaceInArc or ReplaceOutArc, which
// treat the curve as closed and leave the bounding box to their callers.
const float* Pos(const CObjPtCloud* cloud, int i) { return &cloud->m_Points[static_cast<size_t>(i)].x; }

// Copies count points of the curve from index 'from' on, cyclically.
void CopyArc(const CObjPtCloud* curve, int from, int count, CObjPtCloud* out)
{
    const int n = curve->GetNumPoints();
    // The index wraps past the end: with n = 10, from = 8 and count = 4 the points 8, 9, 0, 1 are
    // copied.
    for (int k = 0; k < count; ++k)
        out->AddPoint(curve->m_Points[static_cast<size_t>((from + k) % n)]);
}

// Number of points of the cyclic run from 'from' up to but excluding 'to'.
int CyclicCount(int from, int to, int n)
{
    // Equal ends give n, the full round, not 0. With n = 10, from 8 to 3 gives 5 (points 8, 9, 0,
    // 1, 2).
    return from < to ? to - from : n + to - from;
}
} // namespace

bool CQNLPLCorrectionInlay::FindNearestCurvePoint(const float* X, float radius2, int& index, float* point)
{
    const int n = m_pCurve->GetNumPoints();
    int nearest = 0;
    float best = -1.0f;
    for (int k = 0; k < n; ++k) {
        const float d = m_pMath->SquaredDistance(X, Pos(m_pCurve, k));
        if (best < 0.0f || d < best) {
            best = d;
            nearest = k;
        }
    }
    // The foot can lie on either segment meeting at the nearest vertex, so both are measured.
    // Indices wrap modulo n, so the curve needs at least one point.
    const int previous = (nearest - 1 + n) % n;
    float t;
    float footPrev[3];
    float footNext[3];
    const double dPrev = m_pMath->PointSegmentDistanceSq(X, Pos(m_pCurve, nearest), Pos(m_pCurve, previous), &t, footPrev);
    const double dNext =
        m_pMath->PointSegmentDistanceSq(X, Pos(m_pCurve, nearest), Pos(m_pCurve, (nearest + 1) % n), &t, footNext);
    const float* foot = footNext;
    double distance = dNext;
    index = nearest;
    // index names the segment's start: if nearest is 0 of 10 points and the foot lies on the
    // segment from 9 to 0, index becomes 9. A tie stays with the following segment.
    if (dNext > dPrev) {
        index = previous;
        foot = footPrev;
        distance = dPrev;
    }
    point[0] = foot[0];
    point[1] = foot[1];
    point[2] = foot[2];
    return distance <= radius2;
}

void CQNLPLCorrectionInlay::SnapCurveToModel(CObjPtCloud* curve)
{
    if (!m_pModelMesh || !m_pModelMesh->GetMeshGrid())
        return;
    // Points on the outer side keep their position; points below are lifted onto the surface.
    for (CQNLPt& p : curve->m_Points)
        SnapPointToMesh(*m_pModelMesh, *m_pMath, m_fSpacing, true, p);
}

void CQNLPLCorrectionInlay::ProjectStrokeOntoModel(const CObjPtCloud* stroke, CObjPtCloud* out)
{
    CObjPtCloud work;
    work.m_Points.reserve(100 * static_cast<size_t>(stroke->GetNumPoints()));
    const CQNLMeshGrid* grid = m_pModelMesh ? m_pModelMesh->GetMeshGrid() : nullptr;
    for (const CQNLPt& s : stroke->m_Points) {
        if (!grid)
            break;
        int triangle = -1;
        float hit[3];
        grid->FirstHitOnRay(&s.x, m_PickDir, triangle, hit);
        if (triangle < 0)
            continue;
        const CQNLMeshTri& tri = m_pModelMesh->m_Triangles[static_cast<size_t>(triangle)];
        // Only the first hit is tested: a stroke point whose first hit faces away is dropped, not
        // passed on to a face behind it. With pick direction (0, 0, -1), a normal (0, 0, 1) gives
        // the angle pi and is kept.
        if (m_pMath->AngleBetween(m_PickDir, &tri.nx) < kFacingAngle)
            continue;
        CQNLPt p;
        p.x = hit[0];
        p.y = hit[1];
        p.z = hit[2];
        p.nx = tri.nx;
        p.ny = tri.ny;
        p.nz = tri.nz;
        work.AddPoint(p);
    }
    // A negative spacing keeps the bare hits. Otherwise points are filled in between them, and
    // these can leave a curved surface, hence the snap afterwards.
    if (m_fSpacing < 0.0f) {
        out->m_Points = work.m_Points;
    } else {
        CQNLPtCloudFunc func;
        func.Densify(&work, out, m_fSpacing);
        SnapCurveToModel(out);
    }
    out->CalcBoundingBox();
}

void CQNLPLCorrectionInlay::AppendProjectedStroke(const CObjPtCloud* stroke, CObjPtCloud* curve)
{
    CObjPtCloud work;
    ProjectStrokeOntoModel(stroke, &work);
    for (const CQNLPt& p : work.m_Points)
        curve->AddPoint(p);
}

void CQNLPLCorrectionInlay::ProjectCurveOntoCloud(const CObjPtCloud* curve, CObjPtCloud* out)
{
    if (!m_pModelCloud)
        return;
    CObjPtCloud work;
    CQNLPtCloudFunc func;
    func.ProjectPolylineOntoCloud(curve, m_pModelCloud, m_PickDir, m_fPickRadius2, m_fPickRadius, m_fSpacing, &work);
    // Where too few cloud points lie near a point for a plane, it keeps its predecessor's
    // normal (the first one: the pick direction).
    float previous[3] = {m_PickDir[0], m_PickDir[1], m_PickDir[2]};
    for (CQNLPt& p : work.m_Points) {
        float normal[3] = {previous[0], previous[1], previous[2]};
        // A plane leaves the sign of its normal open, so a computed one is turned to the side
        // m_PickDir points to. The carried-over normal needs no turn, as it began as m_PickDir or
        // was turned already.
        if (m_pModelCloud->CalcNormalAtPosition(&p.x, m_fPickRadius, normal) == 0 &&
            Vec3Dot(normal, m_PickDir) < 0.0f) {
            normal[0] = -normal[0];
            normal[1] = -normal[1];
            normal[2] = -normal[2];
        }
        p.nx = normal[0];
        p.ny = normal[1];
        p.nz = normal[2];
        previous[0] = normal[0];
        previous[1] = normal[1];
        previous[2] = normal[2];
        out->AddPoint(p);
    }
}

void CQNLPLCorrectionInlay::ReplaceInArc(const CObjPtCloud* stroke, int first, int last)
{
    // The copy is needed because m_pCurve is overwritten before the kept arc is read. Points first
    // + 1 to last are dropped: with n = 10, first = 2, last = 5 the stroke is followed by the 7
    // points 6 to 9 and 0 to 2. With first == last all n points stay.
    const CObjPtCloud old(*m_pCurve);
    const int n = old.GetNumPoints();
    m_pCurve->m_Points = stroke->m_Points;
    CopyArc(&old, last + 1, last < first ? first - last : n + first - last, m_pCurve);
}

void CQNLPLCorrectionInlay::ReplaceOutArc(const CObjPtCloud* stroke, int first, int last)
{
    const CObjPtCloud old(*m_pCurve);
    const int n = old.GetNumPoints();
    // The kept arc runs from first + 1 to last, so the stroke goes in reversed: its start leads
    // into first + 1, and last closes onto its end. With n = 10, first = 2, last = 5 the points 3,
    // 4, 5 stay.
    m_pCurve->m_Points.assign(stroke->m_Points.rbegin(), stroke->m_Points.rend());
    CopyArc(&old, first + 1, first < last ? last - first : n + last - first, m_pCurve);
}

void CQNLPLCorrectionInlay::ReplaceCurvePart(const CObjPtCloud* stroke, int first, int last)
{
    // A stroke that missed the model would only cut the line open: the line stays.
    if (stroke->GetNumPoints() < 2)
        return;
    const CObjPtCloud old(*m_pCurve);
    const int n = old.GetNumPoints();
    const int lo = std::min(first, last);
    const int hi = std::max(first, last);
    // Here nothing wraps, and lo to hi inclusive is dropped. With first = 7, last = 3 the result
    // is points 0 to 2, the stroke backwards, then 8 onwards, which keeps the line's direction.
    m_pCurve->m_Points.assign(old.m_Points.begin(), old.m_Points.begin() + lo);
    if (first < last)
        m_pCurve->m_Points.insert(m_pCurve->m_Points.end(), stroke->m_Points.begin(), stroke->m_Points.end());
    else
        m_pCurve->m_Points.insert(m_pCurve->m_Points.end(), stroke->m_Points.rbegin(), stroke->m_Points.rend());
    for (int k = hi + 1; k < n; ++k)
        m_pCurve->AddPoint(old.m_Points[static_cast<size_t>(k)]);
    m_pCurve->CalcBoundingBox();
}

void CQNLPLCorrectionInlay::MergeStrokeIntoCurve(const CObjPtCloud* stroke, int first, int last)
{
    const int m = stroke->GetNumPoints();
    if (m < 2)
        return;
    const int n = m_pCurve->GetNumPoints();
    CObjPtCloud inArc;
    CObjPtCloud outArc;
    CopyArc(m_pCurve, first, CyclicCount(first, last, n), &inArc);
    if (first != last)
        CopyArc(m_pCurve, last, CyclicCount(last, first, n), &outArc);

    CQNLPtCloudFunc func;
    const auto meanDistance = [&](const CObjPtCloud& arc) {
        double sum = 0.0;
        for (const CQNLPt& s : stroke->m_Points) {
            float foot[3];
            float arcLength;
            int segment;
            func.ClosestPointOnPolyline(&s.x, &arc, foot, arcLength, segment, 0);
            if (segment < 0)
                continue;
            const float d = m_pMath->SquaredDistance(&s.x, foot);
            if (d > 0.0f)
                sum += d;
        }
        return static_cast<float>(sum / m);
    };
    const float distIn = meanDistance(inArc);
    const float distOut = meanDistance(outArc);
    m_pMonitor->LogFormat("InCld: %d, OutCld: %d, Cld: %d\n", inArc.GetNumPoints(), outArc.GetNumPoints(), m);
    m_pMonitor->LogFormat("1st: %d, last: %d, direction: %d\n", first, last, m_nDirection);
    m_pMonitor->LogFormat("DistIn: %f, DistOut: %f -->", distIn, distOut);
    // With one contact point the Out arc is empty and the stroke belongs to the whole curve.
    if (outArc.GetNumPoints() == 0 || distIn < distOut) {
        m_pMonitor->Log("Belongs to InCloud\n");
        ReplaceInArc(stroke, first, last);
    } else {
        m_pMonitor->Log("Belongs to OutCloud\n");
        ReplaceOutArc(stroke, first, last);
    }

    std::vector<CQNLPt>& P = m_pCurve->m_Points;
    const int count = static_cast<int>(P.size());
    if (count >= 2) {
        std::vector<CQNLPt> kept;
        kept.reserve(P.size());
        kept.push_back(P[0]);
        // The curve is closed, so its last point can repeat the first. It is then dropped, and a
        // state >= 0 on it passes to the first point so that the mark survives.
        const bool closingDuplicate = m_pMath->SquaredDistance(&P[count - 1].x, &P[0].x) < kDuplicate2;
        if (closingDuplicate && P[count - 1].state >= 0)
            kept[0].state = 1;
        for (int i = 1; i < count; ++i) {
            // The comparison is with the predecessor in P, not with the last kept point, so a run
            // of close points shrinks to its first one.
            if (m_pMath->SquaredDistance(&P[i].x, &P[i - 1].x) < kDuplicate2) {
                if (P[i].state >= 0)
                    kept.back().state = 1;
            } else if (!(i == count - 1 && closingDuplicate)) {
                kept.push_back(P[i]);
            }
        }
        // The 1 set above only means "not negative"; here such states are renumbered 0, 1, 2 and
        // so on along the new curve, while negative ones stay.
        int next = 0;
        for (CQNLPt& p : kept)
            if (p.state >= 0)
                p.state = next++;
        P = std::move(kept);
    }
    m_pCurve->CalcBoundingBox();
}

void CQNLPLCorrectionInlay::MergeStrokeInlay(const CObjPtCloud* stroke, int first, int last)
{
    CObjPtCloud work;
    ProjectCurveOntoCloud(stroke, &work);
    const int n = m_pCurve->GetNumPoints();
    const int h = n / 2;
    // A stroke that missed the model would delete the arc without replacing it: the line stays.
    if (work.GetNumPoints() >= 2) {
        // The arc with fewer points is replaced. With n = 10, first = 8, last = 1 the difference 7
        // is not below 5, so the In arc 9, 0, 1 goes. Equal indices on a curve of two or more
        // points take the Out branch, which then keeps all n points.
        const bool inArc = first < last ? last - first < h : !(first - last < h);
        if (inArc)
            ReplaceInArc(&work, first, last);
        else
            ReplaceOutArc(&work, first, last);
    }
    m_pMonitor->LogFormat("1st: %d, last: %d, direction: %d\n", first, last, m_nDirection);
    m_pCurve->CalcBoundingBox();
}

void CQNLPLCorrectionInlay::ResampleCurve(CObjPtCloud* curve)
{
    CObjPtCloud work;
    CQNLPtCloudFunc func;
    func.ResampleBySpacing(curve, &work, m_fSpacing, 0);
    curve->m_Points = work.m_Points;
    curve->CalcBoundingBox();
}

void CQNLPLCorrectionInlay::OrientAndSetCurve(CObjPtCloud* curve)
{
    CQNLPtCloudFunc func;
    // The curve passed in is itself reversed, not just the copy that m_pCurve receives.
    if (!func.HasPositiveAreaXY(curve))
        curve->ReverseOrder();
    if (m_pCurve && m_pCurve != curve)
        *m_pCurve = *curve;
}
