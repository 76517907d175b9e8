#include "tools/filters/CFilterMeshDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CFilterMeshDlg::CFilterMeshDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_MIN_ANGLE, &m_fMinAngle);
    BindInt(IDC_ITERATIONS_NRV, &m_nIterationsNrv);
    BindInt(IDC_ITERATIONS_VERTEX, &m_nIterationsVertex);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
