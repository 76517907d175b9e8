/*
 * Binds the thinning factor and a check box, whose start value comes from the application-wide
 * default.
 */
#include "tools/reduction/CThinObjDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CThinObjDlg::CThinObjDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindInt(IDC_FACTOR, &m_nThinFactor);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
