#pragma once
// Modal dialog 419 "Partly Reduced Coping": the reduction distance in mm (edit 1087) of the
// partly reduced coping's offset table, asked when the caller gives no distance.

#include "tools/parameters/CQNLValueDlg.h"

class CVorlo_PartlyRedCopingDlg : public CQNLValueDlg {
public:
    enum { IDD = 419, IDC_DISTANCE = 1087 };

    CVorlo_PartlyRedCopingDlg() : CQNLValueDlg(IDD) { BindFloat(IDC_DISTANCE, &m_fDistance); }

    float m_fDistance = 0.3f;
};
