#include "tools/editing/CQNLScanSimDlg.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "resources/IntraoralIds.h"

namespace {

struct CFloatField {
    int id;
    float CQNLScanSimulation::*value;
};
const CFloatField kFloatFields[] = {
    {IDC_IOSIM_WIDTH, &CQNLScanSimulation::m_fWidth},        {IDC_IOSIM_HEIGHT, &CQNLScanSimulation::m_fHeight},
    {IDC_SIM_FRUSTUM, &CQNLScanSimulation::m_fFrustumAngle}, {IDC_IOSIM_HIT_ANGLE, &CQNLScanSimulation::m_fHitAngle},
    {IDC_SIM_MAX_DEPTH, &CQNLScanSimulation::m_fMaxDepth},
};
struct CIntField {
    int id;
    int CQNLScanSimulation::*value;
};
const CIntField kIntFields[] = {
    {IDC_SIM_X_RES, &CQNLScanSimulation::m_nXResolution},
    {IDC_SIM_Y_RES, &CQNLScanSimulation::m_nYResolution},
};

} // namespace

CQNLScanSimDlg::CQNLScanSimDlg() : CInteractionDlg(IDD_SCAN_SIM)
{
    m_nInteractionKind = 1;
}

bool CQNLScanSimDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    std::vector<CObjTriMesh*> meshes;
    for (CQNLObject* object : m_Objects)
        if (object && object->GetType() == CQNLObject::kTriMesh)
            meshes.push_back(static_cast<CObjTriMesh*>(object));
    m_Simulation.SetMesh(meshes);
    for (const CFloatField& field : kFloatFields)
        SetDlgItemText(field.id, StrFormat("%.1f", m_Simulation.*field.value));
    for (const CIntField& field : kIntFields)
        SetDlgItemText(field.id, StrFormat("%d", m_Simulation.*field.value));
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CQNLScanSimDlg::ReadParameters()
{
    for (const CFloatField& field : kFloatFields)
        GetDlgItemFloat(field.id, m_Simulation.*field.value);
    for (const CIntField& field : kIntFields) {
        bool ok = false;
        const int value = GetDlgItemInt(field.id, &ok);
        if (ok)
            m_Simulation.*field.value = value;
    }
}

bool CQNLScanSimDlg::CheckParameters() const
{
    const CQNLScanSimulation& s = m_Simulation;
    if (s.m_nXResolution >= 2 && s.m_nYResolution >= 2 && s.m_fWidth > 0.0f && s.m_fHeight > 0.0f &&
        s.m_fFrustumAngle > 0.0f && s.m_fFrustumAngle < 90.0f)
        return true;
    AfxMessageBox("The scanner cannot shoot with these parameters: both resolutions must be at least 2, width and "
                  "height above 0 and the frustum angle between 0 and 90 degrees.",
                  MB_OK | MB_ICONWARNING);
    return false;
}

void CQNLScanSimDlg::OnPick(CQNLObject*, int, int, float* hit, unsigned)
{
    CQNLWaitCursor wait;
    ReadParameters();
    const CQNLScanSimulation& s = m_Simulation;
    m_pMonitor->Log(StrFormat("LenX = %.1f, lenY = %.1f, resX = %d, resY = %d, angFrust = %.1f, angHit = %.1f, "
                              "depth = %.1f\n",
                              s.m_fWidth, s.m_fHeight, s.m_nXResolution, s.m_nYResolution, s.m_fFrustumAngle,
                              s.m_fHitAngle, s.m_fMaxDepth));
    for (int i = 0; i < 3; ++i)
        m_Picked[i] = hit[i];
    if (CQNLView* view = m_pDrawingView ? m_pDrawingView : m_pView) {
        view->m_OpenGLFunc.GetRightAxis(m_RightAxis);
        view->m_OpenGLFunc.GetUpAxis(m_UpAxis);
    }
    QnlScanFieldCorners(m_Picked, m_RightAxis, m_UpAxis, s.m_fWidth, s.m_fHeight, m_BaseRectangle);
    if (CheckParameters()) {
        auto* scan = new CObjPtCloud;
        if (m_Simulation.CastRays(m_Picked, m_RightAxis, m_UpAxis, scan) == 0) {
            m_Scans.m_Clouds.push_back(scan);
            if (m_pDoc)
                m_pDoc->UpdateAllViews(1);
        } else {
            delete scan;
        }
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CQNLScanSimDlg::DrawOverlay()
{
    m_Scans.Draw();
    if (m_BaseRectangle.GetNumPoints() < 4)
        return;
    const CQNLPt* p = m_BaseRectangle.m_Points.data();
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.6666f, 0.0f, 0.6666f, 0.3f);
    glBegin(GL_TRIANGLES);
    for (int k : {0, 1, 2, 2, 3, 0})
        glVertex3f(p[k].x, p[k].y, p[k].z);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    const float grey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, grey);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k)
        glVertex3f(p[k].x, p[k].y, p[k].z);
    glEnd();
    glLineWidth(1.0f);
    glPopAttrib();
}

void CQNLScanSimDlg::OnOK()
{
    m_bAccepted = true;
    DestroyWindow();
}

void CQNLScanSimDlg::OnCancel()
{
    m_bAccepted = false;
    DestroyWindow();
}

void CQNLScanSimDlg::PostNcDestroy()
{
    if (m_bAccepted && m_pDoc && !m_Objects.empty())
        m_Scans.HandOver(*m_pDoc, m_Objects.front());
    CInteractionDlg::PostNcDestroy();
}
