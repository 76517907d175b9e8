#pragma once
// The mode of the restricted matching of turntable scans (dialog 368): four radio buttons
// (1033 placement only, 1034 free matching, 1035 translation only, 1036 x and y translation in
// the axis frame). The caller presets m_nMode (-1 after construction: none checked) and reads
// it after IDOK.
#include "platform/CQNLDialog.h"

class CDravinRotMatchingDlg : public CQNLDialog {
public:
    enum { IDD = 368, IDC_MODE_FIRST = 1033, IDC_MODE_LAST = 1036 };

    explicit CDravinRotMatchingDlg(CQNLDialog* parent = nullptr) : CQNLDialog(IDD, parent) {}

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nMode = -1;
};
