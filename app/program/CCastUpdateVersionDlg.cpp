#include "app/program/CCastUpdateVersionDlg.h"

#include "app/program/CQNLApp.h"
#include "platform/CQNLStringTable.h"

namespace {
// Told when the checked setup could not be started; the program goes on.
const char kSetupNotStarted[] = "The update was downloaded and verified, but its setup could not be started.";
}

CCastUpdateVersionDlg::CCastUpdateVersionDlg(CQNLApp& app, std::string version)
    : CQNLDialog(IDD), m_App(app), m_Version(std::move(version))
{
}

bool CCastUpdateVersionDlg::OnInitDialog()
{
    SetDlgItemText(IDC_VERSION, m_Version);
    SetRange(IDC_PROGRESS, 0, 100);
    ShowDlgItem(IDC_PROGRESS, false);
    return true;
}

void CCastUpdateVersionDlg::OnOK()
{
    ShowDlgItem(IDC_PROGRESS, true);
    ShowDlgItem(IDOK, false);
    ShowDlgItem(IDCANCEL, false);
    m_App.m_pUpdateDlg = this;
    const int result = m_App.DownloadAndRunSetup();
    m_App.m_pUpdateDlg = nullptr;
    if (result == 0) {
        EndDialog(IDOK);
        return;
    }
    if (result == -1)
        AfxMessageBox(QnlLoadString(393));
    else if (result == -2)
        AfxMessageBox(kSetupNotStarted, MB_OK | MB_ICONERROR);
    EndDialog(IDCANCEL);
}

void CCastUpdateVersionDlg::SetProgress(int percent)
{
    SetPos(IDC_PROGRESS, percent);
}
