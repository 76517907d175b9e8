#pragma once
// Modal dialog 476 "Delaunay": the method as a radio group (1033 "MaxMin Angle (Delaunay)",
// criterion 0; 1034 "MinMax Angle", criterion 1) and "Keep old data" (1087). Both members
// start at 0; the caller sets them before DoModal and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CDelaunayDlg : public CQNLValueDlg {
public:
    enum { IDD = 476, IDC_MAXMIN = 1033, IDC_MINMAX = 1034, IDC_KEEP_OLD_DATA = 1087 };

    CDelaunayDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nKeepOldData = 0;
    int m_nMethod = 0;
};
