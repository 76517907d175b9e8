#include "tools/CDoubleParamDlg.h"

#include "tools/ToolDialogPlacement.h"

bool CDoubleParamDlg::OnInitDialog()
{
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    SetDlgItemText(IDC_LABEL1, m_Label1);
    SetDlgItemText(IDC_UNIT1, m_Unit1);
    SetDlgItemFloat(IDC_VALUE1, m_fValue1);
    SetDlgItemText(IDC_LABEL2, m_Label2);
    SetDlgItemText(IDC_UNIT2, m_Unit2);
    SetDlgItemFloat(IDC_VALUE2, m_fValue2);
    CheckDlgButton(IDC_KEEP_OLD_DATA, m_nKeepOldData ? 1 : 0);
    QnlPlaceAtActiveViewRightEdge(*this);
    return true;
}

void CDoubleParamDlg::OnOK()
{
    float values[2] = {0.0f, 0.0f};
    const int ids[2] = {IDC_VALUE1, IDC_VALUE2};
    for (int i = 0; i < 2; ++i)
        if (!GetDlgItemFloat(ids[i], values[i])) {
            AfxMessageBox("Please enter a number.");
            GotoDlgCtrl(ids[i]);
            return;
        }
    m_fValue1 = values[0];
    m_fValue2 = values[1];
    m_nKeepOldData = IsDlgButtonChecked(IDC_KEEP_OLD_DATA) ? 1 : 0;
    EndDialog(IDOK);
}
