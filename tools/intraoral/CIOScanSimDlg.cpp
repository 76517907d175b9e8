/*
 * Lets the user place a scan field with the mouse and collects simulated scans, one per successful
 * pick. Moving the mouse reads the field size and camera axes and redraws the outline; a pick
 * reads all parameters, moves the position to the hit point and runs the simulation on the objects
 * given at initialisation. Position, axes and parameters are members shared by the outline and the
 * scan, so they have to be refreshed before either is computed. Scans with points stay in m_Scans
 * until the window is destroyed, when they go to the document or are left to be deleted.
 */
#include "tools/intraoral/CIOScanSimDlg.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "resources/IntraoralIds.h"

namespace {

// Left mouse button in the mouse key flags.
constexpr unsigned kLeftButton = 1;

// Ties an edit to a simulation member through a pointer to member, so one loop can fill or read
// the whole set.
struct CParameterField {
    int id;
    float CIOScanSimulation::*value;
    const char* format;
};

// Width and height have to stay the first two rows: ReadFieldSize takes rows 0 and 1 by index.
const CParameterField kFields[] = {
    {IDC_IOSIM_WIDTH, &CIOScanSimulation::m_fWidth, "%.1f"},
    {IDC_IOSIM_HEIGHT, &CIOScanSimulation::m_fHeight, "%.1f"},
    {IDC_IOSIM_POINT_RES, &CIOScanSimulation::m_fPointResolution, "%.3f"},
    {IDC_IOSIM_LINE_RES, &CIOScanSimulation::m_fLineResolution, "%.3f"},
    {IDC_IOSIM_HIT_ANGLE, &CIOScanSimulation::m_fHitAngle, "%.1f"},
    {IDC_IOSIM_NOISE_X, &CIOScanSimulation::m_fNoiseX, "%.3f"},
    {IDC_IOSIM_NOISE_Y, &CIOScanSimulation::m_fNoiseY, "%.3f"},
    {IDC_IOSIM_NOISE_Z, &CIOScanSimulation::m_fNoiseZ, "%.3f"},
};

} // namespace

CIOScanSimDlg::CIOScanSimDlg() : CInteractionDlg(IDD_IO_SCAN_SIM)
{
    m_nInteractionKind = 1;
    m_FrameOutline.SetDisplayMode(CQNLObject::kPolyline);
    m_FrameOutline.m_DisplayFlags = CObjPtCloud::kFlagLineClosed;
}

bool CIOScanSimDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    m_Simulation.SetMesh(m_Objects);
    for (const CParameterField& field : kFields)
        SetDlgItemText(field.id, StrFormat(field.format, m_Simulation.*field.value));
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CIOScanSimDlg::ReadFieldSize()
{
    for (int i = 0; i < 2; ++i)
        GetDlgItemFloat(kFields[i].id, m_Simulation.*kFields[i].value);
}

void CIOScanSimDlg::ReadParameters()
{
    for (const CParameterField& field : kFields)
        GetDlgItemFloat(field.id, m_Simulation.*field.value);
}

void CIOScanSimDlg::TakeCameraAxes()
{
    // Without either view the axes keep their last values, at first the x and y unit vectors.
    CQNLView* view = m_pDrawingView ? m_pDrawingView : m_pView;
    if (!view)
        return;
    view->m_OpenGLFunc.GetRightAxis(m_WidthAxis);
    view->m_OpenGLFunc.GetUpAxis(m_HeightAxis);
}

void CIOScanSimDlg::OnMouseMove(int x, int y, unsigned flags)
{
    // Reading the size on each move lets a newly typed width or height show in the outline without
    // a pick.
    ReadFieldSize();
    TakeCameraAxes();
    CQNLView* view = m_pDrawingView ? m_pDrawingView : m_pView;
    if (!view)
        return;
    view->MakeCurrent();
    view->m_OpenGLFunc.UnProject(x, y, 0.1, m_Position[0], m_Position[1], m_Position[2]);
    UpdateFrameOutline();
    // The outline is hidden while the view is dragged.
    if (flags & kLeftButton)
        m_FrameOutline.Clear();
    view->Redraw();
}

void CIOScanSimDlg::OnPick(CQNLObject* object, int, int, float* hit, unsigned)
{
    CQNLWaitCursor wait;
    ReadParameters();
    const CIOScanSimulation& s = m_Simulation;
    m_pMonitor->Log(StrFormat("Width = %.1f, height = %.1f, point res = %.3f, line res = %.3f, angHit = %.1f\u00b0, "
                              "noiseX = %.3f, noiseY = %.3f, noiseZ = %.3f\n",
                              s.m_fWidth, s.m_fHeight, s.m_fPointResolution, s.m_fLineResolution, s.m_fHitAngle,
                              s.m_fNoiseX, s.m_fNoiseY, s.m_fNoiseZ));
    // The hit point replaces the position the last mouse move left, so the scan is taken from the
    // picked point.
    for (int i = 0; i < 3; ++i)
        m_Position[i] = hit[i];
    TakeCameraAxes();
    UpdateFrameOutline();
    TakeScan();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CIOScanSimDlg::TakeScan()
{
    // Owned here until it is pushed into m_Scans; a failed or empty scan is deleted below.
    auto* scan = new CObjPtCloud;
    const int result = m_Simulation.Scan(m_Position, m_WidthAxis, m_HeightAxis, scan);
    if (result == 0 && scan->GetNumPoints() > 0) {
        m_Scans.m_Clouds.push_back(scan);
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return;
    }
    delete scan;
    if (result == CIOScanSimulation::kBadParameters)
        AfxMessageBox("The scanner parameters cannot be scanned: both resolutions must be above 0 and the field "
                      "must not need more rays than 2147483647.",
                      MB_OK | MB_ICONWARNING);
}

void CIOScanSimDlg::UpdateFrameOutline()
{
    QnlScanFieldCorners(m_Position, m_WidthAxis, m_HeightAxis, m_Simulation.m_fWidth, m_Simulation.m_fHeight,
                        m_FrameOutline);
}

void CIOScanSimDlg::DrawOverlay()
{
    m_Scans.Draw();
    if (m_FrameOutline.GetNumPoints() > 0) {
        glColor3f(0.6666f, 0.0f, 0.6666f);
        m_FrameOutline.Draw(1, 0);
    }
}

void CIOScanSimDlg::OnOK()
{
    // Set before DestroyWindow because PostNcDestroy reads it to choose between handing over and
    // discarding.
    m_bAccepted = true;
    DestroyWindow();
}

void CIOScanSimDlg::OnCancel()
{
    m_bAccepted = false;
    DestroyWindow();
}

void CIOScanSimDlg::PostNcDestroy()
{
    // Scans not handed over stay in m_Scans, whose destructor deletes them.
    if (m_bAccepted && m_pDoc && !m_Objects.empty())
        m_Scans.HandOver(*m_pDoc, m_Objects.front());
    CInteractionDlg::PostNcDestroy();
}
