#include "tools/CClipMeshDlg.h"

bool CClipMeshDlg::OnInitDialog()
{
    for (int i = 0; i < 6; ++i)
        SetDlgItemFloat(kIds[i], *m_pValues[i]);
    return true;
}

void CClipMeshDlg::OnOK()
{
    float read[6];
    for (int i = 0; i < 6; ++i)
        if (!GetDlgItemFloat(kIds[i], read[i])) {
            AfxMessageBox("Please enter a number.");
            GotoDlgCtrl(kIds[i]);
            return;
        }
    for (int i = 0; i < 6; ++i)
        *m_pValues[i] = read[i];
    EndDialog(IDOK);
}
