/*
 * Ties seven controls to the members that hold the detection parameters, and after the base set-up
 * disables the all-points box, whose member starts at 0.
 */
#include "tools/detection/CDetectPreplineDlg.h"

CDetectPreplineDlg::CDetectPreplineDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_AVERAGE_BOX, &m_fAverageBox);
    BindFloat(IDC_NEIGHBOURHOOD, &m_fNeighbourhood);
    BindInt(IDC_SECTIONS, &m_nSections);
    BindFloat(IDC_SEPARATION, &m_fSeparation);
    BindFloat(IDC_APPROX_BOX, &m_fApproxBox);
    BindFloat(IDC_Z_CUT, &m_fZCut);
    BindCheck(IDC_ALL_POINTS, &m_nAllPoints);
}

bool CDetectPreplineDlg::OnInitDialog()
{
    const bool result = CQNLValueDlg::OnInitDialog();
    EnableDlgItem(IDC_ALL_POINTS, false);
    return result;
}
