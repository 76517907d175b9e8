/*
 * Runs the general smoothing dialog along two paths: numbers and checks are bound in the
 * constructor, while the two radio choices are set in OnInitDialog and fetched in OnOK.
 */
#include "tools/smoothing/CSmoothMetaDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CSmoothMetaDlg::CSmoothMetaDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindFloat(IDC_LIMIT, &m_fLimit);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindCheck(IDC_NON_SHRINKING, &m_nNonShrinking);
    BindCheck(IDC_ALONG_NORMALS, &m_nAlongNormals);
    BindCheck(IDC_TOPOLOGY_CHECK, &m_nTopologyCheck);
}

bool CSmoothMetaDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    // The first two ids bound the group, so each pair needs neighbouring ids: 1574 and 1575 here,
    // 1579 and 1580 below.
    CheckRadioButton(IDC_AVERAGE, IDC_MEDIAN, m_bMedian ? IDC_MEDIAN : IDC_AVERAGE);
    CheckRadioButton(IDC_RADIUS, IDC_EDGE, m_bEdge ? IDC_EDGE : IDC_RADIUS);
    // Topology check and neighbour choice only matter for meshes.
    if (!m_bHasMesh)
        for (int id : {IDC_TOPOLOGY_CHECK, IDC_NEIGHBORS, IDC_RADIUS, IDC_EDGE})
            EnableDlgItem(id, false);
    return true;
}

void CSmoothMetaDlg::OnOK()
{
    // Read before the base OnOK, while the buttons can still be queried.
    m_bEdge = GetCheckedRadioButton(IDC_RADIUS, IDC_EDGE) == IDC_EDGE ? 1 : 0;
    m_bMedian = GetCheckedRadioButton(IDC_AVERAGE, IDC_MEDIAN) == IDC_MEDIAN ? 1 : 0;
    CQNLValueDlg::OnOK();
}
