#pragma once
// Modal dialog 174 "Reduce Mesh" of the tolerance reduction: "Tolerance:" (edit 1017, mm),
// "Triangle Quality:" (edit 1184, accepted between 0 and 1), "Fixed Boundary:" (check box
// 1005) and "Max. Sidelength:" (edit 1185, negative: no limit). The opener sets the members
// before DoModal and reads them after OK. An information picture (1127) beside "Tolerance:"
// explains the tolerance in its tool tip. The dialog opens with its right edge on the main
// window's right edge, level with the active view's top.

#include "tools/parameters/CQNLValueDlg.h"

class CReduceSTLDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 174,
        IDC_TOLERANCE = 1017,
        IDC_QUALITY = 1184,
        IDC_MAX_SIDE = 1185,
        IDC_FIXED_BOUNDARY = 1005,
        IDC_TOLERANCE_INFO = 1127,
    };

    CReduceSTLDlg();

    // The picture's tip (shown at once, for 100 s, 10 pixels of margin) and the placement.
    bool OnInitDialog() override;

    float m_fTolerance = 0.0f;
    float m_fQuality = 0.0f;
    float m_fMaxSideLength = -1.0f;
    int m_nFixedBoundary = 1;
};
