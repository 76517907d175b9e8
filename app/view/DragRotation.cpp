/*
 * Turns a mouse step in pixels into a rotation axis and an angle in radians. QnlDragRotation picks
 * the axis from the camera by mouse mode and hands the free mode to QnlFreeDragRotation, which
 * builds its axis from two unprojected points.
 */
#include "app/view/DragRotation.h"

#include <algorithm>
#include <cmath>

#include "app/view/CQNLView.h"
#include "core/math/CQNLMathCore.h"

namespace {
constexpr float kPi = 3.1415927f;

float Extent(int pixels)
{
    // At least 1, so a view of zero width or height does not cause a division by zero.
    return static_cast<float>(std::max(1, pixels));
}
} // namespace

CQNLDragRotation QnlFreeDragRotation(CQNLView& view, int dx, int dy, float factor)
{
    CQNLDragRotation r;
    const int w = view.GetClientWidth(), h = view.GetClientHeight();
    r.angle = std::sqrt(static_cast<float>(dx * dx + dy * dy)) * kPi / Extent(std::min(w, h)) * factor;
    float a[3], b[3];
    // (dy, -dx) is the drag turned by a right angle; subtracting the unprojected origin leaves its
    // direction in the scene.
    view.m_OpenGLFunc.UnProject(dy, -dx, 0.1, a[0], a[1], a[2]);
    view.m_OpenGLFunc.UnProject(0, 0, 0.1, b[0], b[1], b[2]);
    for (int i = 0; i < 3; ++i)
        r.axis[i] = a[i] - b[i];
    CQNLMathCore().Normalize(r.axis[0], r.axis[1], r.axis[2]);
    return r;
}

bool QnlDragRotation(CQNLView& view, bool control, int dx, int dy, float factor, CQNLDragRotation& r)
{
    const int mode = control ? CQNLView::kModeRotateZ : view.GetMouseMode();
    switch (mode) {
    case CQNLView::kModeRotateFree:
        r = QnlFreeDragRotation(view, dx, dy, factor);
        return true;
    case CQNLView::kModeRotateX:
        view.m_OpenGLFunc.GetRightAxis(r.axis);
        r.angle = dy * kPi / Extent(view.GetClientHeight()) * factor;
        return true;
    case CQNLView::kModeRotateY:
        view.m_OpenGLFunc.GetUpAxis(r.axis);
        r.angle = dx * kPi / Extent(view.GetClientWidth()) * factor;
        return true;
    case CQNLView::kModeRotateZ: {
        view.m_OpenGLFunc.GetViewDirection(r.axis);
        const float a = dy * kPi / Extent(view.GetClientHeight());
        const float b = -dx * kPi / Extent(view.GetClientWidth());
        // In an 800 x 600 view a step of dx = dy = 30 gives 0.05 pi against -0.0375 pi, so dy
        // decides.
        r.angle = (std::fabs(a) > std::fabs(b) ? a : b) * factor;
        return true;
    }
    default:
        return false;
    }
}
