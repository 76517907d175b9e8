#pragma once
// Modal dialog 136 "Cut": the cut mode (radios 1017 "&Inside" 0, 1018 "&Outside" 1, 1019
// "&Split" 2) and "Keep old data" (1015). The caller presets both before DoModal (the mode is
// -1 at construction, which checks no radio) and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CCutObjDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 136,
        IDC_INSIDE = 1017,
        IDC_OUTSIDE = 1018,
        IDC_SPLIT = 1019,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CCutObjDlg() : CQNLValueDlg(IDD) { BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData); }

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nCutMode = -1;
    int m_nKeepOldData = 0;
};
