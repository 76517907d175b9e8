#pragma once
// Modal dialog 475 "Stitch Patch": "Overlap Radius:" in mm (1606), "Sample Radius:" (1591) and
// "Filter Radius:" (1592) in mm, "Meshing Radius:" as a multiple of the sample radius (1607)
// and "Keep old data" (1087). The opener sets the members before DoModal and reads them after
// IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CStitchPatchDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 475,
        IDC_OVERLAP_RADIUS = 1606,
        IDC_SAMPLE_RADIUS = 1591,
        IDC_FILTER_RADIUS = 1592,
        IDC_MESHING_RADIUS = 1607,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CStitchPatchDlg();

    float m_fOverlapRadius = 0.0f;
    float m_fSampleRadius = -1.0f;
    float m_fFilterRadius = -1.0f;
    float m_fMeshingRadius = 3.0f;
    int m_nKeepOldData = 0;
};
