#pragma once
// Modal dialog 442 "Filter Meshes": the minimum angle (1586, degrees), the normal and vertex
// iterations (1589, 1590) and "Keep old data" (1087). The members start with the values the
// commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CFilterMeshDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 442,
        IDC_MIN_ANGLE = 1586,
        IDC_ITERATIONS_NRV = 1589,
        IDC_ITERATIONS_VERTEX = 1590,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CFilterMeshDlg();

    float m_fMinAngle = 50.0f;
    int m_nIterationsNrv = 10;
    int m_nIterationsVertex = 5;
    int m_nKeepOldData = 0;
};
