#pragma once
// Modal dialog 441 "Sharpen mesh": the search radius (1585, in average edge lengths), the
// minimum angle (1586, degrees), the iterations (1587), the minimum feature size (1588,
// triangles) and "Keep old data" (1087). The members start with the values the command opens it
// with; "Keep old data" starts from the "KOD" setting.

#include "tools/parameters/CQNLValueDlg.h"

class CSharpenMeshDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 441,
        IDC_SEARCH_RADIUS = 1585,
        IDC_MIN_ANGLE = 1586,
        IDC_ITERATIONS = 1587,
        IDC_MIN_SIZE = 1588,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CSharpenMeshDlg();

    float m_fSearchRadius = 1.5f;
    float m_fMinAngle = 30.0f;
    int m_nIterations = 50;
    int m_nMinSize = 100;
    int m_nKeepOldData = 0;
};
