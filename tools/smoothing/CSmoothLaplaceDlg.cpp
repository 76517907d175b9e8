/*
 * Binds the Laplace fields to the members and, on opening, locks the radius field for a smoothing
 * without a radius.
 */
#include "tools/smoothing/CSmoothLaplaceDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CSmoothLaplaceDlg::CSmoothLaplaceDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CSmoothLaplaceDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    // Follows the base call so that "0" is what stays in the field.
    if (m_fSearchRadius < 0.0f) {
        SetDlgItemText(IDC_SEARCH_RADIUS, "0");
        EnableDlgItem(IDC_SEARCH_RADIUS, false);
    }
    return true;
}
