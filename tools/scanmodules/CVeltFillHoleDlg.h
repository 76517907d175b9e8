#pragma once
// Tool dialog 360 "Fill Holes" (command 33148 "Fill Hole1"): meshes the selected cloud and
// lists its holes ("Hole%d", smallest first; the last is the scan's open base, the bottom
// border). The user fills them one by one: chosen in the list and "Fill Hole", or by picking a
// border in a view. A filled hole leaves the list; the bottom border is filled as a skirt down
// to the grid's bottom face, whose lower rim is then drawn as the bottom border. OK stores the
// patched mesh in the cloud's place, Cancel drops it.

#include "tools/scanmodules/CVeltFillHoleTool.h"

class CObjPtCloud;

class CVeltFillHoleDlg : public CVeltFillHoleTool {
public:
    enum { IDD = 360, IDC_HOLE_LIST = 1138, IDC_HOLE_INFO = 1366, IDC_FILL_HOLE = 1369 };

    CVeltFillHoleDlg();

    bool OnInitDialog() override;
    // A picked border that is still listed is selected and filled; any other pick does nothing.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // The mesh, the listed borders dark red (the selected one pink), the bottom border, the
    // patches green, while the tool is active.
    void DrawOverlay() override;

    // The selected entry remembered with its hole and area text, when the selection moved.
    void OnSelchangeHoleList();
    // Fills the remembered hole; on success its entry and border leave the lists.
    void OnFillHole();

    int m_nSelectedPosition = -1;
    int m_nSelectedHole = -1;
    // The last hole's border (owned by the hole list).
    CObjPtCloud* m_pBottomBorder = nullptr;
};
