/*
 * Only binds fields to controls; no default is fetched, so the in-class values stand until an
 * opener changes them.
 */
#include "tools/filters/CTrevoOffsetDlg.h"


CTrevoOffsetDlg::CTrevoOffsetDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_OFFSET_PERCENTAGE, &m_fOffsetPercentage);
    BindFloat(IDC_TRANSITION, &m_fTransition);
    BindFloat(IDC_WALL_THICKNESS, &m_fWallThickness);
    BindCheck(IDC_SMOOTHING, &m_nSmoothing);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
