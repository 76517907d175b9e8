#pragma once
// Tool dialog 362 "Meshing + Fill Holes" (command 33174 "Fill Hole2"): meshes the selected
// cloud and at once fills every hole whose area is below the Velt option FillHoleLimit (the
// largest border, the scan's open base, is never filled here); the static text reports the
// number of holes, of holes tried and of holes filled. The mesh and its patches are drawn
// until OK stores the patched mesh in the cloud's place or Cancel drops it.

#include "tools/scanmodules/CVeltFillHoleTool.h"

class CVeltFillHoleAutoDlg : public CVeltFillHoleTool {
public:
    enum { IDD = 362, IDC_REPORT = 1237 };

    CVeltFillHoleAutoDlg();

    bool OnInitDialog() override;
    // The mesh in its colour and the patches in green, while the tool is active.
    void DrawOverlay() override;
};
