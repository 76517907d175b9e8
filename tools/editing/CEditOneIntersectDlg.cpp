/*
 * Turns two clicks into a plane through the drawn line and along the line of sight, then uses it
 * as m_nMode asks. The first click stores one point and the second stores two, so the size of
 * m_Points (0, 1 or 3) tells how far the tool has come. ApplySection then computes the plane and
 * destroys the window. The slice mode merely stores the plane there, and PostNcDestroy opens the
 * analysis.
 */
#include "tools/editing/CEditOneIntersectDlg.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "platform/CQNLStringTable.h"
#include "ct/CQNLCTImageStack.h"
#include "tools/ct/CTGreyvalueProfile.h"
#include "tools/editing/CQNLConstruct.h"
#include "tools/editing/EditToolDrawing.h"
#include "tools/inspection/OpenSliceAnalysis.h"

namespace {

// Unprojecting one cursor position at both depths gives two points on the same line of sight,
// which supply the plane's second direction.
constexpr double kFarDepth = 0.1;
constexpr double kNearDepth = 0.01;

} // namespace

CEditOneIntersectDlg::CEditOneIntersectDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 0;
    m_Points.m_Points.reserve(3);
}

bool CEditOneIntersectDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(136), 1);
    return true;
}

void CEditOneIntersectDlg::OnScreenClick(int x, int y, unsigned flags)
{
    if (!m_pView || m_Points.m_Points.size() >= 3)
        return;
    // The camera's matrices are those of the view's context.
    m_pView->MakeCurrent();
    const COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    auto append = [&](double depth) {
        CQNLPt p;
        camera.UnProject(x, y, depth, p.x, p.y, p.z);
        m_Points.AddPoint(p);
    };
    if (m_Points.m_Points.empty()) {
        m_pView->CacheFrame();
        append(kFarDepth);
        // The band starts at the first point, so a redraw before any mouse move draws a line of no
        // length.
        m_RubberBand[0] = m_Points.m_Points[0].x, m_RubberBand[1] = m_Points.m_Points[0].y;
        m_RubberBand[2] = m_Points.m_Points[0].z;
        return;
    }
    // The order counts: ApplySection takes index 1 as the near point and index 2 as the far one.
    append(kNearDepth);
    append(kFarDepth);
    ApplySection();
}

void CEditOneIntersectDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_Points.m_Points.empty() || !m_pView)
        return;
    m_pView->MakeCurrent();
    m_pView->m_OpenGLFunc.UnProject(x, y, kFarDepth, m_RubberBand[0], m_RubberBand[1], m_RubberBand[2]);
    m_pView->Redraw();
}

void CEditOneIntersectDlg::DrawOverlay()
{
    if (m_Points.m_Points.empty())
        return;
    const float* a = &m_Points.m_Points[0].x;
    // Index 2 is the far point of the second click, at the same depth as the first point and the
    // rubber band.
    const float* b = m_Points.m_Points.size() == 3 ? &m_Points.m_Points[2].x : m_RubberBand;
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    QnlDrawToolPoint(a);
    QnlDrawToolPoint(b);
}

void CEditOneIntersectDlg::ApplySection()
{
    if (m_pView)
        m_pView->DropCachedFrame();
    const CQNLPt& p0 = m_Points.m_Points[0];
    const CQNLPt& p1 = m_Points.m_Points[1];
    const CQNLPt& p2 = m_Points.m_Points[2];
    const float a[3] = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    const float b[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    // The cross product is perpendicular to both directions from p1, so the plane contains all
    // three points. For a = (1, 0, 0) and b = (0, 0, -1) it gives n = (0, 1, 0).
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    m_pMath->Normalize(n[0], n[1], n[2]);
    const float P[3] = {p1.x, p1.y, p1.z};
    switch (m_nMode) {
    case kCrossSection: {
        CObjPlane plane(-1);
        plane.SetCenterPoint(P[0], P[1], P[2]);
        plane.SetNormal(n[0], n[1], n[2]);
        CQNLEditFunc edit;
        edit.PlaneCrossSections(m_Objects, {&plane});
        break;
    }
    case kConstructPlane:
        CQNLConstruct().ConstructPlane(P, n);
        break;
    case kGreyvalueProfile:
        if (auto* stack = m_Objects.empty() ? nullptr : dynamic_cast<CQNLCTImageStack*>(m_Objects[0])) {
            // The profile's direction is the second click's line of sight, from near to far, at
            // unit length.
            float d[3] = {b[0], b[1], b[2]};
            m_pMath->Normalize(d[0], d[1], d[2]);
            const float a0[3] = {p0.x, p0.y, p0.z};
            ShowGreyvalueProfile(*stack, a0, P, d);
        }
        break;
    case kSliceObjects:
        m_Plane.SetCenterPoint(P[0], P[1], P[2]);
        m_Plane.SetNormal(n[0], n[1], n[2]);
        break;
    default:
        break;
    }
    DestroyWindow();
}

void CEditOneIntersectDlg::OnInteractionStateEnd(int redraw)
{
    if (m_pView)
        m_pView->DropCachedFrame();
    DestroyWindow();
}

void CEditOneIntersectDlg::PostNcDestroy()
{
    // The interaction ends before the analysis opens. The base call comes last because it deletes
    // the tool, whose m_Objects and m_Plane are still read here. A cancelled tool passes here too
    // and hands over m_Plane as it stood.
    EndInteraction();
    if (m_nMode == kSliceObjects) {
        float P[3], n[3];
        m_Plane.GetCenterPoint(P[0], P[1], P[2]);
        m_Plane.GetNormal(n[0], n[1], n[2]);
        OpenSliceAnalysis(m_Objects, P, n);
    }
    CInteractionDlg::PostNcDestroy();
}
