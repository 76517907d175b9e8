#pragma once
// Modal dialog 174 "Reduce Mesh" of the tolerance reduction: "Tolerance:" (edit 1017, mm),
// "Triangle Quality:" (edit 1184, accepted between 0 and 1), "Fixed Boundary:" (check box
// 1005) and "Max. Sidelength:" (edit 1185, negative: no limit). The opener sets the members
// before DoModal and reads them after OK. The dialog opens with its right edge on the right
// edge of the active view, level with the view's top.

#include "tools/parameters/CQNLValueDlg.h"

class CReduceSTLDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 174,
        IDC_TOLERANCE = 1017,
        IDC_QUALITY = 1184,
        IDC_MAX_SIDE = 1185,
        IDC_FIXED_BOUNDARY = 1005,
    };

    CReduceSTLDlg();

    bool OnInitDialog() override;

    float m_fTolerance = 0.0f;
    float m_fQuality = 0.0f;
    float m_fMaxSideLength = -1.0f;
    int m_nFixedBoundary = 1;
};
