/*
 * Holds the views and the document for as long as a tool dialog exists. The constructor registers
 * the dialog as the interaction element and saves the document's tool flag before setting it; the
 * destructor undoes both if the dialog is still registered. In between, OnInitDialog places the
 * window and starts the view's interaction state. OK and Cancel only destroy the window, and
 * PostNcDestroy then deletes the object, which runs the destructor.
 */
#include "app/view/CInteractionDlg.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "app/view/CQNLViewFrame.h"
#include "app/view/GLStateScope.h"
#include "platform/CQNLStringTable.h"

CInteractionDlg::CInteractionDlg(int templateId, CQNLDialog* parent) : CQNLDialog(templateId, parent)
{
    QnlSetFrameInteractionElement(m_pView, this);
    if (m_pDoc) {
        m_nSavedToolActive = m_pDoc->m_nToolActive;
        m_pDoc->m_nToolActive = 1;
    }
    m_nInteractionKind = -1;
    m_bRegistered = true;
    m_bHelpShown = true;
    m_bWheelZoom = false;
}

CInteractionDlg::~CInteractionDlg()
{
    if (!m_bRegistered)
        return;
    QnlSetFrameInteractionElement(m_pView, nullptr);
    if (m_pView)
        m_pView->EnableMarkerClearing(true);
    if (m_pDoc)
        m_pDoc->m_nToolActive = m_nSavedToolActive;
    if (m_pView) {
        m_pView->DropCachedFrame();
        m_pView->m_nToolCameraDrag = 0;
        // Kind -1 means that no kind was chosen, so there is no interaction state to end.
        if (m_nInteractionKind != -1)
            m_pView->EndInteractionState(true);
    }
}

void CInteractionDlg::RegisterAgain()
{
    QnlSetFrameInteractionElement(m_pView, this);
    // The flag is already in use by this tool here, so 0 is what the destructor will write back.
    m_nSavedToolActive = 0;
    if (m_pDoc)
        m_pDoc->m_nToolActive = 1;
    m_nInteractionKind = -1;
    m_bRegistered = true;
}

bool CInteractionDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    PlaceBesideView();
    // State numbers are one above the kinds: kind 0 gives state 1, kind 2 gives state 3, and kind
    // -1 sets none.
    if (m_pView && m_nInteractionKind >= 0 && m_nInteractionKind <= 2)
        m_pView->SetInteractionState(m_nInteractionKind + 1);
    if (m_pView) {
        m_pView->MakeCurrent();
        m_pDrawingView = m_pView;
    }
    CGLStateScope keep;
    DrawOverlay();
    return true;
}

void CInteractionDlg::PlaceBesideView()
{
    if (!m_pView || !m_pView->GetHost())
        return;
    int viewLeft, viewTop, viewRight, viewBottom, left, top, right, bottom;
    m_pView->GetHost()->GetScreenRect(viewLeft, viewTop, viewRight, viewBottom);
    GetWindowRect(left, top, right, bottom);
    // The dialog's own width is subtracted: a view ending at 1000 and a dialog 300 wide give a
    // left edge of 700.
    MoveWindow(viewRight - (right - left), viewTop - 1);
}

bool CInteractionDlg::OnDialogWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if (!m_bWheelToView || !m_pView)
        return false;
    m_pView->OnMouseWheel(flags, delta, screenX, screenY);
    return true;
}

void CInteractionDlg::OnOK()
{
    DestroyWindow();
}

void CInteractionDlg::OnCancel()
{
    DestroyWindow();
}

void CInteractionDlg::PostNcDestroy()
{
    if (m_pApp) {
        m_pApp->SetStatusText(QnlLoadString(201), 0);
        m_pApp->SetStatusText("", 1);
    }
    // Must stay the last statement, since no member may be touched after it.
    delete this;
}
