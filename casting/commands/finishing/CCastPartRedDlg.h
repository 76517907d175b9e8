#pragma once
// Modal dialog 603 "Reduction": the depth of a partial reduction in mm (edit 1487). It opens at
// the top right corner of the active view. The caller fills m_fDepth before DoModal and reads
// it after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CCastPartRedDlg : public CQNLValueDlg {
public:
    enum { IDD = 603, IDC_DEPTH = 1487 };

    CCastPartRedDlg() : CQNLValueDlg(IDD) { BindFloat(IDC_DEPTH, &m_fDepth); }

    bool OnInitDialog() override;

    float m_fDepth = 0.0f;
};
