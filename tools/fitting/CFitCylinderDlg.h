#pragma once
// Modal dialog 336: a radius (edit 1329, "%.5f") that the "Fixed Radius" box (1005) holds
// fixed. While the box is clear the edit is blank and disabled (its text is kept for when the
// box is ticked again) and OK gives the radius -1.0; while it is ticked OK needs a text in the
// edit, and a text that is not a number is refused with the standard message, the dialog
// staying open. The caller presets the caption, the radius and the box.

#include <string>

#include "platform/CQNLDialog.h"

class CFitCylinderDlg : public CQNLDialog {
public:
    enum { IDD = 336, IDC_FIXED_RADIUS = 1005, IDC_RADIUS = 1329, IDC_RADIUS_LABEL = 1398, IDC_FIXED_LABEL = 1399 };

    CFitCylinderDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nFixedRadius = 0;
    std::string m_RadiusLabel = "Radius:";
    std::string m_FixedLabel = "Fixed Radius";
    float m_fRadius = 1.0f;
    std::string m_WindowTitle;

private:
    void OnFixedRadius();
    void OnUpdateRadius();
    // Keeps the edit's text, blanks and disables the edit; OK stays possible.
    void FreeRadius();

    std::string m_KeptRadius;
};
