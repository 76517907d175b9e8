#pragma once
// Modal dialog 402 "Smooth Laplace": the search radius (edit 1443, a multiple of the average
// point distance), the number of iterations (edit 1442) and "Keep Old Data" (1087). The opener
// sets the start values; they are read back after IDOK. A radius below 0 means the smoothing
// has none (meshes): the field then shows "0" and is disabled, and reads back as 0.

#include "tools/parameters/CQNLValueDlg.h"

class CSmoothLaplaceDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 402,
        IDC_ITERATIONS = 1442,
        IDC_SEARCH_RADIUS = 1443,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CSmoothLaplaceDlg();

    bool OnInitDialog() override;

    float m_fSearchRadius = 3.0f;
    int m_nIterations = 10;
    int m_nKeepOldData = 0;
};
