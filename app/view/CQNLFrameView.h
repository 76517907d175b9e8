#pragma once
// What the main frame asks of each of its three views: the view is a pane client (it draws and
// takes the input of its pane, platform/CQNLViewHost.h) and a view of the document (updates
// with hint 0 or 1), and it lets the frame set the members that the frame keeps equal in all
// views or gives each pane of the split layout: the active interaction element, the hidden
// object, the highlight list, labels, overlay image, pane role, background, mouse mode, cursor
// kind and the fixed camera orientations of the split layout.

#include <vector>

#include "app/document/CQNLDocView.h"
#include "platform/CQNLViewHost.h"

class CQNLInteractionElement;

class CQNLFrameView : public CQNLViewClient, public CQNLDocView {
public:
    // The tool that receives the view's mouse, key, size and paint events first (null none).
    virtual void SetActiveElement(CQNLInteractionElement* element) = 0;
    virtual CQNLInteractionElement* GetActiveElement() const = 0;
    // The one object this view does not draw (-1 none).
    virtual void SetHiddenObjectId(int id) = 0;
    // The one object whose label this view does not draw (-1 none); the object itself is drawn.
    virtual void SetExcludedLabelId(int id) {}
    // Makes the context current and keeps a copy of the ids to draw highlighted.
    virtual void SetHighlightList(const std::vector<unsigned>& ids) = 0;
    virtual void SetLabelsOn(int on) = 0;
    virtual void SetOverlayImageOn(bool on) = 0;
    // 0 main view, 1 right-top pane, 2 right-bottom pane.
    virtual void SetPaneRole(int role) = 0;
    // The camera's background gradient 0, 1 or 2.
    virtual void SetBackgroundMode(int mode) = 0;
    virtual void SetMouseMode(int mode) = 0;
    // 0 default cursor, 1 tool cursor, 2 wait cursor.
    virtual void SetCursorKind(int kind) = 0;
    // The camera's fixed orientations (context made current first, no redraw).
    virtual void CameraToTopView() = 0;
    virtual void CameraToFrontView() = 0;
    virtual void CameraToLeftView() = 0;
    // Makes the view's OpenGL context current.
    virtual void MakeCurrent() = 0;
    // Invalidates the whole view and paints it at once.
    virtual void Redraw() = 0;
    // The main window was moved: the active element's OnViewResized.
    virtual void OnFrameMoved() = 0;
};
