/*
 * Binds the flip options to their check boxes; the keep option starts with the toolbox command's
 * default.
 */
#include "tools/editing/CEditFlipCoordsDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CEditFlipCoordsDlg::CEditFlipCoordsDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindCheck(IDC_X, &m_nX);
    BindCheck(IDC_Y, &m_nY);
    BindCheck(IDC_Z, &m_nZ);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
