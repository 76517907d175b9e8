/*
 * Drives a cylinder cut from mouse input in the 3D view. Centre, axis and radius are world-space
 * members that the mouse handlers change and DrawOverlay reads on the next redraw. A negative
 * radius means that no circle is placed yet, and the handlers test it before using the circle. The
 * cut waits until the interaction state ends, after which the window is destroyed.
 */
#include "tools/editing/CCircleSelectDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/primitives/CObjCircle.h"
#include "platform/CQNLStringTable.h"
#include "tools/editing/EditToolDrawing.h"

namespace {

constexpr double kDepth = 0.1;

} // namespace

CCircleSelectDlg::CCircleSelectDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 0;
}

bool CCircleSelectDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(131), 1);
    return true;
}

// Unprojects two points of one window row and returns their 3D distance, which turns a pixel
// length into a world length at the current zoom. m_pView must not be null here.
float CCircleSelectDlg::WorldWidth(int pixels) const
{
    float a[3], b[3];
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(0, 0, kDepth, a[0], a[1], a[2]);
    m_pView->m_OpenGLFunc.UnProject(pixels, 0, kDepth, b[0], b[1], b[2]);
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}

void CCircleSelectDlg::OnScreenClick(int x, int y, unsigned flags)
{
    if (!m_pView)
        return;
    if (m_fRadius < 0.0f) {
        m_pView->CacheFrame();
        // The camera's matrices are those of the view's context.
        m_pView->MakeCurrent();
        m_pView->m_OpenGLFunc.UnProject(x, y, kDepth, m_Center[0], m_Center[1], m_Center[2]);
        m_pView->m_OpenGLFunc.GetViewDirection(m_Axis);
        // A client area of 800 by 605 gives 605 / 10.0 = 60.5, cut to 60 pixels.
        const int k = static_cast<int>(std::min(m_pView->GetClientWidth(), m_pView->GetClientHeight()) / 10.0);
        m_fRadius = WorldWidth(k);
        m_pView->Redraw();
    }
    // Further input arrives as drags.
    m_pView->SetInteractionState(CQNLView::kStateRectangle);
    MoveCenter(x, y);
}

void CCircleSelectDlg::MoveCenter(int x, int y)
{
    if (!m_pView || m_fRadius < 0.0f)
        return;
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, kDepth, m_Center[0], m_Center[1], m_Center[2]);
    m_pView->Redraw();
}

void CCircleSelectDlg::OnRectStart(int x, int y)
{
    MoveCenter(x, y);
}

void CCircleSelectDlg::OnDrag(int x, int y, unsigned flags)
{
    MoveCenter(x, y);
}

void CCircleSelectDlg::OnDragEnd(int x, int y)
{
    MoveCenter(x, y);
}

int CCircleSelectDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if (m_fRadius < 0.0f || !m_pView)
        return 0;
    const float pixel = WorldWidth(1);
    const float most = WorldWidth(std::max(m_pView->GetClientWidth(), m_pView->GetClientHeight()));
    // The cast to 16 bits restores the sign: 0xFF88 counts as -120. A delta of 120 changes the
    // radius by the world width of 12 pixels.
    const float step = pixel * static_cast<float>(static_cast<int16_t>(delta)) / 10.0f;
    // The lower bound 0 keeps the wheel from producing a negative radius, which would mean "no
    // circle" again.
    m_fRadius = std::clamp(m_fRadius + step, 0.0f, most * 0.5f);
    m_pView->Redraw();
    return 1;
}

void CCircleSelectDlg::OnRButtonDown(int x, int y, unsigned flags)
{
    // In the screen-drawing state the view has ended the state already (before any click).
    if (m_pView && m_pView->GetInteractionState() != CQNLView::kStateNone)
        m_pView->EndInteractionState(true);
}

void CCircleSelectDlg::OnInteractionStateEnd(int redraw)
{
    if (m_pView)
        m_pView->DropCachedFrame();
    // Both -1 (never placed) and 0 (wheeled down to nothing) skip the cut, yet the window closes
    // either way.
    if (m_fRadius > 0.0f) {
        CQNLEditFunc edit;
        edit.CutByCylinder(m_Objects, m_Center, m_Axis, m_fRadius);
    }
    DestroyWindow();
}

void CCircleSelectDlg::DrawOverlay()
{
    if (m_fRadius < 0.0f)
        return;
    CObjCircle circle;
    circle.SetCenterPoint(m_Center[0], m_Center[1], m_Center[2]);
    circle.SetNormal(m_Axis[0], m_Axis[1], m_Axis[2]);
    circle.SetRadius(m_fRadius);
    circle.SetPointSize(3);
    circle.SetColor(0xFFFF00);
    glColor3f(0.0f, 1.0f, 1.0f);
    circle.Draw(CQNLObject::kDrawFull, 0);
    QnlDrawToolPoint(m_Center, 5);
}
