/*
 * Ties the five fields to their controls once, in the constructor; the keep-old-data default is
 * fetched at that moment, so a later change of it does not reach an existing dialog.
 */
#include "tools/filters/CQNLAddNoiseDlg.h"

#include "app/view/ToolDialogPlacement.h"
#include "commands/geometry/CQNLToolboxCommand.h"

CQNLAddNoiseDlg::CQNLAddNoiseDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_DISTANCE, &m_fDistance);
    BindCheck(IDC_X, &m_nX);
    BindCheck(IDC_Y, &m_nY);
    BindCheck(IDC_Z, &m_nZ);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CQNLAddNoiseDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceParameterDialog(*this);
    return true;
}
