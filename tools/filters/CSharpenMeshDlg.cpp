/*
 * Binds each field to its control at construction and replaces the header's 0 for keeping old data
 * with the toolbox default.
 */
#include "tools/filters/CSharpenMeshDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CSharpenMeshDlg::CSharpenMeshDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindFloat(IDC_MIN_ANGLE, &m_fMinAngle);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindInt(IDC_MIN_SIZE, &m_nMinSize);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
