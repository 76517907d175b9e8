/*
 * Binds the check box and the two factors to members, then places the dialog once the base class
 * has initialised it.
 */
#include "tools/scanmodules/CVeltMeshingDlg.h"

#include "app/view/ToolDialogPlacement.h"

CVeltMeshingDlg::CVeltMeshingDlg(CQNLDialog* parent) : CQNLValueDlg(IDD, parent)
{
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindFloat(IDC_CUBE_SIZE, &m_fCubeSize);
    BindFloat(IDC_PROJECTION_RADIUS, &m_fProjectionRadius);
}

bool CVeltMeshingDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceParameterDialog(*this);
    return true;
}
