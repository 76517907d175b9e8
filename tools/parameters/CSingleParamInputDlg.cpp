/*
 * Shows the bound values, then fits the dialog to its measured texts. LayoutControls sets the
 * controls side by side from the widths of label, edit and unit and moves the window last, once
 * the total width is known. The placement before it supplies the position that is kept when there
 * is no active view.
 */
#include "tools/parameters/CSingleParamInputDlg.h"

#include "app/view/ToolDialogPlacement.h"

namespace {
// The rectangle moved to x with the width cx; its rows stay.
CQNLRect AtX(const CQNLRect& rect, int x, int cx)
{
    return {x, rect.top, x + cx, rect.bottom};
}
} // namespace

bool CSingleParamInputDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    // Right edge on the view's right edge, one pixel above its top, the size kept.
    QnlPlaceAtActiveViewRightEdge(*this, 0, -1);
    LayoutControls();
    return true;
}

void CSingleParamInputDlg::LayoutControls()
{
    int lw = 0, lh = 0, uw = 0, uh = 0;
    MeasureText(m_Label, lw, lh);
    MeasureText(m_Unit, uw, uh);

    const CQNLRect label = GetDlgItemRect(IDC_LABEL);
    MoveDlgItem(IDC_LABEL, {7, label.top, 7 + lw, label.top + lh});
    const CQNLRect edit = GetDlgItemRect(IDC_VALUE);
    const int ew = edit.Width();
    // With lw 60, ew 50 and uw 20 the edit starts at 72, the unit runs from 127 to 147 and the
    // dialog is 161 wide, which leaves 14 on the right.
    MoveDlgItem(IDC_VALUE, AtX(edit, lw + 12, ew));
    MoveDlgItem(IDC_UNIT, AtX(GetDlgItemRect(IDC_UNIT), lw + ew + 17, uw));

    const int width = lw + ew + uw + 31;
    const CQNLRect check = GetDlgItemRect(IDC_KEEP_OLD_DATA);
    MoveDlgItem(IDC_KEEP_OLD_DATA, AtX(check, (width - check.Width()) / 2, check.Width()));
    const CQNLRect cancel = GetDlgItemRect(IDCANCEL);
    MoveDlgItem(IDCANCEL, AtX(cancel, width - cancel.Width() - 21, cancel.Width()));
    const CQNLRect ok = GetDlgItemRect(IDOK);
    MoveDlgItem(IDOK, AtX(ok, 14, ok.Width()));

    int left, top, right, bottom;
    GetWindowRect(left, top, right, bottom);
    int viewLeft, viewTop, viewRight, viewBottom;
    // The left edge follows from the new width, so the right edge stays on the view's.
    if (QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom))
        MoveWindow(viewRight - width, viewTop - 1, width, bottom - top);
    else
        MoveWindow(left, top, width, bottom - top);
}
