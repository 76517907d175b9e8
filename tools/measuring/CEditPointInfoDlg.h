#pragma once
// Point Info and Voxel Info: a tool without a window (template 357). A SHIFT pick on one of the
// tool's objects shows the object's name, the point's index and position in the banner and
// logs them, with the grid position (CX, CY) of a point of a grid scan; on a CT image stack
// (Voxel Info) it shows the picked pixel's column, row and grey value instead.

#include <string>

#include "app/view/CInteractionDlg.h"

class CEditPointInfoDlg : public CInteractionDlg {
public:
    // Picking kind, hint 129 in status pane 1, the views updated.
    CEditPointInfoDlg();

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // A red point at the picked point, then the banner with the text.
    void DrawOverlay() override;

    int m_nPickedIndex = -1;
    float m_Marker[3] = {0, 0, 0};
    std::string m_Text;
};
