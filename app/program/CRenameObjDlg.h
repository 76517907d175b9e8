#pragma once
// Modal dialog 365 "Rename Object": an object's name (edit 1017, "Description:") and group name
// (edit 1018, "Attribute:"), filled by the caller before DoModal and read after IDOK.

#include <string>

#include "platform/CQNLDialog.h"

class CRenameObjDlg : public CQNLDialog {
public:
    enum : int { IDD = 365, IDC_DESCRIPTION = 1017, IDC_ATTRIBUTE = 1018 };

    explicit CRenameObjDlg(CQNLDialog* parent = nullptr) : CQNLDialog(IDD, parent) {}

    // The two texts into their edits.
    bool OnInitDialog() override;
    // The two edits back into the texts, then the dialog ends with IDOK.
    void OnOK() override;

    std::string m_Name;
    std::string m_GroupName;
};
