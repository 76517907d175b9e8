#pragma once
// The OpenGL pick test (template 440 "Open GL Picking", command 33453 "Picks triangle or point
// via Open GL"): while it is open, the cloud point or mesh triangle under the mouse (or, in
// mode 1, the whole object) is found with the views' selection-mode pick, reported in the status
// bar ("Point %d in Cloud %d ", "Triangle %d in Mesh %d ", "nothing hit") and drawn marked.
// Modes: 1 objects while the mouse moves, 2 objects and elements by double click, 3 by mouse
// stop (two 500 ms timer samples within 2 pixels), 4 objects and elements while the mouse moves.
// A mouse button held down clears the report.

#include "app/view/CInteractionDlg.h"

class COGLPickDlg : public CInteractionDlg {
public:
    COGLPickDlg();

    // Mode 4 (its radio checked), flags clear, no sample yet.
    bool OnInitDialog() override;
    // Stops the timer, then closes.
    void OnCancel() override;
    void OnTimer(int timerId) override;

    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDblClk(unsigned flags, int x, int y) override;
    // One pick at the window point and its report.
    void PickAt(int x, int y);

    int m_nPickMode = 4;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    // Position at the last timer sample, valid while m_bSampled (a position at x or y 0 is a
    // sample like any other).
    int m_nSampleX = 0;
    int m_nSampleY = 0;
    bool m_bSampled = false;
    int m_nElementIndex = -1;
    CQNLObject* m_pHitObject = nullptr;
    bool m_bMoved = false;
    bool m_bObjectsOnly = false;

private:
    void OnMode(int mode);
};
