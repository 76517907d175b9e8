#pragma once
// Modal dialog 436 "Mesh Subtraction": maximum difference (1462, mm), maximum normal difference
// (1464, degrees), minimum size (1466, triangles) and "Keep old data" (1015). The members start
// with the values the commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CMeshSubtractionDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 436,
        IDC_MAX_DIFFERENCE = 1462,
        IDC_MAX_NRV_DIFF = 1464,
        IDC_MIN_SIZE = 1466,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CMeshSubtractionDlg();

    float m_fMaxDifference = 0.05f;
    float m_fMaxNrvDiff = 45.0f;
    int m_nMinSize = 1000;
    int m_nKeepOldData = 0;
};
