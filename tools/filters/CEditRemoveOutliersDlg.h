#pragma once
// Modal dialog 337 "Remove Outliers": the grow radius (1330, a multiple of the average point
// distance), the minimum part size (1331, points or triangles) and "Keep old data" (1015). It opens
// with its right edge 3 pixels left of the view's right edge, level with the view's top. The
// members start with the values the commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CEditRemoveOutliersDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 337,
        IDC_GROW_RADIUS = 1330,
        IDC_MIN_SIZE = 1331,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CEditRemoveOutliersDlg();

    bool OnInitDialog() override;

    float m_fGrowRadius = 2.0f;
    int m_nMinSize = 1000;
    int m_nKeepOldData = 0;
};
