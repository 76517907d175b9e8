/*
 * Ties four number fields and one check box to the members holding their values, through
 * CQNLValueDlg's binding calls.
 */
#include "tools/detection/CFitDetectLineDlg.h"

CFitDetectLineDlg::CFitDetectLineDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_MAX_DEVIATION, &m_fMaxDeviation);
    BindInt(IDC_MIN_POINTS, &m_nMinPoints);
    BindFloat(IDC_GROW_RADIUS, &m_fGrowRadius);
    BindFloat(IDC_INITIAL_RADIUS, &m_fInitialRadius);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
