/*
 * Shows a growing report text in a modeless window and keeps the existing instances in one shared
 * list from constructor to destructor. Closing goes through DestroyWindow to PostNcDestroy, which
 * restores the objects' visibility and then deletes the instance, so it must be created with new.
 */
#include "tools/registration/CQNLAlignPartsEvalDlg.h"

#include <algorithm>
#include <map>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "app/view/ToolDialogPlacement.h"
#include "core/model/CQNLObject.h"

namespace {
std::vector<CQNLAlignPartsEvalDlg*>& Windows()
{
    static std::vector<CQNLAlignPartsEvalDlg*> windows;
    return windows;
}
} // namespace

CQNLAlignPartsEvalDlg::CQNLAlignPartsEvalDlg(CQNLDialog* parent) : CResizingDialog(IDD, parent)
{
    AddAnchor(IDC_TEXT, kStretchRight | kStretchBottom);
    Windows().push_back(this);
}

CQNLAlignPartsEvalDlg::~CQNLAlignPartsEvalDlg()
{
    std::erase(Windows(), this);
}

const std::vector<CQNLAlignPartsEvalDlg*>& CQNLAlignPartsEvalDlg::OpenWindows()
{
    return Windows();
}

bool CQNLAlignPartsEvalDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    SetRange(IDC_TEXT, 0, 100);
    if (m_pView)
        m_pView->SetLabelsOn(1);
    int frameLeft, frameTop, frameRight, frameBottom, viewLeft, viewTop, viewRight, viewBottom;
    if (QnlMainWindowScreenRect(frameLeft, frameTop, frameRight, frameBottom) &&
        QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom)) {
        int left, top, right, bottom;
        GetWindowRect(left, top, right, bottom);
        // The window keeps its size: 400 wide with the frame's right edge at 1900, its left edge
        // goes to 1500.
        MoveWindow(frameRight - (right - left), viewBottom - (bottom - top));
    }
    SetWindowText("Align Parts Evaluation");
    return true;
}

void CQNLAlignPartsEvalDlg::PostNcDestroy()
{
    if (m_pDoc) {
        std::map<int, int> found(m_Visibility.begin(), m_Visibility.end());
        for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext()) {
            const auto it = found.find(o->GetId());
            // An object whose id is not in m_Visibility gets 0, so the list must be filled before
            // closing.
            o->SetVisible(it == found.end() ? 0 : it->second);
        }
        m_pDoc->UpdateAllViews(1);
    }
    if (m_pView)
        m_pView->SetLabelsOn(0);
    // Stays last, since no member may be touched afterwards.
    delete this;
}

void CQNLAlignPartsEvalDlg::AppendText(const std::string& text)
{
    m_Text += text;
    SetDlgItemText(IDC_TEXT, m_Text);
    // 100 is the end of the range set in OnInitDialog.
    SetScrollPos(IDC_TEXT, 100);
    LineScroll(IDC_TEXT, 2);
}
