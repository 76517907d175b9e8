/*
 * Computes the curvature at one picked point and displays it. OnPick reads the radius factor, lets
 * m_Curvature fill the result members and asks for a repaint, in which DrawOverlay turns those
 * members into a status line and geometry. Before the first pick and after a failed calculation
 * only the status line is shown.
 */
#include "tools/measuring/CPrincCurvDlg.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/CQNLPoint.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

CPrincCurvDlg::CPrincCurvDlg() : CInteractionDlg(IDD), m_pNeighbourhood(std::make_unique<CObjPointCloud>(0, true))
{
    m_nInteractionKind = 1;
}

// Defined here, where CObjPointCloud is a complete type; the header only declares it, which is not
// enough for unique_ptr to delete it.
CPrincCurvDlg::~CPrincCurvDlg() = default;

bool CPrincCurvDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetDlgItemText(IDC_SEARCH_RADIUS, "3.5");
    return true;
}

void CPrincCurvDlg::OnPick(CQNLObject* object, int index, int, float*, unsigned)
{
    float factor = 3.5f;
    GetDlgItemFloat(IDC_SEARCH_RADIUS, factor);
    int result = -1;
    if (auto* triang = dynamic_cast<CObjTriangCloud*>(object); triang && index >= 0 && index < triang->GetNumVertices()) {
        m_nPicked = index;
        const CSTLDuplexPoint* p = triang->GetPoint(index);
        m_Picked[0] = p->x, m_Picked[1] = p->y, m_Picked[2] = p->z;
        // The radius follows the density of the cloud: a factor of 3.5 and an average distance of
        // 0.2 give 0.7.
        result = m_Curvature.CalcMeshCurvatures(triang, index, factor * triang->CalcAvgPointDistance(),
                                                m_pNeighbourhood.get(), m_fMax, m_fMin, m_fMean, m_Dir1, m_Dir2, m_Normal);
    } else if (auto* cloud = dynamic_cast<CObjPointCloud*>(object); cloud && index >= 0 && index < cloud->GetNumPoints()) {
        m_nPicked = index;
        const CQNLPoint* p = cloud->GetPoint(index);
        m_Picked[0] = p->x, m_Picked[1] = p->y, m_Picked[2] = p->z;
        result = m_Curvature.CalcCloudCurvatures(cloud, index, factor * cloud->GetAvgPointDistance(),
                                                 m_pNeighbourhood.get(), m_fMax, m_fMin, m_fMean, m_Dir1, m_Dir2, m_Normal);
    } else {
        // Any other type, or an index out of range, leaves the former pick and its results on
        // display.
        return;
    }
    m_bSuccess = result == 0;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

std::string CPrincCurvDlg::StatusText() const
{
    // Tested first, because m_bSuccess is also false before any pick and would report a failure
    // for index -1.
    if (m_nPicked < 0)
        return "LMB to move/rotate/zoom and RMB to pick";
    if (!m_bSuccess)
        return StrFormat("Idx: %d, curvature calculation failed", m_nPicked);
    return StrFormat("Idx: %d, kmin = %f, kmax = %f, kavg = %f", m_nPicked, static_cast<double>(m_fMin),
                     static_cast<double>(m_fMax), static_cast<double>(m_fMean));
}

void CPrincCurvDlg::DrawOverlay()
{
    // Set before the early return, so that the hint and the failure text also reach the status
    // bar.
    if (m_pApp)
        m_pApp->SetStatusText(StatusText(), 0);
    if (m_nPicked < 0 || !m_bSuccess)
        return;
    QnlDrawToolPoint(m_Picked, 5, 0.0f, 1.0f, 0.0f);
    const float defaultSize = m_pApp ? static_cast<float>(m_pApp->m_nDefaultPtSize) : 0.0f;
    m_pNeighbourhood->SetPointSize(defaultSize + 2.0f);
    m_pNeighbourhood->SetColor(0x0000FF);
    glColor3f(1.0f, 0.0f, 0.0f);
    m_pNeighbourhood->Draw(1, 0);
    float length = 1.0f;
    if (m_pDrawingView) {
        float scene, width, height, xs, ys, zoom;
        m_pDrawingView->m_OpenGLFunc.GetProjection(scene, width, height, xs, ys, zoom);
        // Ties the axis length to the view: a scene of 300 and a zoom of 0.5 give 10 units.
        // Without a drawing view it stays 1.
        length = scene / 15.0f * zoom;
    }
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    for (const float* d : {m_Dir1, m_Dir2, m_Normal}) {
        glVertex3fv(m_Picked);
        glVertex3f(m_Picked[0] + length * d[0], m_Picked[1] + length * d[1], m_Picked[2] + length * d[2]);
    }
    glEnd();
}
