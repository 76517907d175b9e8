/*
 * Passes element and highlight changes to the main frame when it exists and has a left view;
 * otherwise the given view is changed and redrawn directly, and a null view is ignored. The frame
 * is looked up anew on each call, so nothing here keeps a pointer to it.
 */
#include "app/view/CQNLViewFrame.h"

#include "app/frame/CMainFrame.h"
#include "app/view/CQNLView.h"

void QnlSetFrameInteractionElement(CQNLView* view, CQNLInteractionElement* element)
{
    if (CMainFrame* frame = QnlMainFrame(); frame && frame->GetLeftView()) {
        frame->SetInteractionElement(element);
        return;
    }
    if (!view)
        return;
    view->SetActiveElement(element);
    view->Redraw();
}

void QnlSetFrameHighlightedObjects(CQNLView* view, const std::vector<unsigned>& ids)
{
    if (CMainFrame* frame = QnlMainFrame(); frame && frame->GetLeftView()) {
        frame->SetHighlightedObjects(ids);
        return;
    }
    if (!view)
        return;
    view->SetHighlightList(ids);
    view->Redraw();
}

int QnlFrameModellingToolMode()
{
    const CMainFrame* frame = QnlMainFrame();
    return frame ? frame->GetToolMode() : 0;
}

void QnlSetMainWindowTitle(const std::string& title)
{
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetTitle(title);
}
