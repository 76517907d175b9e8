#pragma once
// The cylinder cut tool (command 33338, template 357, no window of its own): the first left
// click places a circle at the cursor (window depth 0.1) with the view direction as its axis
// and a tenth of the smaller client side as its radius, and turns the view to dragging; drags
// move the centre, the wheel changes the radius (at most half the world width of the larger
// client side), and the right button cuts the tool's objects with the infinite cylinder
// (CQNLEditFunc::CutByCylinder, which asks for the cut mode) when the radius is above 0. ESC
// ends the tool without a cut.

#include "app/view/CInteractionDlg.h"

class CCircleSelectDlg : public CInteractionDlg {
public:
    // Screen-drawing kind; no circle (radius -1).
    CCircleSelectDlg();

    // Hint 131 in status pane 1.
    bool OnInitDialog() override;
    void OnScreenClick(int x, int y, unsigned flags) override;
    void OnRectStart(int x, int y) override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void OnRButtonDown(int x, int y, unsigned flags) override;
    void OnInteractionStateEnd(int redraw) override;
    void DrawOverlay() override;

    float m_Center[3] = {0, 0, 0};
    float m_Axis[3] = {0, 0, 1};
    float m_fRadius = -1.0f;

private:
    // The centre moved to the cursor, the view redrawn.
    void MoveCenter(int x, int y);
    // World distance between the window points (0, 0) and (pixels, 0) at depth 0.1.
    float WorldWidth(int pixels) const;
};
