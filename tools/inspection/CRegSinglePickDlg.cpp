/*
 * Turns two successive picks into one pre-registration. OnPick stores the point and normal of the
 * measured pick and switches picking to the nominal objects; the next accepted pick runs
 * PreRegister and closes the dialog. The pick counter decides which side is filled, what
 * DrawOverlay shows and when picks are ignored.
 */
#include "tools/inspection/CRegSinglePickDlg.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "registration/CQNLRegiMatching.h"
#include "tools/editing/EditToolDrawing.h"
#include "tools/inspection/PickNormal.h"

CRegSinglePickDlg::CRegSinglePickDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 1;
}

void CRegSinglePickDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // Counts 2 and -1 refuse picks, so the stored pair cannot change while it is being processed
    // or the dialog is closing.
    if (m_nPickCount != 0 && m_nPickCount != 1)
        return;
    const bool measured = m_nPickCount == 0;
    float position[3] = {hit[0], hit[1], hit[2]};
    const char* side = measured ? "Measured" : "Nominal";
    // A point list or indexed cloud is picked at its point, a mesh at the hit on the triangle.
    if (auto* cloud = dynamic_cast<CObjPtCloud*>(object); cloud && index >= 0 && index < cloud->GetNumPoints()) {
        const CQNLPt& p = cloud->m_Points[index];
        position[0] = p.x, position[1] = p.y, position[2] = p.z;
        m_pMonitor->LogFormat("%s pick, point index: %d\n", side, index);
    } else if (auto* indexed = dynamic_cast<CObjPointCloud*>(object);
               indexed && index >= 0 && index < indexed->GetNumPoints()) {
        const CQNLPoint* p = indexed->GetPoint(index);
        position[0] = p->x, position[1] = p->y, position[2] = p->z;
        m_pMonitor->LogFormat("%s pick, point index: %d\n", side, index);
    } else if (object->GetType() == CQNLObject::kTriMesh) {
        m_pMonitor->LogFormat("%s pick, vertex index: %d\n", side, index);
    } else {
        // Other object types, and clouds with an index out of range, are ignored without advancing
        // the count.
        return;
    }
    float view[3] = {0, 0, 1};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(view);
    float normal[3];
    // The normal is estimated at the position chosen above, not at the raw hit. On failure nothing
    // is stored and the same side can be picked again.
    if (QnlEstimatePickNormal(object, position, code, view, normal) != 0)
        return;
    float* outPosition = measured ? m_MeasuredPosition : m_NominalPosition;
    float* outNormal = measured ? m_MeasuredNormal : m_NominalNormal;
    for (int k = 0; k < 3; ++k)
        outPosition[k] = position[k], outNormal[k] = normal[k];
    if (measured) {
        m_nPickCount = 1;
        // The second pick can only hit a nominal object.
        SetObjects(m_NominalObjects);
        return;
    }
    // Set before the redraw request, so that the overlay shows both points and the processing
    // text.
    m_nPickCount = 2;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    if (PreRegister() != 0)
        AfxMessageBox("Pre-registration failed", MB_OK);
    // The tool closes after a failure too, once the message has been confirmed.
    OnCancel();
}

int CRegSinglePickDlg::PreRegister()
{
    QnlUI().BeginWaitCursor();
    CQNLRegiMatching registration;
    // Returns 0 only for a result of 0; every other value, positive ones included, counts as
    // failure and becomes -1.
    const int result = registration.PreRegister(m_NominalObjects, m_MeasuredObjects, m_NominalPosition,
                                                m_MeasuredPosition, m_NominalNormal, m_MeasuredNormal);
    QnlUI().EndWaitCursor();
    if (result != 0)
        return -1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return 0;
}

void CRegSinglePickDlg::DrawOverlay()
{
    switch (m_nPickCount) {
    case 0:
        // The prompt is set on each redraw, so it follows the pick count without separate calls.
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(142), 1);
        break;
    case 1:
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(138), 1);
        QnlDrawToolPoint(m_MeasuredPosition, 3);
        break;
    case 2:
        if (m_pApp)
            m_pApp->SetStatusText("Processing ...", 0);
        QnlDrawToolPoint(m_MeasuredPosition, 3);
        // The nominal point is drawn in green to tell it from the measured one.
        QnlDrawToolPoint(m_NominalPosition, 3, 0.0f, 0.7f, 0.0f);
        break;
    default:
        break;
    }
}

void CRegSinglePickDlg::PostNcDestroy()
{
    // From here on OnPick refuses picks and DrawOverlay draws nothing.
    m_nPickCount = -1;
    CInteractionDlg::PostNcDestroy();
}
