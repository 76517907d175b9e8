#pragma once
// Modal dialog 507 "Block Out": the draft angle (1631, degrees) asked before the block-out.
// The caller sets 2.0 before showing it.

#include "tools/parameters/CQNLValueDlg.h"

class CCastBlockOutDlg : public CQNLValueDlg {
public:
    enum { IDD = 507, IDC_DRAFT_ANGLE = 1631 };

    CCastBlockOutDlg();

    float m_fDraftAngle = 0.0f;
};
