/*
 * Activates an interaction element in a view and redraws it at once; a null view is ignored.
 */
#include "app/CQNLViewFrame.h"

#include "app/CQNLView.h"

void QnlSetFrameInteractionElement(CQNLView* view, CQNLInteractionElement* element)
{
    if (!view)
        return;
    view->SetActiveElement(element);
    view->Redraw();
}

int QnlFrameModellingToolMode()
{
    return 0;
}

void QnlSetMainWindowTitle(const std::string& title) {}
