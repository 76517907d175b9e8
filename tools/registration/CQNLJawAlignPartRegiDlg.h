#pragma once
// Modal dialog 427 "Align Part" of the part alignment: "Pre-Registration:" (check 1005),
// "Best-Fit-Registration:" (1006) and "Keep old data" (1015). It opens at the top right, its
// right edge on the main window's and its top on the active view's. All members start at 0.

#include "tools/parameters/CQNLValueDlg.h"

class CQNLJawAlignPartRegiDlg : public CQNLValueDlg {
public:
    enum { IDD = 427, IDC_PRE_REGISTRATION = 1005, IDC_BEST_FIT = 1006, IDC_KEEP_OLD_DATA = 1015 };

    CQNLJawAlignPartRegiDlg();
    bool OnInitDialog() override;

    int m_nPreRegistration = 0;
    int m_nBestFit = 0;
    int m_nKeepOldData = 0;
};
