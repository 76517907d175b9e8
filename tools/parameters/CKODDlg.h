#pragma once
// Modal dialog 137: the single check "Keep old data" (control 1015) and a caption set by the
// caller; the template's caption "Merge Objects" stays when the caller leaves it empty. The
// caller fills both before DoModal and reads the check (0 or 1) after IDOK.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CKODDlg : public CQNLValueDlg {
public:
    enum { IDD = 137, IDC_KEEP_OLD_DATA = 1015 };

    CKODDlg() : CQNLValueDlg(IDD) { BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData); }

    bool OnInitDialog() override;

    std::string m_Caption;
    int m_nKeepOldData = 0;
};
