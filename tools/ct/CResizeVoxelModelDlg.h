#pragma once
// Modal dialog 361 "Re-Sample Voxelmodel": the working resolution of one CT image stack in x
// (edit 1010), y (1011) and the number of working slices (1012), each accepted from 2 to 10000
// pixels. The opener presets the stack's current resolution and applies the values after OK.

#include "tools/parameters/CQNLValueDlg.h"

class CResizeVoxelModelDlg : public CQNLValueDlg {
public:
    enum { IDD = 361, IDC_RES_X = 1010, IDC_RES_Y = 1011, IDC_RES_Z = 1012 };

    CResizeVoxelModelDlg();

    int m_nResX = 0;
    int m_nResY = 0;
    int m_nResZ = 0;
};
