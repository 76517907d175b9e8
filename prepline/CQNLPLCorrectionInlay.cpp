// The correction tool's initialisation, picking, tangents and stroke preview.

#include "prepline/CQNLPLCorrectionInlay.h"

#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/QnlVec3.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

namespace {
// Compared with squared lengths, so the limit is a length of 0.01.
constexpr float kShortTangent2 = 1e-4f;
// A curve position this far behind the surface hit along the ray counts as hidden.
constexpr float kHiddenDepth = 0.5f;

// Reads x, y and z as three consecutive floats. The index is not checked, and the pointer holds
// only while the cloud's point storage stays unchanged.
const float* Pos(const CObjPtCloud* cloud, int i) { return &cloud->m_Points[static_cast<size_t>(i)].x; }
} // namespace

void CQNLPLCorrectionInlay::SpacingFromCurve(CObjPtCloud* curve)
{
    if (!curve || curve->GetNumPoints() < 2)
        return;
    // A closed curve of n points has n segments, so this is the mean segment length: four corners
    // of a unit square give 4 / 4 = 1. A shorter curve leaves the spacing set before.
    CQNLPtCloudFunc func;
    m_fSpacing = func.PolylineLength(curve, 1) / static_cast<float>(curve->GetNumPoints());
}

void CQNLPLCorrectionInlay::InitStump(CObjPtCloud* curve, CObjTriMesh* mesh)
{
    m_pCurve = curve;
    m_pModelMesh = mesh;
    m_fSpacing = 0.1f;
    m_fPickRadius2 = 0.0225f;
    // PickModel and PickVisibleCurvePoint search this grid; while the mesh has none, the first
    // finds nothing and the second skips its hidden test.
    if (mesh)
        mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    // Comes last so that the curve's own spacing overrides the default above.
    SpacingFromCurve(curve);
}

void CQNLPLCorrectionInlay::InitInlay(CQNLObject* model, CObjPtCloud* curve)
{
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(model)) {
        m_VertexCloud.Clear();
        // This is a copy: later changes to the mesh's points do not reach the cloud until the next
        // initialisation. The points are assigned directly, so the normals flag and the box are
        // set by hand.
        m_VertexCloud.m_Points = mesh->m_Points;
        m_VertexCloud.m_bHasNormals = true;
        m_VertexCloud.CalcBoundingBox();
        m_pModelCloud = &m_VertexCloud;
    } else {
        // Null when the model is neither mesh nor cloud; spacing and pick radii then keep their
        // earlier values, and PickCloudPoint returns false.
        m_pModelCloud = dynamic_cast<CObjPtCloud*>(model);
    }
    m_pCurve = curve;
    if (m_pModelCloud) {
        const float a = m_pModelCloud->GetAvgPointDistance();
        m_pModelCloud->UpdateGrid(3.0f * a);
        m_fSpacing = 3.0f * a;
        m_fPickRadius = 3.5f * a;
        // Not the square of m_fPickRadius: with a = 0.2 that radius is 0.7, while this is 0.6
        // squared, 0.36. PickCloudPoint passes on both, 0.6 and 0.7.
        m_fPickRadius2 = (3.0f * a) * (3.0f * a);
    }
    SpacingFromCurve(curve);
}

void CQNLPLCorrectionInlay::SetViewDirection(const float* dir)
{
    m_PickDir[0] = dir[0];
    m_PickDir[1] = dir[1];
    m_PickDir[2] = dir[2];
}

void CQNLPLCorrectionInlay::ViewPlaneFoot(const float* P, const float* Q, float* foot) const
{
    m_pMath->ProjectPointOnPlane(P, Q, m_PickDir, foot);
}

bool CQNLPLCorrectionInlay::PickCurveSegment(const float* origin, const float* dir, float radius2, int& index,
                                             float* hit)
{
    // Stored before any test, so even a pick that misses changes the view plane used by later
    // tangent calculations.
    SetViewDirection(dir);
    int second = -1;
    index = -1;
    if (!m_pCurve || m_pCurve->PickPolylineDistance(origin, dir, radius2, index, second, hit) < 0.0f || index < 0) {
        index = -1;
        return false;
    }
    return true;
}

bool CQNLPLCorrectionInlay::PickCurvePoint(const float* origin, const float* dir, float radius2, int& index,
                                           float* point)
{
    float hit[3];
    if (!PickCurveSegment(origin, dir, radius2, index, hit))
        return false;
    // The segment pick yields a position on the curve itself; callers get its foot in the plane
    // through the ray's origin, where the stroke is drawn.
    ViewPlaneFoot(hit, origin, point);
    return true;
}

bool CQNLPLCorrectionInlay::PickVisibleCurvePoint(const float* origin, const float* dir, float radius2, int& index,
                                                  float* point)
{
    float hit[3];
    if (!PickCurveSegment(origin, dir, radius2, index, hit))
        return false;
    if (m_pModelMesh && m_pModelMesh->GetMeshGrid()) {
        int triangle = -1;
        float surface[3];
        const float depth = m_pModelMesh->GetMeshGrid()->FirstHitOnRay(origin, dir, triangle, surface);
        const float toCurve[3] = {hit[0] - origin[0], hit[1] - origin[1], hit[2] - origin[2]};
        // The dot product with the unit direction is the curve hit's depth along the ray. With the
        // surface at depth 10, a hit at 10.4 is accepted and one at 10.7 is refused. Without a
        // triangle hit nothing hides the curve.
        if (triangle >= 0 && Vec3Dot(toCurve, dir) - depth > kHiddenDepth) {
            index = -1;
            return false;
        }
    }
    ViewPlaneFoot(hit, origin, point);
    return true;
}

bool CQNLPLCorrectionInlay::PickCloudPoint(const float* origin, const float* dir, float* point)
{
    SetViewDirection(dir);
    if (!m_pModelCloud)
        return false;
    return m_pModelCloud->IntersectRay(origin, dir, std::sqrt(m_fPickRadius2), m_fPickRadius, point);
}

bool CQNLPLCorrectionInlay::PickModel(const float* origin, const float* dir, float* point)
{
    SetViewDirection(dir);
    if (!m_pModelMesh || !m_pModelMesh->GetMeshGrid())
        return false;
    int triangle = -1;
    float hit[3];
    m_pModelMesh->GetMeshGrid()->FirstHitOnRay(origin, dir, triangle, hit);
    if (triangle < 0)
        return false;
    point[0] = hit[0];
    point[1] = hit[1];
    point[2] = hit[2];
    return true;
}

bool CQNLPLCorrectionInlay::PickPoint(const float* origin, const float* dir, float radius2, float* point,
                                      const float* P)
{
    SetViewDirection(dir);
    // A temporary cloud holding just P lets the cloud's ray test decide whether the ray passes
    // near enough.
    CObjPtCloud work;
    CQNLPt p;
    p.x = P[0];
    p.y = P[1];
    p.z = P[2];
    work.AddPoint(p);
    work.CalcBoundingBox();
    int element = -1;
    int second = -1;
    float hit[3];
    if (work.PickDistance(origin, dir, radius2, element, second, hit) < 0.0f)
        return false;
    ViewPlaneFoot(hit, origin, point);
    return true;
}

int CQNLPLCorrectionInlay::CurveEndTangent(const CObjPtCloud* curve, const float* Q, float* t)
{
    // Needs at least four points, which the callers here check first. On -1 the output holds the
    // short, unnormalised difference and must not be used as a direction.
    const int n = curve->GetNumPoints();
    float a[3];
    float b[3];
    ViewPlaneFoot(Pos(curve, n - 4), Q, a);
    ViewPlaneFoot(Pos(curve, n - 1), Q, b);
    t[0] = b[0] - a[0];
    t[1] = b[1] - a[1];
    t[2] = b[2] - a[2];
    if (Vec3Dot(t, t) < kShortTangent2)
        return -1;
    m_pMath->Normalize(t[0], t[1], t[2]);
    return 0;
}

int CQNLPLCorrectionInlay::CurveStartTangent(const CObjPtCloud* curve, const float* Q, float* t)
{
    // Reads points 0 and 3, so the same minimum of four points applies.
    float a[3];
    float b[3];
    ViewPlaneFoot(Pos(curve, 0), Q, a);
    ViewPlaneFoot(Pos(curve, 3), Q, b);
    t[0] = b[0] - a[0];
    t[1] = b[1] - a[1];
    t[2] = b[2] - a[2];
    if (Vec3Dot(t, t) < kShortTangent2)
        return -1;
    m_pMath->Normalize(t[0], t[1], t[2]);
    return 0;
}

namespace {
// t = P - foot of curve point i (or of the fallback point when too short), normalised.
void TangentToPoint(const CQNLMathCore& math, const float* dir, const CObjPtCloud* curve, const float* P, int i,
                    int fallback, float* t)
{
    // The fallback point is tried only when the first foot lies closer than 0.01 to P, where the
    // direction would be unreliable.
    for (int index : {i, fallback}) {
        float F[3];
        math.ProjectPointOnPlane(Pos(curve, index), P, dir, F);
        t[0] = P[0] - F[0];
        t[1] = P[1] - F[1];
        t[2] = P[2] - F[2];
        if (Vec3Dot(t, t) >= kShortTangent2)
            break;
    }
    math.Normalize(t[0], t[1], t[2]);
}
} // namespace

void CQNLPLCorrectionInlay::TangentFromPoint(const float* P, int i, float* t)
{
    const int n = m_pCurve->GetNumPoints();
    // Adding n before the modulo keeps the index from going negative on the closed curve: i = 0
    // with n = 5 falls back to point 4.
    TangentToPoint(*m_pMath, m_PickDir, m_pCurve, P, i, (i - 1 + n) % n, t);
}

void CQNLPLCorrectionInlay::TangentFromNextPoint(const float* P, int i, float* t)
{
    const int n = m_pCurve->GetNumPoints();
    TangentToPoint(*m_pMath, m_PickDir, m_pCurve, P, (i + 1) % n, (i + 2) % n, t);
}

int CQNLPLCorrectionInlay::StrokeFollowsCurve(const CObjPtCloud* stroke, int k, int i)
{
    // Only the sign of the dot product counts, and a stroke segment at right angles to the curve
    // gives +1. The stroke must have a point k + 1; the curve's segment wraps from its last point
    // to its first.
    const int n = m_pCurve->GetNumPoints();
    const float* A = Pos(m_pCurve, i);
    const float* B = Pos(m_pCurve, (i + 1) % n);
    float d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    m_pMath->Normalize(d[0], d[1], d[2]);
    const float* S0 = Pos(stroke, k);
    const float* S1 = Pos(stroke, k + 1);
    const float s[3] = {S1[0] - S0[0], S1[1] - S0[1], S1[2] - S0[2]};
    return Vec3Dot(s, d) < 0.0f ? -1 : 1;
}

int CQNLPLCorrectionInlay::UpdateStrokeDirection(const CObjPtCloud* polyline, int k, int i)
{
    m_nDirection = StrokeFollowsCurve(polyline, k, i);
    return m_nDirection;
}

void CQNLPLCorrectionInlay::CopyStrokeWithPosition(const CObjPtCloud* stroke, const float* position, bool append,
                                                   CObjPtCloud* out)
{
    out->m_Points = stroke->m_Points;
    if (!append || out->m_Points.empty())
        return;
    const CQNLPt& last = out->m_Points.back();
    // With spacing 0.1 the limit is 0.0001, so a position is appended only when it is more than
    // 0.01 from the last point. This keeps a resting mouse from adding near-coincident points.
    const double dx = static_cast<double>(position[0]) - last.x;
    const double dy = static_cast<double>(position[1]) - last.y;
    const double dz = static_cast<double>(position[2]) - last.z;
    // A squared distance compared with a length: the rule the dialogs' stroke density relies on.
    if (dx * dx + dy * dy + dz * dz > 0.001 * static_cast<double>(m_fSpacing)) {
        CQNLPt p;
        p.x = position[0];
        p.y = position[1];
        p.z = position[2];
        out->AddPoint(p);
    }
}

void CQNLPLCorrectionInlay::SmoothPreview(CObjPtCloud* out, const float* start, const float* end)
{
    if (out->GetNumPoints() < 2)
        return;
    CQNLSmoother smoother;
    // The cloud is both input and result, so the raw points are replaced by the resampled spline.
    // A null tangent means that end has no prescribed direction.
    smoother.SmoothPolylineBySpline(out, start, end, m_fSpacing, out);
}

void CQNLPLCorrectionInlay::AddFreehandPoint(const CObjPtCloud* stroke, const float* position,
                                             const CObjPtCloud* curve, bool closing, CObjPtCloud* out)
{
    // When closing, the position is left out because the stroke already ends at the snapped point.
    CopyStrokeWithPosition(stroke, position, !closing, out);
    if (out->GetNumPoints() < 2)
        return;
    const float* Q = Pos(out, 0);
    float startTangent[3];
    float endTangent[3];
    // The new piece starts in the direction in which the line so far ends, so the two join without
    // a kink. When closing, it likewise ends in the direction in which the line begins. Either
    // tangent array is filled only if its flag is true.
    const bool hasStart = curve && curve->GetNumPoints() > 3 && CurveEndTangent(curve, Q, startTangent) == 0;
    const bool hasEnd = closing && curve && curve->GetNumPoints() > 3 && CurveStartTangent(curve, Q, endTangent) == 0;
    SmoothPreview(out, hasStart ? startTangent : nullptr, hasEnd ? endTangent : nullptr);
}

void CQNLPLCorrectionInlay::CorrectionStartTangent(CObjPtCloud* out, int first, float* start)
{
    // The direction is decided while the preview has exactly two points and then kept, so later
    // bends in the stroke do not switch the side its start tangent is taken from.
    if (out->GetNumPoints() == 2)
        m_nDirection = StrokeFollowsCurve(out, 0, first);
    // Running with the curve, the stroke comes from point first; running against it, it comes from
    // first + 1. The tangent is taken from that point so that the stroke leaves the curve
    // smoothly.
    if (m_nDirection == 1)
        TangentFromPoint(Pos(out, 0), first, start);
    else
        TangentFromNextPoint(Pos(out, 0), first, start);
}

void CQNLPLCorrectionInlay::FinishCorrection(CObjPtCloud* out, const float* start, int last)
{
    if (last < 0) {
        SmoothPreview(out, start, nullptr);
        return;
    }
    const int m = out->GetNumPoints();
    // The stroke's last segment decides, independently of the stored start direction, so a stroke
    // may leave along the curve and rejoin against it. The callers guarantee two points, which
    // keeps m - 2 valid.
    const int d = StrokeFollowsCurve(out, m - 2, last);
    float end[3];
    // The reference is the curve point ahead in the direction of travel. If it is at x = 3 and the
    // stroke ends at x = 2, the tangent is (-1, 0, 0), and the sign change below makes it (1, 0,
    // 0), onward along the curve.
    if (d == 1)
        TangentFromNextPoint(Pos(out, m - 1), last, end);
    else
        TangentFromPoint(Pos(out, m - 1), last, end);
    // The tangent points from the curve to the stroke's end; travel runs the other way.
    end[0] = -end[0];
    end[1] = -end[1];
    end[2] = -end[2];
    SmoothPreview(out, start, end);
}

void CQNLPLCorrectionInlay::AddCorrectionPoint(const CObjPtCloud* stroke, const float* position, int first, int last,
                                               CObjPtCloud* out)
{
    // While the correction is still open (last is -1) the mouse position extends the stroke; once
    // it rejoins the curve, the stroke's own last point is its end.
    CopyStrokeWithPosition(stroke, position, last == -1, out);
    if (out->GetNumPoints() < 2)
        return;
    float start[3];
    CorrectionStartTangent(out, first, start);
    FinishCorrection(out, start, last);
}

void CQNLPLCorrectionInlay::AddCorrectionPointTo(const CObjPtCloud* stroke, const float* position, int first,
                                                 int last, const CObjPtCloud* curve, CObjPtCloud* out)
{
    CopyStrokeWithPosition(stroke, position, last == -1, out);
    if (out->GetNumPoints() < 2)
        return;
    float start[3];
    // A continued correction takes its start tangent from the end of the pieces drawn so far. If
    // those have fewer than four points or too short an end, the start follows the current curve
    // at first, as in AddCorrectionPoint.
    if (!(curve && curve->GetNumPoints() >= 4 && CurveEndTangent(curve, Pos(out, 0), start) == 0))
        CorrectionStartTangent(out, first, start);
    FinishCorrection(out, start, last);
}
