#pragma once
// The section line tool (template 357, no window of its own): two left clicks draw a straight
// line across the view; the plane through the line along the line of sight then, by the mode,
// cuts the tool's objects (0, Plane Cross Sections), becomes a plane object (1), gives the
// grey-value profile of the CT stack that is its first object (2) or starts the slice analysis (3, when the tool closes,
// also without a line). The right button or ESC ends the tool without a section.

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjPlane.h"

class CEditOneIntersectDlg : public CInteractionDlg {
public:
    enum Mode { kCrossSection = 0, kConstructPlane = 1, kGreyvalueProfile = 2, kSliceObjects = 3 };

    // Screen-drawing kind, mode 0, no point.
    CEditOneIntersectDlg();

    // Hint 136 in status pane 1.
    bool OnInitDialog() override;
    // First click: P0 at depth 0.1; second click: P1 at depth 0.01 and P2 at depth 0.1 on the
    // same view ray, then the section.
    void OnScreenClick(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void DrawOverlay() override;
    // The right button: the tool ends without a section.
    void OnInteractionStateEnd(int redraw) override;
    // Mode 3 opens the slice analysis with the tool's plane before the tool deletes itself.
    void PostNcDestroy() override;

    // Plane point P1 and unit normal of (P0 - P1) x (P2 - P1), the mode's work, the tool's end.
    void ApplySection();

    int m_nMode = kCrossSection;
    CObjPtCloud m_Points;
    float m_RubberBand[3] = {0, 0, 0};
    CObjPlane m_Plane{-1};
};
