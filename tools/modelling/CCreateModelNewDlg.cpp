/*
 * Binds the number fields and the check box to members, and carries the two radio groups by hand
 * as offsets from each group's first button.
 */
#include "tools/modelling/CCreateModelNewDlg.h"

CCreateModelNewDlg::CCreateModelNewDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_CM_ROOT_LENGTH, &m_fRootLength);
    BindFloat(IDC_CM_ROOT_ANGLE, &m_fRootAngle);
    BindFloat(IDC_CM_DISTANCE, &m_fDistance);
    BindFloat(IDC_CM_ENLARGEMENT, &m_fEnlargement);
    BindFloat(IDC_CM_THICKNESS, &m_fThickness);
    BindFloat(IDC_CM_HOLE_RADIUS, &m_fHoleRadius);
    BindCheck(IDC_CM_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CCreateModelNewDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    // A negative choice leaves the group as it is; 1 checks the second button, so the ids must be
    // consecutive.
    if (m_nConeAxis >= 0)
        CheckRadioButton(IDC_CM_AXIS_STUMP, IDC_CM_AXIS_Z, IDC_CM_AXIS_STUMP + m_nConeAxis);
    if (m_nManufacturingType >= 0)
        CheckRadioButton(IDC_CM_MILLING, IDC_CM_RP, IDC_CM_MILLING + m_nManufacturingType);
    return true;
}

void CCreateModelNewDlg::OnOK()
{
    const int axis = GetCheckedRadioButton(IDC_CM_AXIS_STUMP, IDC_CM_AXIS_Z);
    const int type = GetCheckedRadioButton(IDC_CM_MILLING, IDC_CM_RP);
    // 0 means no button is checked and is stored as -1.
    m_nConeAxis = axis ? axis - IDC_CM_AXIS_STUMP : -1;
    m_nManufacturingType = type ? type - IDC_CM_MILLING : -1;
    CQNLValueDlg::OnOK();
}
