/*
 * Translates between the zero-based m_nMode and consecutive radio button ids: mode 2 checks button
 * 1035, and no checked button reads back as -1.
 */
#include "tools/scanmodules/CDravinRotMatchingDlg.h"

bool CDravinRotMatchingDlg::OnInitDialog()
{
    if (m_nMode >= 0 && m_nMode <= IDC_MODE_LAST - IDC_MODE_FIRST)
        CheckRadioButton(IDC_MODE_FIRST, IDC_MODE_LAST, IDC_MODE_FIRST + m_nMode);
    return true;
}

void CDravinRotMatchingDlg::OnOK()
{
    const int checked = GetCheckedRadioButton(IDC_MODE_FIRST, IDC_MODE_LAST);
    m_nMode = checked == 0 ? -1 : checked - IDC_MODE_FIRST;
    CQNLDialog::OnOK();
}
