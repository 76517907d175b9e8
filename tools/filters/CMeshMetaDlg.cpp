#include "tools/filters/CMeshMetaDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"
#include "app/view/ToolDialogPlacement.h"

CMeshMetaDlg::CMeshMetaDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SAMPLE_RADIUS, &m_fSampleRadius);
    BindInt(IDC_SMOOTHING, &m_nSmoothing);
    BindInt(IDC_SPLIT_LIMIT, &m_nSplitLimit);
    BindFloat(IDC_TOLERANCE, &m_fTolerance);
    BindFloat(IDC_MAX_HOLESIZE, &m_fMaxHoleSize);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CMeshMetaDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this, -3, -1);
    return true;
}
