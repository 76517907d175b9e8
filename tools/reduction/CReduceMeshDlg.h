#pragma once
// Modal dialog 430 "Reduce Mesh": the target triangle count (edit 1529 "Number of Triangles:")
// beside the label 1528 ("of %d", set by the opener), the vertex placement as a radio group
// (1531 "Edge Midpoint", index 0; 1534 "Optimized QEM", index 1) and the checks "Reduce Border
// Edges" (1596), "Triangle-Size-Weighted QEM" (1595) and "Keep old data" (1087). The checks
// start unchecked and the placement at -1; the dialog opens with "Edge Midpoint" checked, its
// right edge 3 pixels left of the view's right edge and its top one pixel above the view's.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CReduceMeshDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 430,
        IDC_OF_COUNT = 1528,
        IDC_TRIANGLES = 1529,
        IDC_EDGE_MIDPOINT = 1531,
        IDC_OPTIMIZED_QEM = 1534,
        IDC_SIZE_WEIGHTED = 1595,
        IDC_REDUCE_BORDER = 1596,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CReduceMeshDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nTriangles = 0;
    std::string m_sOfCount;
    int m_nPlacement = -1;
    int m_nReduceBorder = 0;
    int m_nSizeWeighted = 0;
    int m_nKeepOldData = 0;
};
