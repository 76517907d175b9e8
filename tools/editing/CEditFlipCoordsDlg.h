#pragma once
// Modal dialog 383 "Flip": the coordinates to negate (X 1005, Y 1006, Z 1007) and "Keep old data"
// (1087). The members start with the values the commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CEditFlipCoordsDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 383,
        IDC_X = 1005,
        IDC_Y = 1006,
        IDC_Z = 1007,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CEditFlipCoordsDlg();

    int m_nX = 0;
    int m_nY = 0;
    int m_nZ = 1;
    int m_nKeepOldData = 0;
};
