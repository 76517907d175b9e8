/*
 * Ties three check boxes to int members and positions the dialog once the base class has
 * initialised it, leaving the rest to that base.
 */
#include "tools/registration/CQNLJawAlignPartRegiDlg.h"

#include "app/view/ToolDialogPlacement.h"

CQNLJawAlignPartRegiDlg::CQNLJawAlignPartRegiDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_PRE_REGISTRATION, &m_nPreRegistration);
    BindCheck(IDC_BEST_FIT, &m_nBestFit);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CQNLJawAlignPartRegiDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtMainWindowRightEdge(*this);
    return true;
}
