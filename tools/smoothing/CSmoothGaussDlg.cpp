/*
 * Ties the Gaussian smoothing's fields to the members in the constructor; "Keep Old Data" starts
 * from the toolbox default, not the header's 0.
 */
#include "tools/smoothing/CSmoothGaussDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CSmoothGaussDlg::CSmoothGaussDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindFloat(IDC_POSITIVE_SCALE, &m_fPositiveScale);
    BindFloat(IDC_NEGATIVE_SCALE, &m_fNegativeScale);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
