#pragma once
// The About box (dialog 491): the program's name and version, the maker and its address, and
// two links: the maker's web site (1252) and the support mail address (1253).

#include "app/frame/CStaticLink.h"
#include "platform/CQNLDialog.h"

class CAboutDlg : public CQNLDialog {
public:
    enum { IDD = 491, IDC_WEB_LINK = 1252, IDC_MAIL_LINK = 1253 };

    CAboutDlg() : CQNLDialog(IDD) {}

    // The two links take their targets: the web address and a mail-to address of the support.
    bool OnInitDialog() override;

    CStaticLink m_WebLink;
    CStaticLink m_MailLink;
};
