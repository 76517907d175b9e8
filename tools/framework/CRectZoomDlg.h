#pragma once
// The rectangle zoom (command 32910 "Rectangular Zoom"): a tool on the hidden template 357 that
// lets the user drag a rectangle in the view with the left button and then zooms the camera so
// that the rectangle fills the view; it closes after one rectangle, or on ESC without zooming.
// A press and release without a drag zooms nothing.

#include <string>

#include "app/view/CInteractionDlg.h"

class CRectZoomDlg : public CInteractionDlg {
public:
    // Interaction kind 2 (rectangle).
    CRectZoomDlg();

    // The hint "LMB to drag rectangle, ESC to cancel", the view's frame cached, active.
    bool OnInitDialog() override;
    void OnRectStart(int x, int y) override;
    void OnDrag(int x, int y, unsigned flags) override;
    // Zooms to the rectangle (when it was dragged) and closes the tool.
    void OnDragEnd(int x, int y) override;
    void DrawOverlay() override;
    // The union of the visible unlocked objects' boxes; -50 .. 50 without any. Always true.
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    // Centre and rotation point on the scene box under the rectangle's middle, the size the
    // rectangle's longer side x 1.05.
    void ZoomToRectangle();

    int m_nStartX = 0;
    int m_nStartY = 0;
    unsigned char m_bActive = 0;
    unsigned char m_bDragging = 0;
    // 1 once the mouse moved with the button down (the corners B, C, D are set).
    unsigned char m_bDragged = 0;
    float m_A[3] = {0, 0, 0};
    float m_B[3] = {0, 0, 0};
    float m_C[3] = {0, 0, 0};
    float m_D[3] = {0, 0, 0};
    std::string m_BannerText;

private:
    void UnProjectAt(int x, int y, float* p);
};
