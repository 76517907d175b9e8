/*
 * Moves a colour between m_Color and the chooser; only OnOK writes m_Color, so Cancel leaves the
 * caller's value intact.
 */
#include "app/program/CQNLColorDlg.h"

#include "app/view/ToolDialogPlacement.h"

bool CQNLColorDlg::OnInitDialog()
{
    SetPos(IDC_COLOR, (m_nFlags & CC_RGBINIT) ? m_Color : 0);
    QnlPlaceAtActiveViewRightEdge(*this);
    return true;
}

void CQNLColorDlg::OnOK()
{
    m_Color = GetPos(IDC_COLOR);
    EndDialog(IDOK);
}

void CQNLColorDlg::OnSize(int cx, int cy)
{
    QnlPlaceAtActiveViewRightEdge(*this);
}
