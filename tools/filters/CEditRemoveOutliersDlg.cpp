#include "tools/filters/CEditRemoveOutliersDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"
#include "app/view/ToolDialogPlacement.h"

CEditRemoveOutliersDlg::CEditRemoveOutliersDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_GROW_RADIUS, &m_fGrowRadius);
    BindInt(IDC_MIN_SIZE, &m_nMinSize);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CEditRemoveOutliersDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this, -3, 0);
    return true;
}
