/*
 * Binds the stage boxes and fields to members and keeps the enabled state of the fields in line
 * with the boxes. Clicks on a box that governs other fields, and the opening of the dialog, lead
 * to UpdateStates, which derives the states afresh from the boxes and m_bNormals and passes the
 * two stages with a cylinder to UpdateCylinderStage.
 */
#include "tools/scanprocessing/CSPFilterCloudDlg.h"

#include "app/view/ToolDialogPlacement.h"

CSPFilterCloudDlg::CSPFilterCloudDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_OUTLIERS_ON, &m_nRemoveOutliers);
    BindFloat(IDC_GROW_RADIUS, &m_fGrowRadius);
    BindInt(IDC_NUM_POINTS, &m_nNumPoints);
    BindCheck(IDC_SPACE_ON, &m_nSpaceSampling);
    BindFloat(IDC_SPACE_RADIUS, &m_fSpaceRadius);
    BindFloat(IDC_SPACE_CYL_LENGTH, &m_fSpaceCylLength);
    BindCheck(IDC_SPACE_CYLINDER, &m_nSpaceCylinder);
    BindCheck(IDC_SMOOTH_ON, &m_nSmoothing);
    BindFloat(IDC_SMOOTH_RADIUS, &m_fSmoothRadius);
    BindFloat(IDC_SMOOTH_CYL_LENGTH, &m_fSmoothCylLength);
    BindCheck(IDC_SMOOTH_CYLINDER, &m_nSmoothCylinder);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindFloat(IDC_MAX_DEVIATION, &m_fMaxDeviation);
    BindCheck(IDC_MEDIAN_ON, &m_nMedianSampling);
    BindFloat(IDC_MEDIAN_RADIUS, &m_fMedianRadius);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    for (int id : {IDC_OUTLIERS_ON, IDC_SPACE_ON, IDC_SPACE_CYLINDER, IDC_SMOOTH_ON, IDC_SMOOTH_CYLINDER, IDC_MEDIAN_ON})
        OnClicked(id, [this] { UpdateStates(); });
}

bool CSPFilterCloudDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this, 0, -1);
    // Runs after the base class has set the boxes, because it reads their checks rather than the
    // members.
    UpdateStates();
    return true;
}

void CSPFilterCloudDlg::UpdateCylinderStage(int stageId, std::initializer_list<int> fields, int cylinderId,
                                            int lengthId)
{
    const bool on = IsDlgButtonChecked(stageId) != 0;
    for (int id : fields)
        EnableDlgItem(id, on);
    // With the stage on but no normals, the stage's own fields are enabled while the cylinder box
    // and length stay disabled; the box keeps its check.
    EnableDlgItem(cylinderId, on && m_bNormals);
    EnableDlgItem(lengthId, on && m_bNormals && IsDlgButtonChecked(cylinderId) != 0);
}

void CSPFilterCloudDlg::UpdateStates()
{
    const bool outliers = IsDlgButtonChecked(IDC_OUTLIERS_ON) != 0;
    EnableDlgItem(IDC_GROW_RADIUS, outliers);
    EnableDlgItem(IDC_NUM_POINTS, outliers);
    UpdateCylinderStage(IDC_SPACE_ON, {IDC_SPACE_RADIUS}, IDC_SPACE_CYLINDER, IDC_SPACE_CYL_LENGTH);
    UpdateCylinderStage(IDC_SMOOTH_ON, {IDC_SMOOTH_RADIUS, IDC_ITERATIONS, IDC_MAX_DEVIATION}, IDC_SMOOTH_CYLINDER,
                        IDC_SMOOTH_CYL_LENGTH);
    EnableDlgItem(IDC_MEDIAN_RADIUS, IsDlgButtonChecked(IDC_MEDIAN_ON) != 0);
}
