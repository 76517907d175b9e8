#pragma once
// Modal dialog 409 "Detect Line": the initial search radius (1461), grow radius (1458) and
// maximum deviation (1459), each a multiple of the cloud's average point distance, the least
// number of points of a line (1460) and "Keep old data" (1087). The opener presets the fields.

#include "tools/parameters/CQNLValueDlg.h"

class CFitDetectLineDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 409,
        IDC_GROW_RADIUS = 1458,
        IDC_MAX_DEVIATION = 1459,
        IDC_MIN_POINTS = 1460,
        IDC_INITIAL_RADIUS = 1461,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CFitDetectLineDlg();

    float m_fMaxDeviation = 0.0f;
    int m_nMinPoints = 0;
    float m_fGrowRadius = 0.0f;
    float m_fInitialRadius = 0.0f;
    int m_nKeepOldData = 0;
};
