#include "tools/measuring/CEdit2DDistanceMeasureDlg.h"

#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

namespace {

// Window depth of the plane the tool measures in (the near side of the scene).
constexpr double kDepth = 0.1;

} // namespace

CEdit2DDistanceMeasureDlg::CEdit2DDistanceMeasureDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 0;
}

bool CEdit2DDistanceMeasureDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(134), 1);
    MeasurePixels();
    if (m_pView)
        m_pView->CacheFrame();
    m_bActive = true;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CEdit2DDistanceMeasureDlg::MeasurePixels()
{
    if (!m_pView)
        return;
    float o[3], px[3], py[3];
    const COpenGLFunc& gl = m_pView->m_OpenGLFunc;
    gl.UnProject(0, 0, kDepth, o[0], o[1], o[2]);
    gl.UnProject(10, 0, kDepth, px[0], px[1], px[2]);
    gl.UnProject(0, 10, kDepth, py[0], py[1], py[2]);
    auto length = [&](const float* a) {
        return std::sqrt((a[0] - o[0]) * (a[0] - o[0]) + (a[1] - o[1]) * (a[1] - o[1]) + (a[2] - o[2]) * (a[2] - o[2]));
    };
    m_fPixelX = length(px) / 10.0f;
    m_fPixelY = length(py) / 10.0f;
}

void CEdit2DDistanceMeasureDlg::OnScreenClick(int x, int y, unsigned flags)
{
    if (!m_pView)
        return;
    // The camera may have been zoomed or turned since the tool opened: the scale is taken now.
    MeasurePixels();
    m_bFirstPoint = true;
    m_pView->m_OpenGLFunc.UnProject(x, y, kDepth, m_Start[0], m_Start[1], m_Start[2]);
    for (int k = 0; k < 3; ++k)
        m_End[k] = m_Start[k];
    m_ClickX = x, m_ClickY = y;
}

void CEdit2DDistanceMeasureDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_bFirstPoint || !m_pView)
        return;
    m_pView->m_OpenGLFunc.UnProject(x, y, kDepth, m_End[0], m_End[1], m_End[2]);
    const float dx = static_cast<float>(std::abs(x - m_ClickX)) * m_fPixelX;
    const float dy = static_cast<float>(std::abs(y - m_ClickY)) * m_fPixelY;
    const float d = std::sqrt(dx * dx + dy * dy);
    m_Text = StrFormat("%s: %.5f mm (X: %.5f mm, Y: %.5f mm)", QnlLoadString(149).c_str(), static_cast<double>(d),
                       static_cast<double>(dx), static_cast<double>(dy));
    m_pView->Redraw();
}

void CEdit2DDistanceMeasureDlg::DrawOverlay()
{
    if (!m_bActive)
        return;
    if (m_bFirstPoint) {
        QnlDrawMeasuringLine(m_Start, m_End);
        QnlDrawToolPoint(m_Start);
        QnlDrawToolPoint(m_End);
    }
    DrawHintBanner(m_Text);
}

void CEdit2DDistanceMeasureDlg::OnInteractionStateEnd(int redraw)
{
    if (m_pView)
        m_pView->DropCachedFrame();
    m_bFirstPoint = false;
    m_Text.clear();
    if (m_pView)
        m_pView->SetInteractionState(1);
}
