/*
 * Ties the dialog's one edit field to m_fSearchRadius through CQNLValueDlg.
 */
#include "tools/detection/CFitDetectCylinderDlg.h"

CFitDetectCylinderDlg::CFitDetectCylinderDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
}
