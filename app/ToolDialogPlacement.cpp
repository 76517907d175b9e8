/*
 * Moves a tool dialog to the top right corner of the active view, shifted by dx and dy; without a
 * view or host it stays put.
 */
#include "app/ToolDialogPlacement.h"

#include "app/CQNLDocCommandSupport.h"
#include "app/CQNLView.h"
#include "core/CQNLAfxObject.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLViewHost.h"

void QnlPlaceAtActiveViewRightEdge(CQNLDialog& dialog, int dx, int dy)
{
    // The frame's active view; without a frame the view of the captured context.
    CQNLView* view = QnlActiveView();
    if (!view)
        view = CQNLAfxObject::GetInstance()->m_pView;
    if (!view || !view->GetHost())
        return;
    int viewLeft, viewTop, viewRight, viewBottom, left, top, right, bottom;
    view->GetHost()->GetScreenRect(viewLeft, viewTop, viewRight, viewBottom);
    dialog.GetWindowRect(left, top, right, bottom);
    // With viewRight 1000, a dialog 300 wide and dx -10, the left edge lands at 690.
    dialog.MoveWindow(viewRight - (right - left) + dx, viewTop + dy);
}
