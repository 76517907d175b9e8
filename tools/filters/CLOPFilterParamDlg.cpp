#include "tools/filters/CLOPFilterParamDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CLOPFilterParamDlg::CLOPFilterParamDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SAMPLE_RADIUS, &m_fSampleRadius);
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindFloat(IDC_REPULSION, &m_fRepulsion);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
