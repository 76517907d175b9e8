#pragma once
// Modal dialog 432 "Refinement" of the manual hole filling: the refinement factor of the
// current patch (edit 1542, accepted from 0 to 100). It has only an OK button; ESC and the
// close box cancel.

#include "tools/parameters/CQNLValueDlg.h"

class CRefineFactorDlg : public CQNLValueDlg {
public:
    enum { IDD = 432, IDC_FACTOR = 1542 };

    CRefineFactorDlg() : CQNLValueDlg(IDD) { BindFloat(IDC_FACTOR, &m_fFactor); }

    float m_fFactor = 1.5f;
};
