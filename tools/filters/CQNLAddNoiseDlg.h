#pragma once
// Modal dialog 370 "Add Noise": the noise amplitude (1137, mm), the axes it moves along (X 1088, Y
// 1089, Z 1090) and "Keep old data" (1087). The members start with the values the commands open it
// with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CQNLAddNoiseDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 370,
        IDC_DISTANCE = 1137,
        IDC_X = 1088,
        IDC_Y = 1089,
        IDC_Z = 1090,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CQNLAddNoiseDlg();

    // Opens at the top right of the main window, as the other small parameter dialogs.
    bool OnInitDialog() override;

    float m_fDistance = 1.0f;
    int m_nX = 1;
    int m_nY = 1;
    int m_nZ = 0;
    int m_nKeepOldData = 0;
};
