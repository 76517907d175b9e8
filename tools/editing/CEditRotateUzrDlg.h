#pragma once
// Modal dialog 335 "UZR Rotate": the vertical rotation axis x = X (1224), z = Z (1226) and the
// angle step between two scans (1263, degrees).

#include "tools/parameters/CQNLValueDlg.h"

class CEditRotateUzrDlg : public CQNLValueDlg {
public:
    enum { IDD = 335, IDC_X = 1224, IDC_Z = 1226, IDC_DELTA_ANGLE = 1263 };

    CEditRotateUzrDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_X, &m_fX);
        BindFloat(IDC_Z, &m_fZ);
        BindFloat(IDC_DELTA_ANGLE, &m_fDeltaAngle);
    }

    float m_fX = 0.0f;
    float m_fZ = 0.0f;
    float m_fDeltaAngle = 0.0f;
};
