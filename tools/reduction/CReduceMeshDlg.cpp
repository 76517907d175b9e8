/*
 * Binds the count, label and checks to members, while the radio pair is handled by hand: preset on
 * opening, read on OK.
 */
#include "tools/reduction/CReduceMeshDlg.h"

#include "app/view/ToolDialogPlacement.h"

CReduceMeshDlg::CReduceMeshDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_TRIANGLES, &m_nTriangles);
    BindText(IDC_OF_COUNT, &m_sOfCount);
    BindCheck(IDC_REDUCE_BORDER, &m_nReduceBorder);
    BindCheck(IDC_SIZE_WEIGHTED, &m_nSizeWeighted);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

bool CReduceMeshDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    CheckRadioButton(IDC_EDGE_MIDPOINT, IDC_OPTIMIZED_QEM, IDC_EDGE_MIDPOINT);
    QnlPlaceAtActiveViewRightEdge(*this, -3, -1);
    return true;
}

void CReduceMeshDlg::OnOK()
{
    // Read before the base class ends the dialog; without OK the placement keeps its earlier
    // value.
    m_nPlacement = GetCheckedRadioButton(IDC_EDGE_MIDPOINT, IDC_OPTIMIZED_QEM) == IDC_OPTIMIZED_QEM ? 1 : 0;
    CQNLValueDlg::OnOK();
}
