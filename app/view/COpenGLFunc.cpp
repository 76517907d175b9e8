// Camera state and the orthographic projection.
#include "app/view/COpenGLFunc.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/model/CStorableVP.h"

namespace {

// Zero counts as positive, so the result is never 0 and a snapped axis keeps unit length.
float Sign(float v)
{
    return v < 0 ? -1.0f : 1.0f;
}

void Copy3(float* to, const float* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

// 20 x sqrt(3), about 34.64, is the diagonal of a cube with side 20. The matrices are filled at
// once so that they are valid before the first camera change.
COpenGLFunc::COpenGLFunc() : m_fSceneSize(static_cast<float>(20.0 * std::sqrt(3.0)))
{
    ComputeMatrices();
}

// ---- Projection ----------------------------------------------------------------------------

void COpenGLFunc::SnapViewDirection()
{
    // A view direction (almost) along y becomes exactly (0, +-1, 0); with a right axis along x
    // the whole frame snaps to the exact Front or Back frame.
    const float vy = m_View[1];
    // For a unit view direction, e is the part of the y axis perpendicular to it, and its length
    // is the sine of the angle between them. View (0, -1, 0) gives length 0 and snaps; view (0, 0,
    // 1) gives length 1 and returns.
    const double ex = -vy * m_View[0], ey = 1.0 - vy * m_View[1], ez = -vy * m_View[2];
    if (std::sqrt(ex * ex + ey * ey + ez * ez) > 1e-5)
        return;
    const float view[3] = {0, Sign(vy), 0};
    Copy3(m_View, view);
    // Right and up are replaced only when the right axis also lies along x; a frame turned about y
    // keeps both and gets just the exact view direction.
    if (1.0f - std::fabs(m_Right[0]) <= 1e-5f) {
        const float right[3] = {Sign(m_Right[0]), 0, 0};
        const float up[3] = {0, 0, Sign(m_Up[2])};
        Copy3(m_Right, right);
        Copy3(m_Up, up);
    }
}

void COpenGLFunc::ComputeMatrices()
{
    // Orthographic volume: half-height L = zoom x scene size x 0.5 (times the aspect scales),
    // depth range +-F with F = 4 x scene size, times the zoom when the scene is shrunk.
    const double L = static_cast<double>(m_fZoom) * m_fSceneSize * 0.5;
    // The depth range is centred on the eye, not on the scene. At zoom 1 the look-at centre lies 2
    // scene sizes ahead of the eye, which maps to 2 / 4 = 0.5 in normalised depth, or 0.75 as
    // window depth.
    double F = 4.0 * m_fSceneSize;
    if (m_fZoom > 1)
        F *= m_fZoom;
    const double right = m_fXScale * L, top = m_fYScale * L;
    std::memset(m_Projection, 0, sizeof(m_Projection));
    m_Projection[0] = 1.0 / right;
    m_Projection[5] = 1.0 / top;
    m_Projection[10] = -1.0 / F;
    m_Projection[15] = 1.0;

    // Look-at model-view with the eye at centre + 2 x scene size x view direction; its rows
    // are the normalised right (s), up (u) and view (-f) directions, as gluLookAt builds them.
    double eye[3], f[3], up[3];
    for (int k = 0; k < 3; ++k) {
        eye[k] = m_Center[k] + 2.0 * m_fSceneSize * m_View[k];
        f[k] = m_Center[k] - eye[k];
        up[k] = m_Up[k];
    }
    // A zero vector is left as it is, which avoids a division by zero.
    auto normalise = [](double* v) {
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > 0)
            for (int k = 0; k < 3; ++k)
                v[k] /= len;
    };
    normalise(f);
    // The side vector comes from the view and up axes alone; m_Right is not read here. Whoever
    // changes the axes must therefore keep m_Right consistent with them, and up must not be
    // parallel to the view direction, or the cross product vanishes.
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    normalise(s);
    // Up is rebuilt from s and f, so the rows are perpendicular even when m_Up is slightly off.
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    std::memset(m_ModelView, 0, sizeof(m_ModelView));
    for (int k = 0; k < 3; ++k) {
        // Column-major storage: element 4 * column + row, so s fills row 0, u row 1 and -f row 2.
        m_ModelView[4 * k + 0] = s[k];
        m_ModelView[4 * k + 1] = u[k];
        m_ModelView[4 * k + 2] = -f[k];
    }
    // The translation moves the eye to the origin. The third term has the opposite sign because
    // its row holds -f.
    m_ModelView[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    m_ModelView[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    m_ModelView[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    m_ModelView[15] = 1.0;
}

void COpenGLFunc::ApplyProjection()
{
    SnapViewDirection();
    ComputeMatrices();
    // The camera's own matrices are already up to date at this point, so a camera without a
    // context stays usable.
    if (!m_bContext)
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_Projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m_ModelView);
    // Head light: directional, from the viewer's side and slightly below.
    float light[4];
    // OpenGL transforms a light position by the model-view current at the call, so this has to
    // follow the load above. Given in world axes taken from the camera, the light then keeps its
    // place relative to the viewer. The ratio 50000 : 1000000 puts it about 3 degrees below the
    // view direction.
    for (int k = 0; k < 3; ++k)
        light[k] = -50000.0f * m_Up[k] + 1000000.0f * m_View[k];
    light[3] = 0;
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

// Neither the matrix mode nor the model-view is touched, so the caller selects the projection
// matrix first.
void COpenGLFunc::MultOrtho()
{
    SnapViewDirection();
    ComputeMatrices();
    if (m_bContext)
        glMultMatrixd(m_Projection);
}

// ---- Camera state ----------------------------------------------------------------------------

void COpenGLFunc::GetRightAxis(float* v) const
{
    Copy3(v, m_Right);
}

void COpenGLFunc::GetUpAxis(float* v) const
{
    Copy3(v, m_Up);
}

void COpenGLFunc::GetViewDirection(float* v) const
{
    Copy3(v, m_View);
}

void COpenGLFunc::GetRotationPoint(float& x, float& y, float& z) const
{
    x = m_RotPoint[0];
    y = m_RotPoint[1];
    z = m_RotPoint[2];
}

void COpenGLFunc::GetCenter(float* c) const
{
    Copy3(c, m_Center);
}

void COpenGLFunc::SetAxes(const float* right, const float* up, const float* view)
{
    Copy3(m_Right, right);
    Copy3(m_Up, up);
    Copy3(m_View, view);
    ApplyProjection();
}

// With apply false the matrices keep the old zoom until the next ApplyProjection or MultOrtho.
void COpenGLFunc::SetZoom(float zoom, bool apply)
{
    m_fZoom = zoom;
    if (apply)
        ApplyProjection();
}

void COpenGLFunc::SetCenterAndRotationPoint(const float* center, const float* rotationPoint, float size)
{
    Copy3(m_Center, center);
    Copy3(m_RotPoint, rotationPoint);
    // The zoom is the fraction of the scene size to show: a size of half the scene size gives 0.5,
    // a twofold magnification.
    m_fZoom = size / m_fSceneSize;
    // Written as a negated comparison so that a NaN, as from 0 / 0, also ends up at the minimum.
    if (!(m_fZoom >= kMinZoom))
        m_fZoom = kMinZoom;
    ApplyProjection();
}

void COpenGLFunc::GetProjection(float& sceneSize, float& width, float& height, float& xScale, float& yScale,
                                float& zoom) const
{
    sceneSize = m_fSceneSize;
    width = static_cast<float>(m_nViewportWidth);
    height = static_cast<float>(m_nViewportHeight);
    xScale = m_fXScale;
    yScale = m_fYScale;
    zoom = m_fZoom;
}

void COpenGLFunc::SetViewportSize(int width, int height)
{
    // Returns before anything is stored, so the previous size and scales remain and the division
    // by height below cannot meet a zero.
    if (height <= 0)
        return;
    if (m_bContext)
        glViewport(0, 0, width, height);
    m_nViewportWidth = width;
    m_nViewportHeight = height;
    // The shorter side always has scale 1 and shows zoom x scene size. A viewport of 800 x 400
    // gets x scale 2 and y scale 1, one of 400 x 800 the reverse, and a square one 1 and 1.
    if (height < width) {
        m_fYScale = 1.0f;
        m_fXScale = static_cast<float>(width) / static_cast<float>(height);
    } else {
        m_fXScale = 1.0f;
        m_fYScale = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    }
    ApplyProjection();
}

void COpenGLFunc::GetViewport(CStorableVP& vp) const
{
    Copy3(vp.m_Right, m_Right);
    Copy3(vp.m_Up, m_Up);
    Copy3(vp.m_View, m_View);
    vp.m_fZoom = m_fZoom;
    vp.m_fSceneSize = m_fSceneSize;
    Copy3(vp.m_Center, m_Center);
    Copy3(vp.m_RotPoint, m_RotPoint);
}

void COpenGLFunc::SetViewport(const CStorableVP& vp)
{
    Copy3(m_Right, vp.m_Right);
    Copy3(m_Up, vp.m_Up);
    Copy3(m_View, vp.m_View);
    // Zoom and scene size belong together: the visible extent is their product, so restoring just
    // one would change the picture.
    m_fZoom = vp.m_fZoom;
    m_fSceneSize = vp.m_fSceneSize;
    Copy3(m_Center, vp.m_Center);
    Copy3(m_RotPoint, vp.m_RotPoint);
    ApplyProjection();
}
