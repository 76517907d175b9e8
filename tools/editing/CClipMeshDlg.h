#pragma once
// Modal dialog 386 "Clip Mesh": the plane that clips a mesh, as a "Center" point (edits 1224 to
// 1226) and a "Normal" direction (edits 1154 to 1156). The caller sets the six floats before
// DoModal and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CClipMeshDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 386,
        IDC_CENTER_X = 1224,
        IDC_CENTER_Y = 1225,
        IDC_CENTER_Z = 1226,
        IDC_NORMAL_X = 1154,
        IDC_NORMAL_Y = 1155,
        IDC_NORMAL_Z = 1156,
    };

    // A value that is no number is refused with a message and the dialog stays open.
    CClipMeshDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_CENTER_X, &m_fCenterX);
        BindFloat(IDC_CENTER_Y, &m_fCenterY);
        BindFloat(IDC_CENTER_Z, &m_fCenterZ);
        BindFloat(IDC_NORMAL_X, &m_fNormalX);
        BindFloat(IDC_NORMAL_Y, &m_fNormalY);
        BindFloat(IDC_NORMAL_Z, &m_fNormalZ);
    }

    float m_fCenterX = 0.0f;
    float m_fCenterY = 0.0f;
    float m_fCenterZ = 0.0f;
    float m_fNormalX = 0.0f;
    float m_fNormalY = 0.0f;
    float m_fNormalZ = 0.0f;

};
