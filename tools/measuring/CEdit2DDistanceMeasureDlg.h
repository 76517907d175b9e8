#pragma once
// Point Distance 2D: a tool without a window (template 357) that measures in the screen plane.
// A left click sets the start point; while the mouse moves the banner shows the distance to the
// cursor in millimetres with its horizontal and vertical parts; the right button ends the
// measurement and the next click starts another.

#include <string>

#include "app/view/CInteractionDlg.h"

class CEdit2DDistanceMeasureDlg : public CInteractionDlg {
public:
    // Screen-drawing kind.
    CEdit2DDistanceMeasureDlg();

    // Hint 134 in status pane 1, the view's frame cached, the views updated.
    bool OnInitDialog() override;
    void OnScreenClick(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void DrawOverlay() override;
    // The right button: the cached frame dropped, the measurement forgotten, clicking again.
    void OnInteractionStateEnd(int redraw) override;

    bool m_bActive = false;
    bool m_bFirstPoint = false;
    float m_Start[3] = {0, 0, 0};
    float m_End[3] = {0, 0, 0};
    int m_ClickX = 0, m_ClickY = 0;
    // World length of one window pixel along x and y.
    float m_fPixelX = 0.0f, m_fPixelY = 0.0f;
    std::string m_Text;

private:
    // The pixel lengths from the view's camera as it is now.
    void MeasurePixels();
};
