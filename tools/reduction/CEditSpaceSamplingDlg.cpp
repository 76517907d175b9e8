/*
 * Binds three controls to members, first replacing the keep-old-data start value with the toolbox
 * command's default.
 */
#include "tools/reduction/CEditSpaceSamplingDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CEditSpaceSamplingDlg::CEditSpaceSamplingDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SAMPLE_RADIUS, &m_fSampleRadius);
    BindCheck(IDC_SMOOTHING, &m_nSmoothing);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
