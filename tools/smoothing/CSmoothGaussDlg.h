#pragma once
// Modal dialog 300 of the Gaussian smoothing (its caption is the template's, "Dialog"): search
// radius (edit 1182, a multiple of the average point distance), positive scale (1183),
// negative scale (1184), iterations (1185) and "Keep Old Data" (1087). The opener sets the
// start values; they are read back after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CSmoothGaussDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 300,
        IDC_SEARCH_RADIUS = 1182,
        IDC_POSITIVE_SCALE = 1183,
        IDC_NEGATIVE_SCALE = 1184,
        IDC_ITERATIONS = 1185,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CSmoothGaussDlg();

    float m_fSearchRadius = 3.5f;
    float m_fPositiveScale = 0.33f;
    float m_fNegativeScale = -0.34f;
    int m_nIterations = 20;
    int m_nKeepOldData = 0;
};
