// Camera motions, the fit to the scene and the fixed orientations.
#include "app/view/COpenGLFunc.h"

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLInteractionElement.h"
#include "core/model/CQNLObject.h"
#include "core/math/CQNLQTrafo.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dot(const float* a, const float* b)
{
    return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

} // namespace

// ---- Rotations --------------------------------------------------------------------------------

void COpenGLFunc::RotateFree(int dx, int dy)
{
    // The smaller side sets the scale for both directions, so a pixel turns the camera by the same
    // angle whichever way the mouse moves. In an 800 x 600 viewport a drag of 600 pixels is half a
    // turn and 300 pixels a quarter.
    const int s = std::min(m_nViewportWidth, m_nViewportHeight);
    if (s <= 0)
        return;
    const double a = dx * kPi / s, b = dy * kPi / s;
    // The centre relative to the rotation point, in the old frame.
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = m_Center[k] - m_RotPoint[k];
    // Coordinates of the centre's offset in the old axes. They have to be taken before the axes
    // are overwritten; put back on the new axes below, they keep the rotation point at the same
    // place relative to the camera.
    const double cr = Dot(c, m_Right), cu = Dot(c, m_Up), cv = Dot(c, m_View);

    // About the up axis by a, then about the new right axis by b.
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    double right[3], view1[3], up[3], view2[3];
    for (int k = 0; k < 3; ++k) {
        // With a = 90 degrees the new right axis is the old view axis and view1 is the old right
        // axis reversed. The up axis is not touched by this turn.
        right[k] = ca * m_Right[k] + sa * m_View[k];
        view1[k] = ca * m_View[k] - sa * m_Right[k];
    }
    // The second turn starts from view1, not from m_View, because it follows the first. It leaves
    // the right axis as it is, so the three axes stay perpendicular.
    for (int k = 0; k < 3; ++k) {
        up[k] = cb * m_Up[k] - sb * view1[k];
        view2[k] = cb * view1[k] + sb * m_Up[k];
    }
    // The members are written after both turns are complete, since the formulas above read their
    // old values. The centre uses the double results, not the rounded floats.
    for (int k = 0; k < 3; ++k) {
        m_Right[k] = static_cast<float>(right[k]);
        m_Up[k] = static_cast<float>(up[k]);
        m_View[k] = static_cast<float>(view2[k]);
        m_Center[k] = static_cast<float>(m_RotPoint[k] + cr * right[k] + cu * up[k] + cv * view2[k]);
    }
    ApplyProjection();
}

// Turns a and b in place; callers pass two of the camera's axis members, and the third as the
// axis, which keeps its value. The angle is in radians, and the projection is applied here so that
// callers need no further step.
void COpenGLFunc::RotateAbout(const float* axis, double angle, float* a, float* b)
{
    // The rotation runs through the rotation point; only the two axes turn, the centre stays.
    CQNLQTrafo trafo;
    trafo.SetRotationAboutAxis(m_RotPoint[0], m_RotPoint[1], m_RotPoint[2], axis[0], axis[1], axis[2], angle);
    trafo.TransformNormal(a[0], a[1], a[2]);
    trafo.TransformNormal(b[0], b[1], b[2]);
    ApplyProjection();
}

void COpenGLFunc::RotateAboutScreenX(int dx, int dy)
{
    // A drag over the full viewport height is half a turn. Pixels count downwards, so the minus
    // makes an upward drag positive: dy = -300 at a height of 600 gives +90 degrees. The test also
    // keeps the division from meeting a zero height.
    if (m_nViewportHeight > 0)
        RotateAbout(m_Right, -dy * kPi / m_nViewportHeight, m_Up, m_View);
}

void COpenGLFunc::RotateAboutScreenY(int dx)
{
    if (m_nViewportWidth > 0)
        RotateAbout(m_Up, -dx * kPi / m_nViewportWidth, m_Right, m_View);
}

void COpenGLFunc::RotateAboutViewAxis(int dx, int dy)
{
    if (m_nViewportWidth <= 0 || m_nViewportHeight <= 0)
        return;
    // Each direction gives its own angle and the larger magnitude wins; they are not added. At 800
    // x 600, dx = 80 and dy = 30 give e = 18 and d = -9 degrees, so e is used. Equal magnitudes
    // also take e.
    const double d = -dy * kPi / m_nViewportHeight, e = dx * kPi / m_nViewportWidth;
    RotateAbout(m_View, std::fabs(d) > std::fabs(e) ? d : e, m_Right, m_Up);
}

// ---- Move and zoom ------------------------------------------------------------------------------

void COpenGLFunc::Move(int dx, int dy)
{
    if (m_nViewportWidth <= 0 || m_nViewportHeight <= 0)
        return;
    // Turns pixels into a world distance at the current zoom. With scene size 100, zoom and x
    // scale 1 and a width of 800, dx = 80 gives u = 10. The centre moves by that against the right
    // axis, so the picture follows the mouse; w has the opposite sign because pixel y runs
    // downwards.
    const double u = static_cast<double>(dx) * m_fSceneSize * m_fZoom * m_fXScale / m_nViewportWidth;
    const double w = static_cast<double>(dy) * m_fSceneSize * m_fZoom * m_fYScale / m_nViewportHeight;
    for (int k = 0; k < 3; ++k)
        m_Center[k] = static_cast<float>(m_Center[k] - u * m_Right[k] + w * m_Up[k]);
    ApplyProjection();
}

void COpenGLFunc::Zoom(int dx, int dy)
{
    // The factor grows with the drag's length, and the sign of dy - dx picks the direction. For dx
    // = 300, dy = -400 the length is 500 and c = 2, which halves m_fZoom and enlarges the picture;
    // the reverse drag gives c = 0.5 and doubles it.
    double c = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) / 500.0 + 1.0;
    if (dy - dx > 0)
        c = 1.0 / c;
    // The limits are tested before the step, so one step may end slightly beyond them.
    if ((c >= 1.0 && m_fZoom > kMinZoom) || (c < 1.0 && m_fZoom < kMaxZoom)) {
        m_fZoom = static_cast<float>(m_fZoom / c);
        ApplyProjection();
    }
}

// ---- Fit -------------------------------------------------------------------------------------------

void COpenGLFunc::FitToObjects(CQNLDoc* doc, CQNLInteractionElement* element)
{
    // The fit is expressed by the scene size alone, so an earlier zoom must not remain in it.
    m_fZoom = 1.0f;
    float box[6];
    bool any = false;
    // Boxes are ordered min, max per axis. The first one is copied because box holds no values
    // until then; later ones widen it.
    auto unite = [&](const float* b) {
        if (!any) {
            std::copy(b, b + 6, box);
            any = true;
            return;
        }
        for (int k = 0; k < 3; ++k) {
            box[2 * k] = std::min(box[2 * k], b[2 * k]);
            box[2 * k + 1] = std::max(box[2 * k + 1], b[2 * k + 1]);
        }
    };
    float b[6];
    if (element && element->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]))
        unite(b);
    if (doc) {
        for (CQNLObject* o = doc->m_Objects.GetFirst(); o; o = o->GetNext()) {
            // Invisible objects and those with a nonzero edit lock do not influence the fit.
            if (!o->IsVisible() || o->m_nEditLock != 0)
                continue;
            o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            unite(b);
        }
    }
    // With nothing to show, a cube of 20 units around the origin stands in, giving a scene size of
    // about 34.6.
    if (!any) {
        const float empty[6] = {-10, 10, -10, 10, -10, 10};
        unite(empty);
    }
    // A box without extent (a tool's single point) gets the width an object's box would get,
    // so that the camera never has a scene size of 0.
    for (int k = 0; k < 3; ++k) {
        if (box[2 * k + 1] - box[2 * k] < 0.0001f) {
            box[2 * k] -= 0.01f;
            box[2 * k + 1] += 0.01f;
        }
    }
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
        // The rotation point goes to the middle of the box too, so later rotations turn the scene
        // about its centre.
        m_Center[k] = m_RotPoint[k] = 0.5f * (box[2 * k] + box[2 * k + 1]);
        const double e = static_cast<double>(box[2 * k + 1]) - box[2 * k];
        d2 += e * e;
    }
    // The diagonal is at least as long as the box's extent in any direction, so the size does not
    // depend on the camera's orientation.
    m_fSceneSize = static_cast<float>(std::sqrt(d2));
    ApplyProjection();
}

// The axes are set first and the projection is applied once, at the end of the fit, when
// orientation, centre and size belong together.
void COpenGLFunc::ResetView(CQNLDoc* doc, CQNLInteractionElement* element)
{
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, view[3] = {0, 0, 1};
    std::copy(right, right + 3, m_Right);
    std::copy(up, up + 3, m_Up);
    std::copy(view, view + 3, m_View);
    FitToObjects(doc, element);
}

// ---- Fixed orientations ---------------------------------------------------------------------

void COpenGLFunc::SetTopView()
{
    // In this and the other fixed orientations the axes are unit vectors with view = right x up.
    // An edit has to keep that: reversing a single axis would mirror the picture.
    const float r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    SetAxes(r, u, v);
}

void COpenGLFunc::SetBottomView()
{
    const float r[3] = {1, 0, 0}, u[3] = {0, -1, 0}, v[3] = {0, 0, -1};
    SetAxes(r, u, v);
}

void COpenGLFunc::SetLeftView()
{
    const float r[3] = {0, 1, 0}, u[3] = {0, 0, 1}, v[3] = {1, 0, 0};
    SetAxes(r, u, v);
}

void COpenGLFunc::SetRightView()
{
    const float r[3] = {0, -1, 0}, u[3] = {0, 0, 1}, v[3] = {-1, 0, 0};
    SetAxes(r, u, v);
}

void COpenGLFunc::SetFrontView()
{
    const float r[3] = {-1, 0, 0}, u[3] = {0, 0, 1}, v[3] = {0, 1, 0};
    SetAxes(r, u, v);
}

void COpenGLFunc::SetBackView()
{
    const float r[3] = {1, 0, 0}, u[3] = {0, 0, 1}, v[3] = {0, -1, 0};
    SetAxes(r, u, v);
}

void COpenGLFunc::SetIsometricView()
{
    // h is the sine and cosine of 45 degrees. It makes all three axes unit length (0.25 + 0.25 +
    // 0.5 = 1 for v) and raises the view axis 45 degrees out of the xy plane.
    const float h = static_cast<float>(std::sqrt(2.0) / 2.0);
    const float r[3] = {-h, h, 0}, u[3] = {-0.5f, -0.5f, h}, v[3] = {0.5f, 0.5f, h};
    SetAxes(r, u, v);
}

// A camera that depends on no document: top orientation about the origin, with the diagonal of a
// 100 x 100 square, about 141.4, as scene size. It replaces centre, rotation point and zoom, so
// the former camera is lost unless the caller saved it.
void COpenGLFunc::SetPictureCamera()
{
    const float r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    std::copy(r, r + 3, m_Right);
    std::copy(u, u + 3, m_Up);
    std::copy(v, v + 3, m_View);
    m_fZoom = 1.0f;
    for (int k = 0; k < 3; ++k)
        m_Center[k] = m_RotPoint[k] = 0;
    m_fSceneSize = static_cast<float>(100.0 * std::sqrt(2.0));
    ApplyProjection();
}
