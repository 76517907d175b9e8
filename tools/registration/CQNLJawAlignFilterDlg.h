#pragma once
// Modal dialog 426 "Filter Scans" of the grid-scan filter: smoothing mask (edit 1525, pixels),
// skip (1526, pixels), meshing factor (1133), minimum size of a part kept (1134, triangles) and
// "Keep Old Data" (1087). All members start at 0; the caller sets them before DoModal and reads
// them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CQNLJawAlignFilterDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 426,
        IDC_SMOOTHING_MASK = 1525,
        IDC_SKIP = 1526,
        IDC_MESHING_FACTOR = 1133,
        IDC_MIN_SIZE_SPLIT = 1134,
        IDC_KEEP_OLD_DATA = 1087
    };

    CQNLJawAlignFilterDlg() : CQNLValueDlg(IDD)
    {
        BindInt(IDC_SMOOTHING_MASK, &m_nSmoothingMask);
        BindFloat(IDC_MESHING_FACTOR, &m_fMeshingFactor);
        BindInt(IDC_MIN_SIZE_SPLIT, &m_nMinSizeSplit);
        BindInt(IDC_SKIP, &m_nSkip);
        BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    int m_nSmoothingMask = 0;
    float m_fMeshingFactor = 0.0f;
    int m_nMinSizeSplit = 0;
    int m_nSkip = 0;
    int m_nKeepOldData = 0;
};
