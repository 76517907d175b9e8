#include "tools/measuring/CEditDistanceMeasureDlg.h"

#include <GL/gl.h>

#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

CEditDistanceMeasureDlg::CEditDistanceMeasureDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 1;
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CEditDistanceMeasureDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    m_nPickState %= 2;
    if (m_nPickState == 0) {
        for (int k = 0; k < 3; ++k)
            m_Latest[k] = hit[k];
        m_nPickState = 1;
        m_Text = StrFormat("%s: %s,  X: %.5f mm, Y: %.5f mm, Z: %.5f mm", QnlLoadString(148).c_str(),
                           object->GetName().c_str(), static_cast<double>(hit[0]), static_cast<double>(hit[1]),
                           static_cast<double>(hit[2]));
        return;
    }
    for (int k = 0; k < 3; ++k) {
        m_First[k] = m_Latest[k];
        m_Latest[k] = hit[k];
    }
    m_nPickState = 2;
    const float dx = std::fabs(m_First[0] - m_Latest[0]), dy = std::fabs(m_First[1] - m_Latest[1]),
                dz = std::fabs(m_First[2] - m_Latest[2]);
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    m_Text = StrFormat("%s: %.5f mm (X: %.5f mm, Y: %.5f mm, Z: %.5f mm)", QnlLoadString(149).c_str(),
                       static_cast<double>(d), static_cast<double>(dx), static_cast<double>(dy),
                       static_cast<double>(dz));
    m_pMonitor->Log(m_Text + "\n");
}

void CEditDistanceMeasureDlg::DrawOverlay()
{
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    if (m_nPickState == 0)
        m_Text.clear();
    else if (m_nPickState == 1)
        QnlDrawToolPoint(m_Latest);
    else {
        QnlDrawMeasuringLine(m_First, m_Latest);
        QnlDrawToolPoint(m_First);
        QnlDrawToolPoint(m_Latest);
    }
    glPopAttrib();
    DrawHintBanner(m_Text);
}
