#pragma once
// Modal dialog 221: one float value (edit 1137) with a label (static 1136) and a unit text
// (static 1248) in front of and behind it, and the check "Keep old data" (1087). The caller sets
// caption, texts, value and check before DoModal and reads value and check (0 or 1) after IDOK;
// a value that is no number is refused with a message and the dialog stays open. The dialog is
// exactly as wide as its texts need (LayoutControls) and sits with its right edge on the active
// view's right edge, its top one pixel above the view's top.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CSingleParamInputDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 221,
        IDC_LABEL = 1136,
        IDC_VALUE = 1137,
        IDC_UNIT = 1248,
        IDC_KEEP_OLD_DATA = 1087,
        IDC_ORIGIN = 1247,
    };

    CSingleParamInputDlg() : CQNLValueDlg(IDD)
    {
        BindText(IDC_LABEL, &m_Label);
        BindText(IDC_UNIT, &m_Unit);
        BindFloat(IDC_VALUE, &m_fValue);
        BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    bool OnInitDialog() override;
    // Label at x 7 with its text's size, edit after it (lw + 12), unit after that
    // (lw + ew + 17) with its text's width; dialog width W = lw + ew + uw + 31; the check
    // centred, OK at 14, Cancel W - its width - 21 (client pixels, rows unchanged); then the
    // dialog goes to the view's right edge, one pixel above its top, with width W.
    void LayoutControls();

    std::string m_Caption;
    std::string m_Label;
    std::string m_Unit;
    float m_fValue = 0.0f;
    int m_nKeepOldData = 0;
};
