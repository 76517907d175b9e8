#pragma once
// Modal dialog 351 "Smooth Polyline": filter type (radio "Median" / "Arithmetic"), mask size
// (edit 1358), "Closed" (check 1005), iterations (edit 1359, 0 to 100000), "Keep old data"
// (check 1015) and a movement limit in mm that only the arithmetic filter offers, behind the
// check "On". The caller sets the fields before DoModal and reads them after IDOK; the control
// handlers below keep the choices consistent as the user changes them.

#include <string>

#include "app/dispatch/CQNLModalScript.h"

class CSmoothPolylineDlg {
public:
    CSmoothPolylineDlg() = default;
    virtual ~CSmoothPolylineDlg() = default;

    int DoModal() { return CQNLModalScript<CSmoothPolylineDlg>::Run(*this, "Smooth Polyline"); }

    // "Median" chosen: "Arithmetic" and "On" unchecked, "On" and the limit edit disabled, the
    // limit -1.
    void OnMedian();
    // "Arithmetic" chosen: "On" enabled.
    void OnArithmetic();
    // "On" checked or unchecked: the limit edit follows; unchecking sets the limit to -1.
    void OnLimitOn(bool checked);
    // The limit edit's text changed: parsed with "%f"; an empty or unreadable text gives -1.
    void OnLimitChanged(const std::string& text);
    // OK: true when the iterations lie in 0 .. 100000 (otherwise the dialog stays open).
    bool OnOK() const;

    // Fields.
    int m_nMedian = 0; // 1 after "Median" was chosen, 0 for "Arithmetic"
    int m_nMaskSize = 3;
    int m_nKeepOldData = 0;
    int m_nClosed = 0;
    int m_nIterations = 0;
    float m_fLimit = -1.0f;

    // Control states.
    bool m_bArithmeticChecked = true;
    bool m_bOnChecked = false;
    bool m_bOnEnabled = true;
    bool m_bLimitEnabled = false;
    std::string m_LimitText;
};
