/*
 * Shows the bound check, then sets a non-empty caption as title.
 */
#include "tools/parameters/CKODDlg.h"

bool CKODDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    return true;
}
