#include "casting/commands/finishing/CCastPartRedDlg.h"

#include "app/view/ToolDialogPlacement.h"

bool CCastPartRedDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    // Right edge on the view's right edge, top one pixel above the view's top.
    QnlPlaceAtActiveViewRightEdge(*this, 0, -1);
    return true;
}
