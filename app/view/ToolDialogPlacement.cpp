/*
 * Places dialogs from screen rectangles of the active view and the main window. Both placing
 * functions first fetch the rectangles they need and leave the dialog where it is if one is
 * missing; the dialog keeps its size, which is read only to align its right edge.
 */
#include "app/view/ToolDialogPlacement.h"

#include "app/document/CQNLDocCommandSupport.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLAfxObject.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLViewHost.h"

bool QnlActiveViewScreenRect(int& left, int& top, int& right, int& bottom)
{
    // The frame's active view; without a frame the view of the captured context.
    CQNLView* view = QnlActiveView();
    if (!view)
        view = CQNLAfxObject::GetInstance()->m_pView;
    if (!view || !view->GetHost())
        return false;
    view->GetHost()->GetScreenRect(left, top, right, bottom);
    return true;
}

void QnlPlaceAtActiveViewRightEdge(CQNLDialog& dialog, int dx, int dy)
{
    int viewLeft, viewTop, viewRight, viewBottom, left, top, right, bottom;
    if (!QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom))
        return;
    dialog.GetWindowRect(left, top, right, bottom);
    // MoveWindow gets the top left corner, so the width is subtracted: a view ending at 1000, a
    // dialog 300 wide and dx = -3 give a left edge of 697.
    dialog.MoveWindow(viewRight - (right - left) + dx, viewTop + dy);
}

bool QnlMainWindowScreenRect(int& left, int& top, int& right, int& bottom)
{
    const CMainFrame* frame = QnlMainFrame();
    return frame && frame->GetHost() && frame->GetHost()->GetWindowScreenRect(left, top, right, bottom);
}

void QnlPlaceAtMainWindowRightEdge(CQNLDialog& dialog, int dx, int dy)
{
    int viewLeft, viewTop, viewRight, viewBottom, mainLeft, mainTop, mainRight, mainBottom;
    if (!QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom) ||
        !QnlMainWindowScreenRect(mainLeft, mainTop, mainRight, mainBottom))
        return;
    int left, top, right, bottom;
    dialog.GetWindowRect(left, top, right, bottom);
    // The horizontal place comes from the main window, the vertical one from the view.
    dialog.MoveWindow(mainRight - (right - left) + dx, viewTop + dy);
}
