#include "tools/editing/CStitchMeshesDlg.h"

CStitchMeshesDlg::CStitchMeshesDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_REINFORCEMENT, &m_fReinforcement);
    BindCheck(IDC_FLIP, &m_nFlip);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CStitchMeshesDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (m_nType >= 0 && m_nType <= 2)
        CheckRadioButton(IDC_STRAIGHT, IDC_INLAY_REINFORCED, IDC_STRAIGHT + m_nType);
    return true;
}

void CStitchMeshesDlg::OnOK()
{
    const int checked = GetCheckedRadioButton(IDC_STRAIGHT, IDC_INLAY_REINFORCED);
    if (checked >= IDC_STRAIGHT && checked <= IDC_INLAY_REINFORCED)
        m_nType = checked - IDC_STRAIGHT;
    CQNLValueDlg::OnOK();
}
