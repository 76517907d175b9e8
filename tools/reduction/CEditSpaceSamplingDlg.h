#pragma once
// Modal dialog 350 "Space Sampling": the sample radius (1330, a multiple of the average point
// distance), "Smoothing:" (1005) and "Keep old data" (1015). The members start with the values the
// commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CEditSpaceSamplingDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 350,
        IDC_SAMPLE_RADIUS = 1330,
        IDC_SMOOTHING = 1005,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CEditSpaceSamplingDlg();

    float m_fSampleRadius = 3.0f;
    int m_nSmoothing = 1;
    int m_nKeepOldData = 0;
};
