#pragma once
// Modal dialog 416 "Create Model" of the model with insertable stumps: root length and root
// angle, and "Keep Old Data". The caller sets the members before DoModal and reads them after
// IDOK.

#include "resources/ModelCreationIds.h"
#include "tools/parameters/CQNLValueDlg.h"

class CCreateModelDlg : public CQNLValueDlg {
public:
    enum { IDD = IDD_CREATE_MODEL };

    CCreateModelDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_CM_ROOT_LENGTH, &m_fRootLength);
        BindFloat(IDC_CM_ROOT_ANGLE, &m_fRootAngle);
        BindCheck(IDC_CM_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    float m_fRootLength = 0.0f;
    float m_fRootAngle = 0.0f;
    int m_nKeepOldData = 0;
};
