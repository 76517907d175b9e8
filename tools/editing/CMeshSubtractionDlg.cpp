/*
 * Binds three number fields and a check box to members by address, with the check box starting
 * from the toolbox default.
 */
#include "tools/editing/CMeshSubtractionDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CMeshSubtractionDlg::CMeshSubtractionDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_MAX_DIFFERENCE, &m_fMaxDifference);
    BindFloat(IDC_MAX_NRV_DIFF, &m_fMaxNrvDiff);
    BindInt(IDC_MIN_SIZE, &m_nMinSize);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
