#pragma once
// Modal dialog 235: two float values (edits 1182 and 1183), each with a label (statics 1003 and
// 1523) and a unit text (statics 1004 and 1524), and the check "Keep Old Data" (1087). All texts
// are empty and the values 0 after construction; the caller sets them before DoModal and reads
// values and check (0 or 1) after IDOK. The caption becomes the title also when it is empty.
// The dialog places itself at the right edge of the active view, level with its top.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CDoubleParamDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 235,
        IDC_LABEL1 = 1003,
        IDC_UNIT1 = 1004,
        IDC_VALUE1 = 1182,
        IDC_VALUE2 = 1183,
        IDC_LABEL2 = 1523,
        IDC_UNIT2 = 1524,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CDoubleParamDlg();

    bool OnInitDialog() override;

    float m_fValue1 = 0.0f;
    float m_fValue2 = 0.0f;
    int m_nKeepOldData = 0;
    std::string m_Label1;
    std::string m_Unit1;
    std::string m_Label2;
    std::string m_Unit2;
    std::string m_Caption;
};
