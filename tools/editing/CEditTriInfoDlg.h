#pragma once
// Triangle Info: a tool without a window (template 357). A SHIFT pick on a mesh shows the
// triangle's index and vertices in the banner and logs its area, heights, angles and flag; on a
// triangulated cloud it shows the cloud's name and the triangle's index.

#include <string>

#include "app/view/CInteractionDlg.h"

class CEditTriInfoDlg : public CInteractionDlg {
public:
    // Picking kind, hint 129 in status pane 1, the views updated.
    CEditTriInfoDlg();

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // The picked triangle filled red with a white outline, a green point at the hit, then the
    // banner with the text.
    void DrawOverlay() override;

    int m_nPickedTriangle = -1;
    float m_Hit[3] = {0, 0, 0};
    float m_Corners[3][3] = {};
    std::string m_Text;
};
