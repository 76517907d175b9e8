#include "tools/CSingleParamInputDlg.h"

#include "app/ToolDialogPlacement.h"

bool CSingleParamInputDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    QnlPlaceAtActiveViewRightEdge(*this);
    return true;
}
