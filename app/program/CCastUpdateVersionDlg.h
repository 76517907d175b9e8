#pragma once
// The offer of a newer program version (dialog 642 "Update Version"): the version text, "Yes"
// downloads, checks and starts the setup with a progress bar in place of the buttons, "No"
// ends the dialog. Ends with OK only when the setup runs.

#include <string>

#include "platform/CQNLDialog.h"

class CQNLApp;

class CCastUpdateVersionDlg : public CQNLDialog {
public:
    enum { IDD = 642, IDC_VERSION = 1767, IDC_PROGRESS = 1001 };

    CCastUpdateVersionDlg(CQNLApp& app, std::string version);

    bool OnInitDialog() override;
    // "Yes": hides the buttons, shows the bar and runs the download; failures are told here.
    void OnOK() override;
    // Moves the progress bar (0 to 100).
    void SetProgress(int percent);

private:
    CQNLApp& m_App;
    std::string m_Version;
};
