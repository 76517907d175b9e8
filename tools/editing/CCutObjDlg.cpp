/*
 * Maps the cut mode to the radio buttons and back; their consecutive ids make the mode an offset
 * from IDC_INSIDE.
 */
#include "tools/editing/CCutObjDlg.h"

bool CCutObjDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (m_nCutMode >= 0 && m_nCutMode <= 2)
        CheckRadioButton(IDC_INSIDE, IDC_SPLIT, IDC_INSIDE + m_nCutMode);
    return true;
}

void CCutObjDlg::OnOK()
{
    const int checked = GetCheckedRadioButton(IDC_INSIDE, IDC_SPLIT);
    m_nCutMode = checked >= IDC_INSIDE && checked <= IDC_SPLIT ? checked - IDC_INSIDE : -1;
    CQNLValueDlg::OnOK();
}
