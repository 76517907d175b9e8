#pragma once
// Modal dialog 425 "Unify Z-Level" of the stumps: the level's distance below the preparation
// lines, "Just Clipping" and "Keep old data". The caller sets the members before DoModal and
// reads them after IDOK.

#include "resources/ModelCreationIds.h"
#include "tools/parameters/CQNLValueDlg.h"

class CUnifyZLevelDlg : public CQNLValueDlg {
public:
    enum { IDD = IDD_UNIFY_Z_LEVEL };

    CUnifyZLevelDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_UZ_DISTANCE, &m_fDistance);
        BindCheck(IDC_UZ_JUST_CLIPPING, &m_nJustClipping);
        BindCheck(IDC_UZ_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    float m_fDistance = 0.0f;
    int m_nJustClipping = 0;
    int m_nKeepOldData = 0;
};
