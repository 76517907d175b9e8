#pragma once
// Modal dialog 183 of the meshing of a cloud with its normals: cube size (edit 1080), the
// distance radius (1081), the plane-fit radius (1079), all in mm, and "Keep old data" (1015).
// The window title comes from m_Title ("Mesh Points Using Normals"), not from the template;
// the dialog opens with its right edge on the main window's right edge, level with the
// active view's top.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CSurfRecDlg : public CQNLValueDlg {
public:
    enum { IDD = 183, IDC_CUBE_SIZE = 1080, IDC_CALC_DIST = 1081, IDC_FIT_PLANE = 1079, IDC_KEEP_OLD_DATA = 1015 };

    CSurfRecDlg();

    bool OnInitDialog() override;

    int m_nKeepOldData = 0;
    float m_fCubeSize = 0.0f;
    float m_fCalcDistRadius = 0.0f;
    float m_fFitPlaneRadius = 0.0f;
    std::string m_Title = "Mesh Points Using Normals";
};
