/*
 * Turns a mouse drag into a new camera centre and size. A press fixes the corner A, every move
 * recomputes the other three corners from window coordinates, and the release zooms if there was a
 * move, then closes the tool. The corners are kept as scene points, which DrawOverlay draws and
 * ZoomToRectangle measures. The view's frame is cached from the opening of the dialog until the
 * release.
 */
#include "tools/framework/CRectZoomDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/framework/ToolExtents.h"

CRectZoomDlg::CRectZoomDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 2;
}

bool CRectZoomDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(141), 1);
    if (m_pView)
        m_pView->CacheFrame();
    m_bActive = 1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// The fixed depth 0.1 puts all four corners on one plane parallel to the screen, so their
// distances can be compared. Without a view p keeps its old values.
void CRectZoomDlg::UnProjectAt(int x, int y, float* p)
{
    if (!m_pView)
        return;
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, p[0], p[1], p[2]);
}

void CRectZoomDlg::OnRectStart(int x, int y)
{
    m_nStartX = x;
    m_nStartY = y;
    m_bDragging = 1;
    UnProjectAt(x, y, m_A);
    // Until the mouse moves the rectangle is the press point alone.
    std::copy(m_A, m_A + 3, m_B);
    std::copy(m_A, m_A + 3, m_C);
    std::copy(m_A, m_A + 3, m_D);
    m_BannerText = StrFormat("X: %d, Y: %d\n", x, y);
}

void CRectZoomDlg::OnDrag(int x, int y, unsigned)
{
    if (!m_bDragging)
        return;
    // B and D each mix one coordinate of the press with one of the cursor. A press at (100, 50)
    // and a cursor at (300, 200) give B at (300, 50), D at (100, 200) and the banner "200 x 150".
    UnProjectAt(x, y, m_C);
    UnProjectAt(x, m_nStartY, m_B);
    UnProjectAt(m_nStartX, y, m_D);
    m_bDragged = 1;
    m_BannerText = StrFormat("%d x %d", x - m_nStartX, y - m_nStartY);
    if (m_pView)
        m_pView->Redraw();
}

void CRectZoomDlg::OnDragEnd(int, int)
{
    if (m_pView)
        m_pView->DropCachedFrame();
    m_bActive = 0;
    // A click without a drag leaves the camera as it was.
    if (m_bDragging && m_bDragged)
        ZoomToRectangle();
    OnCancel();
}

void CRectZoomDlg::DrawOverlay()
{
    if (!m_bActive)
        return;
    if (m_bDragging) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x0F0F);
        glLineWidth(2.0f);
        glColor3f(0.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        // The points are taken in pairs: AB, BC, AD and DC, so opposite edges run the same way.
        for (const float* p : {m_A, m_B, m_B, m_C, m_A, m_D, m_D, m_C})
            glVertex3fv(p);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        glLineWidth(1.0f);
    }
    DrawHintBanner(m_BannerText);
}

bool CRectZoomDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    float box[6] = {-50.0f, 50.0f, -50.0f, 50.0f, -50.0f, 50.0f};
    bool empty = true;
    if (m_pDoc)
        for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->IsVisible() && o->m_nEditLock != 1)
                QnlUniteBox(box, empty, o);
    xmin = box[0], xmax = box[1], ymin = box[2], ymax = box[3], zmin = box[4], zmax = box[5];
    return true;
}

void CRectZoomDlg::ZoomToRectangle()
{
    if (!m_pView)
        return;
    float box[6];
    GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]);
    COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    float v[3];
    camera.GetViewDirection(v);
    for (float& c : v)
        c = -c;
    const float M[3] = {(m_A[0] + m_C[0]) / 2, (m_A[1] + m_C[1]) / 2, (m_A[2] + m_C[2]) / 2};
    float T[3];
    // M lies on the corners' plane, not on the scene, so the target T is sought on the scene box
    // along the line through M. If that misses the box, the foot of the box centre on the same
    // line serves, which keeps T under the rectangle's middle.
    if (!m_pMath->IntersectRayBox(M, v, box[0], box[1], box[2], box[3], box[4], box[5], T, nullptr)) {
        const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
        float t = 0;
        m_pMath->ProjectPointOnLine(centre, M, v, &t, T);
    }
    auto dist2 = [](const float* p, const float* q) {
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
    };
    // Sides of 4 and 3 give a size of 4 x 1.05 = 4.2. The root is taken once, after the squared
    // lengths are compared.
    const float size = std::sqrt(std::max(dist2(m_A, m_B), dist2(m_B, m_C))) * 1.05f;
    m_pView->MakeCurrent();
    camera.SetCenterAndRotationPoint(T, T, size);
}
