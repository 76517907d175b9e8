#pragma once
// Modal dialog 276 "Automated Cylinder Detection": the search radius (1259) as a multiple of
// the cloud's average point distance. The opener presets it.

#include "tools/parameters/CQNLValueDlg.h"

class CFitDetectCylinderDlg : public CQNLValueDlg {
public:
    enum { IDD = 276, IDC_SEARCH_RADIUS = 1259 };

    CFitDetectCylinderDlg();

    float m_fSearchRadius = 0.0f;
};
