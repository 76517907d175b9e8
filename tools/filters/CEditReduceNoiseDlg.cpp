#include "tools/filters/CEditReduceNoiseDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CEditReduceNoiseDlg::CEditReduceNoiseDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SAMPLE_RADIUS, &m_fSampleRadius);
    BindFloat(IDC_MAX_DISTANCE, &m_fMaxDistance);
    BindCheck(IDC_KEEP_NORMALS, &m_nKeepNormals);
    BindCheck(IDC_KEEP_CONFIDENCE, &m_nKeepConfidence);
    BindFloat(IDC_CYLINDER_RADIUS, &m_fCylinderRadius);
    BindFloat(IDC_CYLINDER_LENGTH, &m_fCylinderLength);
    BindFloat(IDC_SMOOTH_SAMPLE_RADIUS, &m_fSmoothSampleRadius);
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindFloat(IDC_LIMIT, &m_fLimit);
    BindFloat(IDC_NRV_DIFFERENCE, &m_fNrvDifference);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}
