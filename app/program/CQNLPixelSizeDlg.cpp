/*
 * Keeps a track bar, an edit field and the listed objects on one size. Both change handlers go
 * through ApplySize, and when it accepts a value the handler updates the other control. ApplySize
 * refuses the current size, so a control that reports a change made by code starts no second
 * round.
 */
#include "app/program/CQNLPixelSizeDlg.h"

#include <string>

#include "app/document/CQNLDoc.h"
#include "app/view/ToolDialogPlacement.h"
#include "core/model/CQNLObject.h"
#include "platform/StrFormat.h"

CQNLPixelSizeDlg::CQNLPixelSizeDlg() : CQNLDialog(IDD) {}

bool CQNLPixelSizeDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    int left = 0, top = 0, right = 0, bottom = 0;
    if (QnlMainWindowScreenRect(left, top, right, bottom)) {
        int viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
        int dl = 0, dt = 0, dr = 0, db = 0;
        // The current rectangle supplies the width and height to keep: with right = 1000 and a
        // width of 200, the new left is 797.
        GetWindowRect(dl, dt, dr, db);
        if (QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom))
            MoveWindow(right - 3 - (dr - dl), viewTop - 1, dr - dl, db - dt);
    }
    SetRange(IDC_SLIDER, 1, 10);
    SetPos(IDC_SLIDER, m_nSize);
    SetDlgItemText(IDC_SIZE, StrFormat("%d", m_nSize));
    return true;
}

bool CQNLPixelSizeDlg::ApplySize(int value)
{
    if (value < 1 || value > 10 || value == m_nSize)
        return false;
    m_nSize = value;
    for (CQNLObject* o : m_Objects)
        o->SetPointSize(static_cast<float>(value));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CQNLPixelSizeDlg::OnSliderMoved(int id, int pos)
{
    if (id == IDC_SLIDER && ApplySize(pos))
        SetDlgItemText(IDC_SIZE, StrFormat("%d", m_nSize));
}

void CQNLPixelSizeDlg::OnEditChanged(int id)
{
    if (id != IDC_SIZE)
        return;
    bool number = false;
    const int value = GetDlgItemInt(IDC_SIZE, &number);
    // Without this return ApplySize would refuse the equal value and the else branch would rewrite
    // the field during typing.
    if (number && value == m_nSize)
        return;
    if (number && ApplySize(value))
        SetPos(IDC_SLIDER, m_nSize);
    else
        SetDlgItemText(IDC_SIZE, StrFormat("%d", m_nSize));
}
