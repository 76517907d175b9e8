#pragma once
// Modal dialog 289 "Build 2D Pointcloud": the iso level in percent (edit 1017) at which the
// contour of the shown slice is traced.

#include "tools/parameters/CQNLValueDlg.h"

class CBuild2DPointCloudDlg : public CQNLValueDlg {
public:
    enum { IDD = 289, IDC_THRESHOLD = 1017 };

    CBuild2DPointCloudDlg() : CQNLValueDlg(IDD) { BindFloat(IDC_THRESHOLD, &m_fThreshold); }

    float m_fThreshold = 0;
};
