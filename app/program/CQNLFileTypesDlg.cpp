/*
 * Lists the offered extensions and turns the selected rows back into texts on OK.
 */
#include "app/program/CQNLFileTypesDlg.h"

CQNLFileTypesDlg::CQNLFileTypesDlg(std::vector<std::string> extensions)
    : CQNLDialog(IDD), m_Extensions(std::move(extensions))
{
}

bool CQNLFileTypesDlg::OnInitDialog()
{
    for (const std::string& extension : m_Extensions)
        AddString(IDC_LIST, extension);
    return true;
}

void CQNLFileTypesDlg::OnOK()
{
    // Without this a repeated DoModal would append to the earlier choice.
    m_Selected.clear();
    for (int index : GetSelItems(IDC_LIST))
        m_Selected.push_back(GetLBText(IDC_LIST, index));
    EndDialog(IDOK);
}
