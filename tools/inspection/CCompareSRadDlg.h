#pragma once
// Modal dialog 326: the maximum checking distance of a comparison ("Max. Checking Distance:",
// edit 1017, mm). The caller sets the distance and, where wanted, the caption before DoModal
// and reads the distance after IDOK; any number is taken, a text without one is refused with
// the standard message and the dialog stays open. It sits with its right edge 3 pixels left of
// the main window's right edge and its top one pixel above the active view's top.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CCompareSRadDlg : public CQNLValueDlg {
public:
    enum { IDD = 326, IDC_DISTANCE = 1017 };

    CCompareSRadDlg() : CQNLValueDlg(IDD)
    {
        m_FloatFormat = "%g";
        BindFloat(IDC_DISTANCE, &m_fDistance);
    }

    bool OnInitDialog() override;

    float m_fDistance = 0.0f;
    std::string m_Caption = "Compare With Nominal";
};
