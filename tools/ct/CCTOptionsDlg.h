#pragma once
// Modal dialog 381 "CT-Options": the subvoxeling settings of one CT image stack, the global
// threshold in percent (edit 1394), the neighbourhood in cubes (edit 1392, 0 to 100; 0 turns
// the refinement off) and the calibration factor (edit 1393).

#include "tools/parameters/CQNLValueDlg.h"

class CCTOptionsDlg : public CQNLValueDlg {
public:
    enum { IDD = 381, IDC_NEIGHBOURHOOD = 1392, IDC_CALIBRATION = 1393, IDC_THRESHOLD = 1394 };

    CCTOptionsDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_THRESHOLD, &m_fThreshold);
        BindInt(IDC_NEIGHBOURHOOD, &m_nNeighbourhood);
        BindFloat(IDC_CALIBRATION, &m_fCalibration);
    }

    float m_fThreshold = 0;
    int m_nNeighbourhood = 0;
    float m_fCalibration = 0;
};
