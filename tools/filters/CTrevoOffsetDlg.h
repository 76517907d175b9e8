#pragma once
// Modal dialog 471 "Trevo Offset": offset percentage (1601), transition (1602, mm), wall thickness
// (1133, mm), "Smoothing:" (1603) and "Keep Old Data" (1087), which starts off whatever the
// program's keep-old-data default. The members start with the values the commands open it with; an
// opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CTrevoOffsetDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 471,
        IDC_OFFSET_PERCENTAGE = 1601,
        IDC_TRANSITION = 1602,
        IDC_WALL_THICKNESS = 1133,
        IDC_SMOOTHING = 1603,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CTrevoOffsetDlg();

    float m_fOffsetPercentage = 150.0f;
    float m_fTransition = 1.0f;
    float m_fWallThickness = 0.6f;
    int m_nSmoothing = 1;
    int m_nKeepOldData = 0;
};
