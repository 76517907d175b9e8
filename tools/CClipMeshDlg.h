#pragma once
// Modal dialog 386 "Clip Mesh": the plane that clips a mesh, as a "Center" point (edits 1224 to
// 1226) and a "Normal" direction (edits 1154 to 1156). The caller sets the six floats before
// DoModal and reads them after IDOK.

#include "platform/CQNLDialog.h"

class CClipMeshDlg : public CQNLDialog {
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

    CClipMeshDlg() : CQNLDialog(IDD) {}

    bool OnInitDialog() override;
    // Takes the six values; one that is no number is refused with a message and the dialog
    // stays open.
    void OnOK() override;

    float m_fCenterX = 0.0f;
    float m_fCenterY = 0.0f;
    float m_fCenterZ = 0.0f;
    float m_fNormalX = 0.0f;
    float m_fNormalY = 0.0f;
    float m_fNormalZ = 0.0f;

private:
    // The members in the order of the ids below.
    float* const m_pValues[6] = {&m_fCenterX, &m_fCenterY, &m_fCenterZ, &m_fNormalX, &m_fNormalY, &m_fNormalZ};
    static constexpr int kIds[6] = {IDC_CENTER_X, IDC_CENTER_Y, IDC_CENTER_Z, IDC_NORMAL_X, IDC_NORMAL_Y, IDC_NORMAL_Z};
};
