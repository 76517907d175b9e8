#pragma once
// Modal dialog 137: a caption set by the caller (shown when not empty) and the single check
// "Keep old data" (control 1015). The caller fills both before DoModal and reads the check
// (0 or 1) after IDOK.

#include <string>

#include "platform/CQNLDialog.h"

class CKODDlg : public CQNLDialog {
public:
    enum { IDD = 137, IDC_KEEP_OLD_DATA = 1015 };

    CKODDlg() : CQNLDialog(IDD) {}

    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_Caption;
    int m_nKeepOldData = 0;
};
