/*
 * Copies two texts into their edits and back; only OnOK writes the members, so Cancel keeps the
 * caller's texts.
 */
#include "app/program/CRenameObjDlg.h"

bool CRenameObjDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    SetDlgItemText(IDC_DESCRIPTION, m_Name);
    SetDlgItemText(IDC_ATTRIBUTE, m_GroupName);
    return true;
}

void CRenameObjDlg::OnOK()
{
    m_Name = GetDlgItemText(IDC_DESCRIPTION);
    m_GroupName = GetDlgItemText(IDC_ATTRIBUTE);
    EndDialog(IDOK);
}
