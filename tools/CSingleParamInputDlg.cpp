#include "tools/CSingleParamInputDlg.h"

#include "tools/ToolDialogPlacement.h"

bool CSingleParamInputDlg::OnInitDialog()
{
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    SetDlgItemText(IDC_LABEL, m_Label);
    SetDlgItemText(IDC_UNIT, m_Unit);
    SetDlgItemFloat(IDC_VALUE, m_fValue);
    CheckDlgButton(IDC_KEEP_OLD_DATA, m_nKeepOldData ? 1 : 0);
    QnlPlaceAtActiveViewRightEdge(*this);
    return true;
}

void CSingleParamInputDlg::OnOK()
{
    float value = 0.0f;
    if (!GetDlgItemFloat(IDC_VALUE, value)) {
        AfxMessageBox("Please enter a number.");
        GotoDlgCtrl(IDC_VALUE);
        return;
    }
    m_fValue = value;
    m_nKeepOldData = IsDlgButtonChecked(IDC_KEEP_OLD_DATA) ? 1 : 0;
    EndDialog(IDOK);
}
