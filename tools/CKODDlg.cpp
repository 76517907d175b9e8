#include "tools/CKODDlg.h"

bool CKODDlg::OnInitDialog()
{
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    CheckDlgButton(IDC_KEEP_OLD_DATA, m_nKeepOldData ? 1 : 0);
    return true;
}

void CKODDlg::OnOK()
{
    m_nKeepOldData = IsDlgButtonChecked(IDC_KEEP_OLD_DATA) ? 1 : 0;
    EndDialog(IDOK);
}
