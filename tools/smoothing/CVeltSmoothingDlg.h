#pragma once
// Modal dialog 356 "Smooth Cloud" of the Laplacian cloud smoothing: search radius (edit 1359,
// a multiple of the average point distance, 0 to 1000), iterations (edit 1362, 1 to 1000000),
// limit in mm (edit 1357) and "Keep old data" (1015). It opens at the top right of the active
// view. The opener sets the start values; they are read back after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CVeltSmoothingDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 356,
        IDC_LIMIT = 1357,
        IDC_SEARCH_RADIUS = 1359,
        IDC_ITERATIONS = 1362,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CVeltSmoothingDlg();

    bool OnInitDialog() override;

    float m_fSearchRadius = 3.5f;
    int m_nIterations = 20;
    float m_fLimit = 0.1f;
    int m_nKeepOldData = 0;
};
