#pragma once
// Modal dialog 443 "LOP Filter": sample radius (1591, mm), search radius (1567, mm), repulsion
// (1592, 0 to 0.5), iterations (1587) and "Keep old data" (1087). The members start with the values
// the commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CLOPFilterParamDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 443,
        IDC_SAMPLE_RADIUS = 1591,
        IDC_SEARCH_RADIUS = 1567,
        IDC_REPULSION = 1592,
        IDC_ITERATIONS = 1587,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CLOPFilterParamDlg();

    float m_fSampleRadius = 0.1f;
    float m_fSearchRadius = 0.4f;
    float m_fRepulsion = 0.3f;
    int m_nIterations = 10;
    int m_nKeepOldData = 0;
};
