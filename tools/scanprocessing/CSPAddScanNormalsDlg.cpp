/*
 * Binds the fields and, on opening, lets the number of scans decide the merge box.
 */
#include "tools/scanprocessing/CSPAddScanNormalsDlg.h"

#include "app/view/ToolDialogPlacement.h"
#include "commands/geometry/CQNLToolboxCommand.h"

CSPAddScanNormalsDlg::CSPAddScanNormalsDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SAMPLE_RADIUS, &m_fSampleRadius);
    BindCheck(IDC_MERGE_SCANS, &m_nMergeScans);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CSPAddScanNormalsDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this, 0, -1);
    const bool several = m_nScans > 1;
    // This overrides the check set from m_nMergeScans, so m_nScans has to be set before the dialog
    // opens.
    CheckDlgButton(IDC_MERGE_SCANS, several ? 1 : 0);
    EnableDlgItem(IDC_MERGE_SCANS, several);
    return true;
}
