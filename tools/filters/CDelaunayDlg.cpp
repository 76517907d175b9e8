#include "tools/filters/CDelaunayDlg.h"

CDelaunayDlg::CDelaunayDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CDelaunayDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    CheckRadioButton(IDC_MAXMIN, IDC_MINMAX, m_nMethod == 1 ? IDC_MINMAX : IDC_MAXMIN);
    return true;
}

void CDelaunayDlg::OnOK()
{
    m_nMethod = GetCheckedRadioButton(IDC_MAXMIN, IDC_MINMAX) == IDC_MINMAX ? 1 : 0;
    CQNLValueDlg::OnOK();
}
