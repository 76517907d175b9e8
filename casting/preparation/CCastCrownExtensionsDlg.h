#pragma once
// Modal dialog 604 "Crown Extensions": the crown cylinder's diameter (1632, mm) and the crown
// growth angle (1766, degrees) used by the model improvement. The caller sets both from the
// application's "DefCrownDiameter" and "DefCrownAngle" and writes them back after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CCastCrownExtensionsDlg : public CQNLValueDlg {
public:
    enum { IDD = 604, IDC_DIAMETER = 1632, IDC_ANGLE = 1766 };

    CCastCrownExtensionsDlg();

    float m_fDiameter = 0.0f;
    float m_fAngle = 0.0f;
};
