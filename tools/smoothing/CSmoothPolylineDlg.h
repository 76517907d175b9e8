#pragma once
// Modal dialog 351 "Smooth Polyline": filter type (radio "Median" 1035 / "Arithmetic" 1033),
// mask size (edit 1358), "Closed" (check 1005), iterations (edit 1359, 0 to 100000), "Keep old
// data" (check 1015) and a movement limit in mm (edit 1357) that only the arithmetic filter
// offers, behind the check "On" (1356). The caller sets the members before DoModal and reads
// them after IDOK. The limit is not exchanged: it follows the field's text while "On" is
// checked and is -1 (no limit) otherwise.

#include "tools/parameters/CQNLValueDlg.h"

class CSmoothPolylineDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 351,
        IDC_ARITHMETIC = 1033,
        IDC_MEDIAN = 1035,
        IDC_CLOSED = 1005,
        IDC_KEEP_OLD_DATA = 1015,
        IDC_LIMIT_ON = 1356,
        IDC_LIMIT = 1357,
        IDC_MASK_SIZE = 1358,
        IDC_ITERATIONS = 1359,
    };

    CSmoothPolylineDlg();

    // "Arithmetic" checked, "On" unchecked, the limit field empty and disabled, limit -1.
    bool OnInitDialog() override;

    int m_nMedian = 0; // 1 after "Median" was chosen, 0 for "Arithmetic"
    int m_nMaskSize = 3;
    int m_nKeepOldData = 0;
    int m_nClosed = 0;
    int m_nIterations = 10;
    float m_fLimit = -1.0f;

private:
    // "On" clicked: checked enables the field and takes the limit from its text; unchecked
    // disables it and switches the limit off.
    void OnLimitOn();
    // "Arithmetic": the mean filter; "On" is offered again (the limit stays off until checked).
    void OnArithmetic();
    // "Median": always unlimited, "On" unchecked and disabled.
    void OnMedian();
    // The field's text changed: empty switches the limit off; a text starting with a number
    // sets it; any other text leaves it as it is.
    void OnLimitUpdate();
};
