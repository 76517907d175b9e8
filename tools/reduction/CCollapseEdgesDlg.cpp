/*
 * Ties the edge length and two check boxes to public members by address.
 */
#include "tools/reduction/CCollapseEdgesDlg.h"

CCollapseEdgesDlg::CCollapseEdgesDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_MAX_EDGE_LENGTH, &m_fMaxEdgeLength);
    BindCheck(IDC_ONLY_BOUNDARIES, &m_nOnlyBoundaries);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
