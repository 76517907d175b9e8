#pragma once
// The fence cut tool (command 32822, template 357, no window of its own): left clicks set the
// corners of a fence drawn over the view, the fence follows the mouse closed through the
// cursor, and the right button finishes it: the cursor becomes the last corner and, with three
// corners or more, the fence (closed) cuts the tool's objects (CQNLEditFunc::CutByFence, which
// asks for the cut mode). ESC ends the tool without a cut.

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CCutFenceDlg : public CInteractionDlg {
public:
    // Screen-drawing kind; room for 100 corners.
    CCutFenceDlg();

    // Hint 134 in status pane 1.
    bool OnInitDialog() override;
    void OnScreenClick(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void DrawOverlay() override;
    // The right button: the fence finished, the cut run when it has three corners, the tool ends.
    void OnInteractionStateEnd(int redraw) override;

    // The corners in world coordinates (window depth 0.1), in click order.
    CObjPtCloud m_Fence;
    float m_Cursor[3] = {0, 0, 0};
};
