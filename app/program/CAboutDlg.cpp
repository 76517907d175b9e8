#include "app/program/CAboutDlg.h"

bool CAboutDlg::OnInitDialog()
{
    m_WebLink.SubclassDlgItem(IDC_WEB_LINK, *this);
    m_WebLink.m_Link = GetDlgItemText(IDC_WEB_LINK);
    m_MailLink.SubclassDlgItem(IDC_MAIL_LINK, *this);
    m_MailLink.m_Link = "mailto:" + GetDlgItemText(IDC_MAIL_LINK);
    return CQNLDialog::OnInitDialog();
}
