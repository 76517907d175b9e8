/*
 * Binds the overlap settings to members and ties the two lengths to the overlap box, which needs
 * m_bNormals.
 */
#include "tools/scanprocessing/CSPMergeScansDlg.h"

#include "app/view/ToolDialogPlacement.h"
#include "commands/geometry/CQNLToolboxCommand.h"

CSPMergeScansDlg::CSPMergeScansDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindCheck(IDC_OVERLAPS_ON, &m_nRemoveOverlaps);
    BindFloat(IDC_MERGE_RADIUS, &m_fMergeRadius);
    BindFloat(IDC_CYL_LENGTH, &m_fCylLength);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    OnClicked(IDC_OVERLAPS_ON, [this] { UpdateStates(); });
}

bool CSPMergeScansDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this, 0, -1);
    // m_bNormals has to be set before the dialog opens. Without normals the box is cleared as well
    // as disabled, so a check set from m_nRemoveOverlaps does not remain.
    if (!m_bNormals) {
        CheckDlgButton(IDC_OVERLAPS_ON, 0);
        EnableDlgItem(IDC_OVERLAPS_ON, false);
    }
    UpdateStates();
    return true;
}

void CSPMergeScansDlg::UpdateStates()
{
    const bool on = m_bNormals && IsDlgButtonChecked(IDC_OVERLAPS_ON) != 0;
    EnableDlgItem(IDC_MERGE_RADIUS, on);
    EnableDlgItem(IDC_CYL_LENGTH, on);
}
