#pragma once
// Fill Holes (template 382): lists the holes of one mesh and fills them one at a time, chosen
// in the list ("Fill Hole") or by a SHIFT pick on a hole's border in the view. The fills go
// into a working copy drawn in place of the hidden source; OK replaces the source by the copy
// with every patch merged (group "Filled", undo step "Fill Hole"), Cancel and ESC drop it and
// leave the document as it was.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/fillhole/CQNLFillHole.h"

class CObjTriMesh;

class FillHoleDlg : public CInteractionDlg {
public:
    enum { IDD = 382, IDC_HOLE_LIST = 1138, IDC_HOLE_INFO = 1366, IDC_FILL_HOLE = 1369 };

    FillHoleDlg();
    ~FillHoleDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;
    // A picked border selects its hole and fills it.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // The working copy in its colour, the borders dark red (the selected one pink), the filled
    // patches green.
    void DrawOverlay() override;
    // The hidden source's box while the holes are shown, so that fitting the view keeps it.
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // The information line of the selected entry, when the selection moved.
    void OnSelchangeHoleList();
    // Builds the patch of the selected hole; its entry and border leave the lists on success.
    void OnFillHole();

    int m_nDrawing = 0;
    CObjTriMesh* m_pSource = nullptr;
    // Owned by the dialog until OK hands it to the document.
    CObjTriMesh* m_pWorkingCopy = nullptr;
    int m_nSelectedPosition = -1;
    int m_nSelectedHole = -1;
    // The patches built so far (owned by the hole filler's records).
    std::vector<CObjTriMesh*> m_FilledPatches;
    CQNLFillHole m_FillHole;
};
