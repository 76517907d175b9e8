#pragma once
// Modal dialog 393 "Mesh Cloud" of the meta meshing: sample radius (1330, a multiple of the average
// point distance), smoothing (1284, 0 none to 3 max), split limit (1288, points, below 0 the
// largest part), tolerance (1424, mm), maximum hole size (1425, mm²) and "Keep old data" (1087). It
// opens with its right edge 3 pixels left of the view's right edge, one pixel above its top. The
// members start with the values the commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CMeshMetaDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 393,
        IDC_SAMPLE_RADIUS = 1330,
        IDC_SMOOTHING = 1284,
        IDC_SPLIT_LIMIT = 1288,
        IDC_TOLERANCE = 1424,
        IDC_MAX_HOLESIZE = 1425,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CMeshMetaDlg();

    bool OnInitDialog() override;

    float m_fSampleRadius = 1.0f;
    int m_nSmoothing = 1;
    int m_nSplitLimit = 1000;
    float m_fTolerance = 0.005f;
    float m_fMaxHoleSize = 7.0f;
    int m_nKeepOldData = 0;
};
