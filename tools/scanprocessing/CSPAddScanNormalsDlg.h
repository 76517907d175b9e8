#pragma once
// Modal dialog 481 "Add Scan Normals" of the scan processing: the sample radius (edit 1443, a
// multiple of the average point distance), "Merge Scans:" (1016: the scans are merged before
// the normals are computed) and "Keep old data" (1015). "Merge Scans:" is checked and enabled
// exactly when the opener selected more than one scan (m_nScans).

#include "core/model/CQNLBase.h"
#include "tools/parameters/CQNLValueDlg.h"

class CSPAddScanNormalsDlg : public CQNLValueDlg, public CQNLBase {
public:
    enum { IDD = 481, IDC_SAMPLE_RADIUS = 1443, IDC_MERGE_SCANS = 1016, IDC_KEEP_OLD_DATA = 1015 };

    CSPAddScanNormalsDlg();

    bool OnInitDialog() override;

    float m_fSampleRadius = 10.0f;
    int m_nMergeScans = 0;
    int m_nKeepOldData = 0;
    int m_nScans = 0;
};
