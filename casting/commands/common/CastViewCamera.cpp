/*
 * Collects the view's axes, client size and projected origin in one camera value, which a drag can
 * then be computed from.
 */
#include "casting/commands/common/CastViewCamera.h"

#include "app/view/CQNLView.h"

CCastTelCrownView CastViewCamera(CQNLView* view, const float* origin, float dx, float dy)
{
    CCastTelCrownView camera;
    if (!view)
        return camera;
    view->MakeCurrent();
    const COpenGLFunc& gl = view->m_OpenGLFunc;
    gl.GetRightAxis(camera.right);
    gl.GetUpAxis(camera.up);
    gl.GetViewDirection(camera.view);
    camera.width = view->GetClientWidth();
    camera.height = view->GetClientHeight();
    int sx = 0, sy = 0;
    gl.Project(origin[0], origin[1], origin[2], sx, sy);
    camera.originX = static_cast<float>(sx);
    camera.originY = static_cast<float>(sy);
    float* a = camera.unprojected0;
    float* b = camera.unprojected1;
    gl.UnProject(0, 0, 0.1, a[0], a[1], a[2]);
    // The drag turned by a quarter: (10, 0) gives the pixel (0, -10), so the two unprojected
    // points differ across the drag. The casts drop fractions of a pixel.
    gl.UnProject(static_cast<int>(dy), static_cast<int>(-dx), 0.1, b[0], b[1], b[2]);
    return camera;
}
