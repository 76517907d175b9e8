/*
 * Ties four controls to members that carry the values, presets the keep-old-data choice from the
 * toolbox command, and sets title and position only once the window exists.
 */
#include "tools/meshing/CSurfRecDlg.h"

#include "app/view/ToolDialogPlacement.h"
#include "commands/geometry/CQNLToolboxCommand.h"

CSurfRecDlg::CSurfRecDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindFloat(IDC_CUBE_SIZE, &m_fCubeSize);
    BindFloat(IDC_CALC_DIST, &m_fCalcDistRadius);
    BindFloat(IDC_FIT_PLANE, &m_fFitPlaneRadius);
}

bool CSurfRecDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    SetWindowText(m_Title);
    QnlPlaceAtMainWindowRightEdge(*this);
    return true;
}
