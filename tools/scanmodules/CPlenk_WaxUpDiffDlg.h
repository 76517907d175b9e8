#pragma once
// Modal dialog 411 "Wax-Up Difference": one value (edit 1462, mm) behind a label the caller sets
// (static 1463, "Max. Difference:" in the template) and the check "Keep old data" (1015). The
// caller sets caption, label, value and check before DoModal and reads value and check (0 or 1)
// after IDOK; the window caption is the caller's when it gave one.

#include <string>

#include "resources/PlenkWaxUpIds.h"
#include "tools/parameters/CQNLValueDlg.h"

class CPlenk_WaxUpDiffDlg : public CQNLValueDlg {
public:
    enum {
        IDD = IDD_PLENK_WAXUP_DIFF,
        IDC_KEEP_OLD_DATA = IDC_WAXUP_KEEP_OLD_DATA,
        IDC_VALUE = IDC_WAXUP_VALUE,
        IDC_LABEL = IDC_WAXUP_LABEL,
    };

    CPlenk_WaxUpDiffDlg();

    bool OnInitDialog() override;

    int m_nKeepOldData = 0;
    float m_fValue = 0.0f;
    std::string m_Label = "Max. Difference:";
    std::string m_Caption;
};
