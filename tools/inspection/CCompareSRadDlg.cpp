/*
 * Moves the prompt beside the main window and gives it the caller's caption on opening.
 */
#include "tools/inspection/CCompareSRadDlg.h"

#include "app/view/ToolDialogPlacement.h"

bool CCompareSRadDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    int left, top, right, bottom, mainLeft, mainTop, mainRight, mainBottom, viewLeft, viewTop, viewRight, viewBottom;
    GetWindowRect(left, top, right, bottom);
    // If either rectangle is unavailable, the dialog keeps its position.
    if (QnlMainWindowScreenRect(mainLeft, mainTop, mainRight, mainBottom) &&
        QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom))
        MoveWindow(mainRight - 3 - (right - left), viewTop - 1);
    SetWindowText(m_Caption);
    return true;
}
