#include "app/program/COutputWndDlg.h"

#include "app/view/ToolDialogPlacement.h"
#include "core/services/CQNLMonitor.h"
#include "resources/FrameworkWindowIds.h"

COutputWndDlg::COutputWndDlg(CQNLDialog* parent) : CResizingDialog(IDD_OUTPUT_WINDOW, parent)
{
    AddAnchor(IDC_TEXT_PANE, kStretchRight | kStretchBottom);
}

bool COutputWndDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    SetRange(IDC_TEXT_PANE, 0, 100);
    int viewLeft, viewTop, viewRight, viewBottom;
    if (QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom)) {
        int left, top, right, bottom;
        GetWindowRect(left, top, right, bottom);
        MoveWindow(viewLeft, viewBottom - (bottom - top));
    }
    return true;
}

void COutputWndDlg::OnCancel()
{
    if (m_pMonitor && m_pMonitor->GetOutputWindow() == this)
        m_pMonitor->CloseOutputWindow();
    else
        DestroyWindow();
}

void COutputWndDlg::PostNcDestroy()
{
    // Closed with the program's other windows: the monitor forgets it too (its Destroy finds
    // no window any more).
    if (m_pMonitor && m_pMonitor->GetOutputWindow() == this)
        m_pMonitor->CloseOutputWindow();
    delete this;
}

void COutputWndDlg::AppendText(const std::string& text)
{
    m_LogText += text;
    SetDlgItemText(IDC_TEXT_PANE, m_LogText);
    SetScrollPos(IDC_TEXT_PANE, 100);
    LineScroll(IDC_TEXT_PANE, 2);
}

void COutputWndDlg::ClearText()
{
    m_LogText.clear();
}

void QnlInstallOutputWindow()
{
    SetQnlOutputSinkFactory([]() -> CQNLOutputSink* {
        auto* window = new COutputWndDlg;
        window->m_pMonitor = CQNLMonitor::GetInstance();
        if (!window->Create()) {
            delete window;
            return nullptr;
        }
        return window;
    });
}
