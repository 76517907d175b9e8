#pragma once
// Modal dialog 410 "Stitch Meshes": "Reinforcement:" in mm (1280), the connection type as a
// radio group (1010 "Straight", 1011 "Crown Reinforced", 1012 "Inlay Reinforced"; index 0 to
// 2), "Flip Result" (1088) and "Keep old data" (1087). The caller sets the members before
// DoModal and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CStitchMeshesDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 410,
        IDC_REINFORCEMENT = 1280,
        IDC_STRAIGHT = 1010,
        IDC_CROWN_REINFORCED = 1011,
        IDC_INLAY_REINFORCED = 1012,
        IDC_FLIP = 1088,
        IDC_KEEP_OLD_DATA = 1087
    };

    CStitchMeshesDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    float m_fReinforcement = 0.0f;
    int m_nFlip = 0;
    int m_nKeepOldData = 0;
    // 0 straight, 1 crown reinforced, 2 inlay reinforced; -1 until the caller sets it.
    int m_nType = -1;
};
