/*
 * Binds the filter settings to members and enables each field only when its boxes allow it.
 * UpdateStates recomputes this from the boxes on opening and after a click on one of the four
 * governing boxes.
 */
#include "tools/scanprocessing/CSPFilterMeshDlg.h"

#include <numbers>

#include "app/view/ToolDialogPlacement.h"

CSPFilterMeshDlg::CSPFilterMeshDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_LAPLACE_ON, &m_nLaplace);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindFloat(IDC_MAX_DEVIATION, &m_fMaxDeviation);
    BindCheck(IDC_SPIKE_ON, &m_nSpike);
    BindFloat(IDC_ANGLE, &m_fAngle);
    BindCheck(IDC_SMALL_PARTS_ON, &m_nSmallParts);
    BindInt(IDC_MIN_PARTSIZE, &m_nMinPartSize);
    BindCheck(IDC_KEEP_LARGEST, &m_nKeepLargest);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    for (int id : {IDC_LAPLACE_ON, IDC_SPIKE_ON, IDC_SMALL_PARTS_ON, IDC_KEEP_LARGEST})
        OnClicked(id, [this] { UpdateStates(); });
}

bool CSPFilterMeshDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceAtActiveViewRightEdge(*this, 0, -1);
    UpdateStates();
    return true;
}

float CSPFilterMeshDlg::SpikeAngleArg() const
{
    // 65 degrees give 65 * pi / 180, about 1.134 radians; -1 marks the filter as off.
    return m_nSpike ? m_fAngle * std::numbers::pi_v<float> / 180.0f : -1.0f;
}

void CSPFilterMeshDlg::UpdateStates()
{
    const bool laplace = IsDlgButtonChecked(IDC_LAPLACE_ON) != 0;
    EnableDlgItem(IDC_ITERATIONS, laplace);
    EnableDlgItem(IDC_MAX_DEVIATION, laplace);
    EnableDlgItem(IDC_ANGLE, IsDlgButtonChecked(IDC_SPIKE_ON) != 0);
    const bool parts = IsDlgButtonChecked(IDC_SMALL_PARTS_ON) != 0;
    EnableDlgItem(IDC_KEEP_LARGEST, parts);
    // A smallest size has no use when only the largest part is kept, so with both boxes checked,
    // as by default, this field is disabled.
    EnableDlgItem(IDC_MIN_PARTSIZE, parts && IsDlgButtonChecked(IDC_KEEP_LARGEST) == 0);
}
