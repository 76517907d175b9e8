#include "tools/editing/CStitchPatchDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CStitchPatchDlg::CStitchPatchDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_OVERLAP_RADIUS, &m_fOverlapRadius);
    BindFloat(IDC_SAMPLE_RADIUS, &m_fSampleRadius);
    BindFloat(IDC_FILTER_RADIUS, &m_fFilterRadius);
    BindFloat(IDC_MESHING_RADIUS, &m_fMeshingRadius);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
