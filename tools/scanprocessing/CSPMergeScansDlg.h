#pragma once
// Modal dialog 477 "Merge Scans" of the scan processing: the removal of overlaps (merge radius
// and cylinder length in mm) before the scans are merged. It needs point normals: without them
// (the opener's m_bNormals) "Remove Overlaps" is unchecked and disabled with both fields.

#include "tools/parameters/CQNLValueDlg.h"

class CSPMergeScansDlg : public CQNLValueDlg {
public:
    enum { IDD = 477, IDC_OVERLAPS_ON = 1005, IDC_MERGE_RADIUS = 1608, IDC_CYL_LENGTH = 1609, IDC_KEEP_OLD_DATA = 1087 };

    CSPMergeScansDlg();

    bool OnInitDialog() override;

    // The merge radius when the overlaps are removed and the scans have normals, else -1.
    float MergeRadiusArg() const { return m_nRemoveOverlaps && m_bNormals ? m_fMergeRadius : -1.0f; }

    int m_nRemoveOverlaps = 1;
    float m_fMergeRadius = 0.07f;
    float m_fCylLength = 0.2f;
    int m_nKeepOldData = 0;
    bool m_bNormals = false;

private:
    void UpdateStates();
};
