/*
 * Binds the neighbourhood and the keep option, which starts with the toolbox command's default.
 */
#include "tools/editing/CEditIsectDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CEditIsectDlg::CEditIsectDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_NEIGHBORHOOD, &m_fNeighborhood);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
