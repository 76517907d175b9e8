#pragma once
// Modal dialog 134 "Thin": the thinning factor (edit 1017, every factor-th point is kept,
// accepted from 1 to 1000000) and "Keep old data" (1015, from the application's default).

#include "tools/parameters/CQNLValueDlg.h"

class CThinObjDlg : public CQNLValueDlg {
public:
    enum { IDD = 134, IDC_FACTOR = 1017, IDC_KEEP_OLD_DATA = 1015 };

    CThinObjDlg();

    int m_nThinFactor = 3;
    int m_nKeepOldData = 0;
};
