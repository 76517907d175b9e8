#include "tools/smoothing/CVeltSmoothingDlg.h"

#include "app/view/ToolDialogPlacement.h"
#include "commands/geometry/CQNLToolboxCommand.h"

CVeltSmoothingDlg::CVeltSmoothingDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius, 0, 1000);
    BindInt(IDC_ITERATIONS, &m_nIterations, 1, 1000000);
    BindFloat(IDC_LIMIT, &m_fLimit);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CVeltSmoothingDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this);
    return true;
}
