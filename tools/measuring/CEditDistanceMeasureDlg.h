#pragma once
// Point Distance 3D: a tool without a window (template 357). SHIFT + left button picks points
// on the tool's objects; every second pick completes a pair whose distance and axis
// differences show in the view's banner and go to the log. The next pick starts a new pair.

#include <string>

#include "app/view/CInteractionDlg.h"

class CEditDistanceMeasureDlg : public CInteractionDlg {
public:
    // Picking kind, hint 129 in status pane 1, the views updated.
    CEditDistanceMeasureDlg();

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // With the depth test off: the latest point, or the completed pair with its line; then the
    // banner with the text.
    void DrawOverlay() override;

    // 0 nothing picked, 1 one point, 2 a completed pair.
    int m_nPickState = 0;
    float m_First[3] = {0, 0, 0};
    float m_Latest[3] = {0, 0, 0};
    std::string m_Text;
};
