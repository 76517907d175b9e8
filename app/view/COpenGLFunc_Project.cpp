// Conversions between window pixels and world points.
#include "app/view/COpenGLFunc.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

// With a context the values come from OpenGL's current state, so the right context must be current
// and its matrices must be the camera's at the time of the call. Otherwise the stored matrices
// serve, with a viewport starting at 0, 0.
void COpenGLFunc::CurrentMatrices(double* modelView, double* projection, int* viewport) const
{
    if (m_bContext) {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        return;
    }
    std::memcpy(modelView, m_ModelView, sizeof(m_ModelView));
    std::memcpy(projection, m_Projection, sizeof(m_Projection));
    viewport[0] = viewport[1] = 0;
    viewport[2] = m_nViewportWidth;
    viewport[3] = m_nViewportHeight;
}

void COpenGLFunc::Project(float x, float y, float z, int& wx, int& wy) const
{
    double mv[16], pr[16], ox = 0, oy = 0, oz = 0;
    int vp[4];
    CurrentMatrices(mv, pr, vp);
    gluProject(x, y, z, mv, pr, vp, &ox, &oy, &oz);
    wx = static_cast<int>(ox);
    // OpenGL counts y from the bottom, the window from the top: at height 600, oy = 450 becomes
    // 150. The cast cuts off fractions.
    wy = static_cast<int>(m_nViewportHeight - oy);
}

// Depth is window depth, 0 at the near plane and 1 at the far plane; calling with both gives two
// points of the ray through the pixel.
void COpenGLFunc::UnProject(int wx, int wy, double depth, float& x, float& y, float& z) const
{
    double mv[16], pr[16], ox = 0, oy = 0, oz = 0;
    int vp[4];
    CurrentMatrices(mv, pr, vp);
    gluUnProject(wx, static_cast<double>(m_nViewportHeight) - wy, depth, mv, pr, vp, &ox, &oy, &oz);
    x = static_cast<float>(ox);
    y = static_cast<float>(oy);
    z = static_cast<float>(oz);
}

void COpenGLFunc::UnProjectAtDepthOf(float x, float y, float z, int wx, int wy, float& ox, float& oy,
                                     float& oz) const
{
    double mv[16], pr[16], px = 0, py = 0, pz = 0, rx = 0, ry = 0, rz = 0;
    int vp[4];
    CurrentMatrices(mv, pr, vp);
    // The reference point supplies the window depth, so the pixel is mapped onto the plane through
    // that point parallel to the screen.
    gluProject(x, y, z, mv, pr, vp, &px, &py, &pz);
    gluUnProject(wx, static_cast<double>(m_nViewportHeight) - wy, pz, mv, pr, vp, &rx, &ry, &rz);
    ox = static_cast<float>(rx);
    oy = static_cast<float>(ry);
    oz = static_cast<float>(rz);
}
