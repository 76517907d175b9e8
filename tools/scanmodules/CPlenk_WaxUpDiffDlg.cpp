/*
 * Binds a check, a value and a label text to members; a non-empty m_Caption replaces the window
 * title on opening.
 */
#include "tools/scanmodules/CPlenk_WaxUpDiffDlg.h"

CPlenk_WaxUpDiffDlg::CPlenk_WaxUpDiffDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindFloat(IDC_VALUE, &m_fValue);
    BindText(IDC_LABEL, &m_Label);
}

bool CPlenk_WaxUpDiffDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    return true;
}
