#pragma once
// "File Types" (dialog 446): the extensions offered for registration in a multiple-selection
// list; OK keeps the selected ones.

#include <string>
#include <vector>

#include "platform/CQNLDialog.h"

class CQNLFileTypesDlg : public CQNLDialog {
public:
    enum { IDD = 446, IDC_LIST = 1138 };

    explicit CQNLFileTypesDlg(std::vector<std::string> extensions);

    bool OnInitDialog() override;
    void OnOK() override;

    // The extensions offered, and after OK those selected.
    std::vector<std::string> m_Extensions;
    std::vector<std::string> m_Selected;
};
