#pragma once
// Modal dialog 230 "Mesh Unstructured Points" of the iso-surface meshing: the Riemann radius
// (edit 1082), the plane radius (1079), the cube size (1080) and the projection radius (1081),
// each in average point distances, the smoothing factor (1083, 0 to 1) and "Keep old data"
// (1015). The caller sets the values before DoModal and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CTriangulationMSTDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 230,
        IDC_RIEMANN = 1082,
        IDC_PLANE = 1079,
        IDC_CUBE_SIZE = 1080,
        IDC_PROJECTION = 1081,
        IDC_SMOOTHING = 1083,
        IDC_KEEP_OLD_DATA = 1015
    };

    CTriangulationMSTDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_RIEMANN, &m_fRiemannRadius);
        BindFloat(IDC_PLANE, &m_fPlaneRadius);
        BindFloat(IDC_CUBE_SIZE, &m_fCubeSize);
        BindFloat(IDC_PROJECTION, &m_fProjectionRadius);
        BindFloat(IDC_SMOOTHING, &m_fSmoothing);
        BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    float m_fRiemannRadius = 2.8f;
    float m_fPlaneRadius = 3.5f;
    float m_fCubeSize = 1.2f;
    float m_fProjectionRadius = 3.0f;
    float m_fSmoothing = 0.5f;
    int m_nKeepOldData = 0;
};
