#pragma once
// Modal dialog 355 "Mesh Points" of the Velt cloud meshing: the cube size (edit 1080) and the
// projection radius (edit 1081), both multiples of the average point distance from 0 to 1000,
// and "Keep old data" (1015). All start at 0; the opener sets them and reads them after IDOK.
// It opens at the top right of the main window.

#include "tools/parameters/CQNLValueDlg.h"

class CVeltMeshingDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 355,
        IDC_KEEP_OLD_DATA = 1015,
        IDC_CUBE_SIZE = 1080,
        IDC_PROJECTION_RADIUS = 1081,
    };

    explicit CVeltMeshingDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;

    int m_nKeepOldData = 0;
    float m_fCubeSize = 0.0f;
    float m_fProjectionRadius = 0.0f;
};
