/*
 * Collects a polygon of world-space corners from clicks and cuts the tool's objects with it when
 * the interaction state ends. m_Cursor holds the last unprojected mouse position: DrawOverlay
 * shows it as a provisional corner and OnInteractionStateEnd adds it as the final one.
 */
#include "tools/editing/CCutFenceDlg.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "platform/CQNLStringTable.h"
#include "tools/editing/EditToolDrawing.h"

namespace {

// Window depth of the fence corners (the near side of the scene).
constexpr double kDepth = 0.1;

CQNLPt Corner(const float* p)
{
    CQNLPt c;
    c.x = p[0], c.y = p[1], c.z = p[2];
    return c;
}

} // namespace

CCutFenceDlg::CCutFenceDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 0;
    m_Fence.m_Points.reserve(100);
}

bool CCutFenceDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(134), 1);
    return true;
}

void CCutFenceDlg::OnScreenClick(int x, int y, unsigned flags)
{
    if (!m_pView)
        return;
    // Done once, before the first corner is stored; OnInteractionStateEnd drops the cached frame
    // again.
    if (m_Fence.m_Points.empty())
        m_pView->CacheFrame();
    // The camera's matrices are those of the view's context.
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, kDepth, m_Cursor[0], m_Cursor[1], m_Cursor[2]);
    m_Fence.AddPoint(Corner(m_Cursor));
}

void CCutFenceDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_Fence.m_Points.empty() || !m_pView)
        return;
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, kDepth, m_Cursor[0], m_Cursor[1], m_Cursor[2]);
    m_pView->Redraw();
}

void CCutFenceDlg::DrawOverlay()
{
    if (m_Fence.m_Points.empty())
        return;
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (const CQNLPt& p : m_Fence.m_Points)
        glVertex3f(p.x, p.y, p.z);
    // With corners A and B the strip runs A, B, cursor, A, so the fence looks closed while it is
    // still growing.
    glVertex3fv(m_Cursor);
    glVertex3f(m_Fence.m_Points[0].x, m_Fence.m_Points[0].y, m_Fence.m_Points[0].z);
    glEnd();
    for (const CQNLPt& p : m_Fence.m_Points)
        QnlDrawToolPoint(&p.x);
    QnlDrawToolPoint(m_Cursor);
}

void CCutFenceDlg::OnInteractionStateEnd(int redraw)
{
    if (m_pView)
        m_pView->DropCachedFrame();
    m_Fence.AddPoint(Corner(m_Cursor));
    // The cursor corner is already counted, so two clicks are enough; after one click the size is
    // 2 and nothing is cut.
    if (m_Fence.m_Points.size() >= 3) {
        m_Fence.AddPoint(m_Fence.m_Points[0]);
        CQNLEditFunc edit;
        edit.CutByFence(m_Objects, &m_Fence);
    }
    DestroyWindow();
}
