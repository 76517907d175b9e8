/*
 * Lets the user pick, add, remove and drag control points of a curve that lies on a triangle mesh,
 * and reroutes the curve over the mesh during a drag. Control entries and curve points are linked
 * through their state fields: an entry holds its curve index, and a curve point with a negative
 * state is no control point. Hover sets the highlight and the viewing ray, BeginCorrection freezes
 * the curve and its anchors, Drag rebuilds the stretch between the anchors, and EndCorrection
 * reports whether anything changed. Because the stretch changes length, entry indices are valid
 * again only after SetCurve with rebuild.
 */
#include "tools/curves/CQNLControlPointCorrection.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/QnlVec3.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

namespace {

// Spacing of the route samples, used on the view plane and again when a route is resampled on the
// mesh.
constexpr float kSampleSpacing = 0.1f;
// The dragged point is marked and drawn only if the route passes the picked surface point closer
// than this.
constexpr float kOnRouteDistance = 1.0f;
// A larger step in depth between neighbouring route points makes BuildRoute lay the route on the
// closest surface instead.
constexpr float kDepthJump = 0.5f;
// A curve point counts as visible if the surface seen in its place is within this depth of it.
constexpr float kVisibleDepth = 0.05f;

// The result is squared, so it has to be compared with squared limits.
float Distance2(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Vec3Dot(d, d);
}

} // namespace

// Only stores the references; the control entries are built by SetCurve with rebuild.
void CQNLControlPointCorrection::Attach(CObjPtCloud* curve, CObjTriMesh* mesh, bool closed)
{
    m_pCurve = curve;
    m_pMesh = mesh;
    m_bClosed = closed;
}

// With rebuild, links the entries and the curve in both directions. Curve states -1, 0, -1, 5 give
// two entries with states 1 and 3, and the curve states become -1, 0, -1, 1. Entries end up in
// ascending curve order, which InsertControlPoint relies on. Without rebuild, or with a null
// curve, the old entries stay.
void CQNLControlPointCorrection::SetCurve(CObjPtCloud* curve, bool rebuild)
{
    m_pCurve = curve;
    m_nHighlight = -1;
    if (!rebuild || !curve)
        return;
    m_ControlPoints.m_Points.clear();
    for (size_t i = 0; i < curve->m_Points.size(); ++i) {
        CQNLPt& p = curve->m_Points[i];
        if (p.state < 0)
            continue;
        CQNLPt copy = p;
        copy.state = static_cast<int>(i);
        p.state = static_cast<int>(m_ControlPoints.m_Points.size());
        m_ControlPoints.m_Points.push_back(copy);
    }
    m_ControlPoints.CalcBoundingBox();
}

void CQNLControlPointCorrection::RedrawView()
{
    if (m_pView)
        m_pView->Redraw();
}

// Also leaves the ray in m_RayOrigin and m_RayDir, which the projection and drag methods use
// afterwards. The direction is the same for every pixel, so picking works as a parallel
// projection.
bool CQNLControlPointCorrection::PickSurface(int x, int y, float& tolerance2, float* hit)
{
    if (!m_pView || !m_pMesh || !m_pMesh->GetMeshGrid())
        return false;
    m_pView->MakeCurrent();
    const COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    // The camera's view axis points towards the viewer; the ray looks into the scene.
    camera.GetViewDirection(m_RayDir);
    for (float& c : m_RayDir)
        c = -c;
    camera.UnProject(x, y, 0.1, m_RayOrigin[0], m_RayOrigin[1], m_RayOrigin[2]);
    float second[3];
    // The squared distance to the place 10 pixels across and 10 down makes the tolerance about 14
    // pixels at the current zoom.
    camera.UnProject(x + 10, y + 10, 0.1, second[0], second[1], second[2]);
    tolerance2 = Distance2(m_RayOrigin, second);
    int triangle = -1;
    m_pMesh->GetMeshGrid()->FirstHitOnRay(m_RayOrigin, m_RayDir, triangle, hit);
    if (triangle < 0)
        return false;
    const CQNLMeshTri& t = m_pMesh->m_Triangles[static_cast<size_t>(triangle)];
    const float n[3] = {t.nx, t.ny, t.nz};
    // A normal pointing along the ray belongs to a back face, which counts as a miss although the
    // ray met a triangle.
    return Vec3Dot(n, m_RayDir) <= 0.0f;
}

// The index of the nearest point is set even when it lies outside the tolerance; only the return
// value tells whether it is close enough. An empty curve gives -1 and false.
bool CQNLControlPointCorrection::FindNearestCurvePoint(const float* point, float tolerance2, int& index) const
{
    index = -1;
    if (!m_pCurve)
        return false;
    float best = 0;
    for (size_t i = 0; i < m_pCurve->m_Points.size(); ++i) {
        const float d = Distance2(&m_pCurve->m_Points[i].x, point);
        // On equal distances the later point wins.
        if (index < 0 || d <= best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return index >= 0 && best <= tolerance2;
}

// Returns a curve index, not a position in the control list, or -1. Existing control points take
// precedence; a plain curve point is offered only while the application is in its adding mode.
int CQNLControlPointCorrection::Hover(int x, int y, bool redraw)
{
    const int before = m_nHighlight;
    float tolerance2 = 0, hit[3];
    int nearest = -1;
    int found = -1;
    const bool onCurve = PickSurface(x, y, tolerance2, hit) && FindNearestCurvePoint(hit, tolerance2, nearest);
    // The control point is compared with the nearest curve point, not with the surface hit.
    if (onCurve)
        for (const CQNLPt& c : m_ControlPoints.m_Points)
            if (Distance2(&c.x, &m_pCurve->m_Points[static_cast<size_t>(nearest)].x) < m_fControlTolerance) {
                found = c.state;
                break;
            }
    // A control point drawn under the pointer is taken by its place on the screen where the
    // surface under the pointer is not the line's (a bar over a slope seen edge-on, its line
    // beside the surface point the ray meets first, a back face).
    if (found < 0)
        found = ControlPointAtPixel(x, y);
    if (found < 0 && onCurve && m_pApp && m_pApp->m_bAddControlPoints == 1)
        found = nearest;
    m_nHighlight = found;
    if (m_nHighlight != before && redraw)
        RedrawView();
    return m_nHighlight;
}

int CQNLControlPointCorrection::ControlPointAtPixel(int x, int y) const
{
    if (!m_pView || !m_pCurve)
        return -1;
    m_pView->MakeCurrent();
    const COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    int found = -1;
    // The reach equals the radius Draw uses for the spheres, so a point can be taken anywhere on
    // its drawn disc, the rim included.
    long best = static_cast<long>(kControlPointPixels) * kControlPointPixels;
    for (const CQNLPt& c : m_ControlPoints.m_Points) {
        // After a drag, entries may still hold indices from the earlier, longer curve.
        if (c.state < 0 || c.state >= static_cast<int>(m_pCurve->m_Points.size()))
            continue;
        int px = 0, py = 0;
        camera.Project(c.x, c.y, c.z, px, py);
        const long d = static_cast<long>(px - x) * (px - x) + static_cast<long>(py - y) * (py - y);
        if (d <= best) {
            best = d;
            found = c.state;
        }
    }
    return found;
}

// Makes the highlighted curve point a control point and returns 1, also if it already was one; -1
// means there is no valid highlight. With entries at 2, 9 and 15, curve point 10 goes in at
// position 2.
int CQNLControlPointCorrection::InsertControlPoint()
{
    const int a = m_nHighlight;
    if (a < 0 || !m_pCurve || a >= static_cast<int>(m_pCurve->m_Points.size()))
        return -1;
    std::vector<CQNLPt>& list = m_ControlPoints.m_Points;
    size_t position = list.size();
    for (size_t k = 0; k < list.size(); ++k) {
        if (list[k].state == a)
            return 1;
        if (list[k].state > a) {
            position = k;
            break;
        }
    }
    CQNLPt copy = m_pCurve->m_Points[static_cast<size_t>(a)];
    copy.state = a;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), copy);
    // List positions stored in later curve points are not renumbered. SetCurve tests only their
    // sign and assigns new ones on a rebuild.
    m_pCurve->m_Points[static_cast<size_t>(a)].state = static_cast<int>(position);
    return 1;
}

void CQNLControlPointCorrection::DeleteControlPoint()
{
    if (m_nHighlight < 0 || !m_pCurve)
        return;
    std::vector<CQNLPt>& list = m_ControlPoints.m_Points;
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k].state == m_nHighlight) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
            // The curve point itself stays, so the shape does not change; it merely stops being a
            // control point.
            m_pCurve->m_Points[static_cast<size_t>(m_nHighlight)].state = -1;
            m_nHighlight = -1;
            RedrawView();
            return;
        }
}

void CQNLControlPointCorrection::ClearHighlight()
{
    m_nHighlight = -1;
    RedrawView();
}

void CQNLControlPointCorrection::BeginCorrection()
{
    // PrepareDrag needs the highlight and the ray left by the last pick, so the highlight is
    // cleared only afterwards. A second call during a drag is ignored; it would save kModeNothing
    // as the mouse mode to go back to.
    if (m_bActive || PrepareDrag() != 0)
        return;
    m_bActive = true;
    m_nHighlight = -1;
    m_bModified = false;
    if (m_pView) {
        m_nSavedMouseMode = m_pView->GetMouseMode();
        m_pView->SetMouseMode(CQNLView::kModeNothing);
    }
}

// Returns 0 only if at least one Drag changed the curve; -1 means no active drag or no change.
int CQNLControlPointCorrection::EndCorrection()
{
    if (!m_bActive)
        return -1;
    m_bActive = false;
    if (m_pView)
        m_pView->SetMouseMode(m_nSavedMouseMode);
    return m_bModified ? 0 : -1;
}

// The plane passes through the last ray origin at right angles to the ray, so the result depends
// on the latest PickSurface.
void CQNLControlPointCorrection::ProjectOnViewPlane(const float* p, float* out) const
{
    m_pMath->ProjectPointOnPlane(p, m_RayOrigin, m_RayDir, out);
}

// Takes the direction from the previous to the next curve point, seen on the view plane. With 100
// points, index 0 uses 99 and 1 on a closed curve, but 0 and 1 on an open one. On -1,
// ProjectedAnchor goes without a tangent.
int CQNLControlPointCorrection::ProjectedTangent(int a, float* direction) const
{
    const int n = static_cast<int>(m_CurveAtStart.m_Points.size());
    if (n < 2)
        return -1;
    int before = a - 1, after = a + 1;
    if (m_bClosed) {
        before = (before + n) % n;
        after %= n;
    } else {
        before = std::max(before, 0);
        after = std::min(after, n - 1);
    }
    float p[3], q[3];
    ProjectOnViewPlane(&m_CurveAtStart.m_Points[static_cast<size_t>(before)].x, p);
    ProjectOnViewPlane(&m_CurveAtStart.m_Points[static_cast<size_t>(after)].x, q);
    Vec3Sub(q, p, direction);
    return m_pMath->Normalize(direction[0], direction[1], direction[2]) == 0 ? 0 : -1;
}

// Walks from a control entry towards the dragged point and returns the first curve index that the
// model does not hide, or -1 on reaching the dragged point. The highlight must still be set,
// because it ends the loop.
int CQNLControlPointCorrection::FindVisible(int control, int step) const
{
    const int n = static_cast<int>(m_pCurve->m_Points.size());
    int i = m_ControlPoints.m_Points[static_cast<size_t>(control)].state;
    while (i != m_nHighlight) {
        const float* p = &m_pCurve->m_Points[static_cast<size_t>(i)].x;
        float origin[3], hit[3];
        ProjectOnViewPlane(p, origin);
        int triangle = -1;
        m_pMesh->GetMeshGrid()->FirstHitOnRay(origin, m_RayDir, triangle, hit);
        if (triangle >= 0 && m_pMath->AbsPlaneDistance(hit, p, m_RayDir) < kVisibleDepth)
            return i;
        // Adding n keeps the remainder from going negative: with 100 points, stepping back from 0
        // gives 99.
        i = (i + step + n) % n;
    }
    return -1;
}

int CQNLControlPointCorrection::FindVisibleForward(int f) const
{
    return FindVisible(f, 1);
}

int CQNLControlPointCorrection::FindVisibleBackward(int g) const
{
    return FindVisible(g, -1);
}

CQNLPt CQNLControlPointCorrection::ProjectedAnchor(int i) const
{
    float p[3], tangent[3] = {0, 0, 0};
    ProjectOnViewPlane(&m_CurveAtStart.m_Points[static_cast<size_t>(i)].x, p);
    const bool hasTangent = ProjectedTangent(i, tangent) == 0;
    return Vec3CurvePoint(p, tangent, hasTangent ? 1 : 0);
}

int CQNLControlPointCorrection::PrepareDrag()
{
    if (!m_pCurve || !m_pMesh || !m_pMesh->GetMeshGrid())
        return -1;
    const int count = static_cast<int>(m_ControlPoints.m_Points.size());
    int k = -1;
    for (int j = 0; j < count; ++j)
        if (m_ControlPoints.m_Points[static_cast<size_t>(j)].state == m_nHighlight)
            k = j;
    if (k < 0)
        return -1;
    // On a closed curve the neighbours wrap round: with three entries, the first has the third
    // before it and the second after it. With two, the other entry serves both sides. A lone
    // control point has no neighbour and cannot be dragged.
    int f = k - 1, g = k + 1;
    if (f < 0)
        f = m_bClosed ? count - 1 : -1;
    if (g >= count)
        g = m_bClosed ? 0 : -1;
    if (f == k)
        f = -1;
    if (g == k)
        g = -1;
    if (f < 0 && g < 0)
        return -1;
    m_nDragged = k;
    const CQNLPt& entry = m_ControlPoints.m_Points[static_cast<size_t>(k)];
    m_StartPosition[0] = entry.x, m_StartPosition[1] = entry.y, m_StartPosition[2] = entry.z;
    // Every Drag starts from this copy, so moves do not add up and the anchor indices stay valid
    // while the live curve changes. ProjectedAnchor below reads it too.
    m_CurveAtStart.m_Points = m_pCurve->m_Points;
    m_Anchors.m_Points.clear();
    const CQNLPt mouse = Vec3CurvePoint(m_RayOrigin, nullptr, 0);
    // Each neighbouring side is anchored at its first curve point seen on the surface from the
    // view, walking towards the dragged point. A side whose points the model hides from the
    // view all the way (a bar's middle point between stretches seen edge-on or behind a bulge)
    // is anchored at its control point itself, so that every drawn control point can be
    // dragged instead of the drag turning the view.
    int h = -1, t = -1;
    if (f >= 0 && (h = FindVisibleForward(f)) < 0)
        h = m_ControlPoints.m_Points[static_cast<size_t>(f)].state;
    if (g >= 0 && (t = FindVisibleBackward(g)) < 0)
        t = m_ControlPoints.m_Points[static_cast<size_t>(g)].state;
    if (h >= 0) {
        m_PrevAnchor = m_pCurve->m_Points[static_cast<size_t>(h)];
        m_PrevAnchor.state = h;
    } else {
        m_PrevAnchor.state = -1;
    }
    if (t >= 0) {
        m_NextAnchor = m_pCurve->m_Points[static_cast<size_t>(t)];
        m_NextAnchor.state = t;
    } else {
        m_NextAnchor.state = -1;
    }
    // Only an open curve's end point lacks a side; the route then runs between the pointer and a
    // single anchor. At least one side exists here, since the case without neighbours has already
    // returned.
    if (h < 0) {
        m_Anchors.m_Points = {mouse, ProjectedAnchor(t)};
        m_nMouseIndex = 0;
    } else if (t < 0) {
        m_Anchors.m_Points = {ProjectedAnchor(h), mouse};
        m_nMouseIndex = 1;
    } else {
        // Between two anchors, the route passes the pointer parallel to the line joining them.
        const CQNLPt a = ProjectedAnchor(h), b = ProjectedAnchor(t);
        float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        m_pMath->Normalize(d[0], d[1], d[2]);
        m_Anchors.m_Points = {a, Vec3CurvePoint(m_RayOrigin, d, 1), b};
        m_nMouseIndex = 1;
    }
    return 0;
}

// Returns -1 only without an active drag. If the pick or the route fails, the curve keeps the
// shape of the last successful move.
int CQNLControlPointCorrection::Drag(int x, int y, unsigned flags)
{
    if (!m_bActive)
        return -1;
    float tolerance2 = 0, hit[3];
    if (PickSurface(x, y, tolerance2, hit)) {
        CObjPtCloud piece;
        if (BuildRoute(&piece, hit) == 0 && SpliceRoute(piece, hit) == 0) {
            m_bModified = true;
            RedrawView();
        }
    }
    return 0;
}

// Moves the pointer anchor to the current ray, interpolates through the anchors on the view plane
// and drops the samples onto the mesh. A route with no points left gives -1.
int CQNLControlPointCorrection::BuildRoute(CObjPtCloud* piece, const float* hit)
{
    CQNLPt& mouse = m_Anchors.m_Points[static_cast<size_t>(m_nMouseIndex)];
    mouse.x = m_RayOrigin[0], mouse.y = m_RayOrigin[1], mouse.z = m_RayOrigin[2];
    CObjPtCloud samples;
    CQNLSmoother smoother;
    smoother.InterpolatePolylineSegments(&m_Anchors, kSampleSpacing, &samples, 0);
    ProjectAlongView(samples, piece);
    m_bDepthJump = HasDepthJump(*piece);
    if (m_bDepthJump)
        ReprojectToClosest(piece);
    if (piece->m_Points.empty())
        return -1;
    size_t nearest = 0;
    float best = -1;
    for (size_t i = 0; i < piece->m_Points.size(); ++i) {
        // A state of zero or more would make SetCurve take the point for a control point, so only
        // the one nearest the pick is marked afterwards.
        piece->m_Points[i].state = -1;
        const float d = Distance2(&piece->m_Points[i].x, hit);
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    m_bOnRoute = best < kOnRouteDistance * kOnRouteDistance;
    if (m_bOnRoute)
        piece->m_Points[nearest].state = 1;
    return 0;
}

void CQNLControlPointCorrection::ProjectAlongView(const CObjPtCloud& samples, CObjPtCloud* piece) const
{
    piece->m_Points.clear();
    int skipped = 0;
    bool hasLast = false;
    float last[3] = {0, 0, 0};
    for (const CQNLPt& s : samples.m_Points) {
        int triangle = -1;
        float hit[3];
        m_pMesh->GetMeshGrid()->FirstHitOnRay(&s.x, m_RayDir, triangle, hit);
        if (triangle < 0)
            continue;
        const CQNLMeshTri& t = m_pMesh->m_Triangles[static_cast<size_t>(triangle)];
        const float n[3] = {t.nx, t.ny, t.nz};
        // Less than a right angle between normal and ray means a back face.
        if (m_pMath->AngleBetween(n, m_RayDir) < static_cast<float>(std::numbers::pi / 2))
            continue;
        // Drops samples that land far from the last accepted one, such as hits on another part of
        // the model. The limit grows by 0.3 per dropped sample, so a real gap is crossed in the
        // end: a distance of 20 is accepted after 47 drops, as 6 + 14.1 is 20.1.
        if (hasLast && std::sqrt(Distance2(hit, last)) > 6.0f + 0.3f * static_cast<float>(skipped)) {
            ++skipped;
            continue;
        }
        piece->m_Points.push_back(Vec3CurvePoint(hit, n, 0));
        last[0] = hit[0], last[1] = hit[1], last[2] = hit[2];
        hasLast = true;
        skipped = 0;
    }
    piece->CalcBoundingBox();
}

// Measures depth along the viewing ray only, so long sideways steps do not count.
bool CQNLControlPointCorrection::HasDepthJump(const CObjPtCloud& piece) const
{
    for (size_t i = 0; i + 1 < piece.m_Points.size(); ++i) {
        const float d = m_pMath->AbsPlaneDistance(&piece.m_Points[i + 1].x, &piece.m_Points[i].x, m_RayDir);
        if (d > kDepthJump) {
            if (m_pMonitor)
                m_pMonitor->LogFormat("Z-Jump of %.4f mm between %d and %d\n", static_cast<double>(d),
                                      static_cast<int>(i), static_cast<int>(i + 1));
            return true;
        }
    }
    return false;
}

// Spreads points evenly along the route, gaps included, and moves each to the closest place on the
// mesh. Points with no triangle within five average edge lengths are left out.
void CQNLControlPointCorrection::ReprojectToClosest(CObjPtCloud* piece) const
{
    CQNLPtCloudFunc cloud;
    // The output is cleared before the input is read, so the two must be different clouds. Lengths
    // below two spacings give an empty result: 0.15 / 0.1 is cut to 1. BuildRoute then fails and
    // the curve stays as it was.
    const auto resample = [&cloud](const CObjPtCloud& in, CObjPtCloud& out) {
        const int count = static_cast<int>(cloud.PolylineLength(&in, 0) / kSampleSpacing);
        out.m_Points.clear();
        if (count >= 2)
            cloud.ResampleOpenPolyline(&in, &out, count, 1);
    };
    CObjPtCloud resampled, laid;
    resample(*piece, resampled);
    const float reach = 5.0f * m_pMesh->GetAverageEdgeLength();
    for (const CQNLPt& p : resampled.m_Points) {
        float s, t, distance;
        int code;
        const CQNLMeshTri* tri = m_pMesh->GetMeshGrid()->FindClosestTriangle(&p.x, reach, s, t, distance, code, 0);
        if (!tri)
            continue;
        float foot[3];
        m_pMath->BarycentricPoint(&m_pMesh->m_Points[static_cast<size_t>(tri->v[0])].x,
                                  &m_pMesh->m_Points[static_cast<size_t>(tri->v[1])].x,
                                  &m_pMesh->m_Points[static_cast<size_t>(tri->v[2])].x, s, t, foot);
        const float n[3] = {tri->nx, tri->ny, tri->nz};
        laid.m_Points.push_back(Vec3CurvePoint(foot, n, p.state));
    }
    laid.CalcBoundingBox();
    // The points laid on the mesh are no longer evenly spaced, so they are resampled once more.
    resample(laid, *piece);
    piece->CalcBoundingBox();
}

// Replaces the stretch between the anchors in the frozen curve with the route. Route ends that
// meet an anchor are skipped, because the anchor's own curve point is kept. With 100 points,
// anchors 20 and 40 and a route of 30, the result has 21 + 28 + 60 = 109 points.
int CQNLControlPointCorrection::SpliceRoute(const CObjPtCloud& piece, const float* hit)
{
    const std::vector<CQNLPt>& A = m_CurveAtStart.m_Points;
    const std::vector<CQNLPt>& R = piece.m_Points;
    const int n = static_cast<int>(A.size()), m = static_cast<int>(R.size());
    const int h = m_PrevAnchor.state, t = m_NextAnchor.state;
    std::vector<CQNLPt> out;
    const auto copyA = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            out.push_back(A[static_cast<size_t>(i)]);
    };
    const auto copyR = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            out.push_back(R[static_cast<size_t>(i)]);
    };
    const bool first = m_nDragged == 0, last = m_nDragged == static_cast<int>(m_ControlPoints.m_Points.size()) - 1;
    if (m_bClosed) {
        if (h < 0 || t < 0)
            return -1;
        // A closed curve is written from the next anchor round to the previous one, so its first
        // point changes. With 100 points, t = 10 and h = 90 copy 81 points before the route
        // follows.
        for (int i = t;; i = (i + 1) % n) {
            out.push_back(A[static_cast<size_t>(i)]);
            if (i == h)
                break;
        }
        copyR(1, m - 2);
    } else if (first && h < 0) {
        if (t < 0)
            return -1;
        // The route begins at the dragged end itself, so its first point is kept here; the
        // last-point case below keeps the final one likewise.
        copyR(0, m - 2);
        copyA(t, n - 1);
    } else if (last && t < 0) {
        if (h < 0)
            return -1;
        copyA(0, h);
        copyR(1, m - 1);
    } else {
        if (h < 0 || t < 0)
            return -1;
        copyA(0, h);
        copyR(1, m - 2);
        copyA(t, n - 1);
    }
    m_pCurve->m_Points = std::move(out);
    m_pCurve->CalcBoundingBox();
    // Only the position is updated; the entry's state still refers to the curve as it was when the
    // drag began.
    CQNLPt& entry = m_ControlPoints.m_Points[static_cast<size_t>(m_nDragged)];
    entry.x = hit[0], entry.y = hit[1], entry.z = hit[2];
    return 0;
}

void CQNLControlPointCorrection::Draw()
{
    if (!m_pView || !m_pCurve)
        return;
    const float radius = m_pView->PixelsToWorldLength(kControlPointPixels);
    glColor3f(0.0f, 0.1f, 1.0f);
    for (size_t k = 0; k < m_ControlPoints.m_Points.size(); ++k) {
        const CQNLPt& c = m_ControlPoints.m_Points[k];
        if (m_bActive && static_cast<int>(k) == m_nDragged)
            continue;
        // The highlighted point is left out here because it is drawn in green at the end.
        if (!m_bActive && c.state == m_nHighlight)
            continue;
        m_pView->DrawSphere(&c.x, radius, true);
    }
    if (m_bActive) {
        if (!m_bOnRoute)
            return;
        // Red shows that the route had a depth jump and was laid on the closest surface.
        if (m_bDepthJump)
            glColor3f(1.0f, 0.0f, 0.1f);
        else
            glColor3f(0.0f, 1.0f, 0.1f);
        m_pView->DrawSphere(&m_ControlPoints.m_Points[static_cast<size_t>(m_nDragged)].x, radius, true);
        return;
    }
    // The highlight may be a plain curve point without an entry, so its position is taken from the
    // curve.
    if (m_nHighlight >= 0 && m_nHighlight < static_cast<int>(m_pCurve->m_Points.size())) {
        glColor3f(0.0f, 1.0f, 0.1f);
        m_pView->DrawSphere(&m_pCurve->m_Points[static_cast<size_t>(m_nHighlight)].x, radius, true);
    }
}
