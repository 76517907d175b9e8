#pragma once
// What the views and tools ask of the main frame: the active interaction element of all views,
// the frame's modelling-tool mode and the main window's title. Without a main frame (tools and
// views driven headless) the element goes to the given view alone, the mode is 0 and the title
// goes nowhere.

#include <string>
#include <vector>

class CQNLView;
class CQNLInteractionElement;

// The element (null: none) becomes the active element of every view of the main frame, or of
// view when no frame exists; each of those views redraws.
void QnlSetFrameInteractionElement(CQNLView* view, CQNLInteractionElement* element);
// The objects of the ids are drawn highlighted in every view of the main frame, or in view when
// no frame exists; each of those views redraws. An empty list highlights nothing.
void QnlSetFrameHighlightedObjects(CQNLView* view, const std::vector<unsigned>& ids);
// The frame's modelling-tool mode: 0 none, 1 drag tool, 2 middle-button picking.
int QnlFrameModellingToolMode();
// Sets the caption of the main window.
void QnlSetMainWindowTitle(const std::string& title);
