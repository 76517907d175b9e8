#pragma once
// Modal dialog 404 "Collapse Mesh Edges": the longest edge to collapse as a factor of the
// average edge length (edit 1452 "Max. Edge Length:", shown with "* avg. ptdistance"), "Only
// boundaries" (1453) and "Keep old data" (1015). All three start at 0; the opener sets them and
// reads them back after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CCollapseEdgesDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 404,
        IDC_MAX_EDGE_LENGTH = 1452,
        IDC_ONLY_BOUNDARIES = 1453,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CCollapseEdgesDlg();

    int m_nKeepOldData = 0;
    int m_nOnlyBoundaries = 0;
    float m_fMaxEdgeLength = 0.0f;
};
