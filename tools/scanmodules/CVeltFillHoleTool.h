#pragma once
// The common frame of the two Velt fill-hole tools (automatic 362, manual 360): on opening the
// first selected cloud is meshed on the Velt voxel grid and hidden while the tool shows the
// mesh and its holes; the tools fill holes into patches on the same grid; OK merges the patches
// into the mesh and puts the mesh in the cloud's place (undo step "Meshing", group "Meshed");
// Cancel leaves the document as it was. When the meshing fails only Cancel is left.
//
// The opener constructs a tool with new, calls SetObjects with the selection (the cloud first)
// and creates it from its template; the tool deletes itself when its window goes away.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "scanmodules/velt/CVeltFillHoles.h"

class CMCGrid;
class CObjTriMesh;
class CQNLObject;

class CVeltFillHoleTool : public CInteractionDlg {
public:
    ~CVeltFillHoleTool() override;

    // Merges the patches (or copies the mesh when there are none) and adds the result in place
    // of the cloud, then closes.
    void OnOK() override;
    // Deletes what the tool still owns, shows the cloud again and redraws.
    void PostNcDestroy() override;
    // The meshed mesh's box while the tool shows it.
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // 1 once the meshing succeeded, 0 again when the window goes away.
    int m_nActive = 0;
    CObjTriMesh* m_pMeshed = nullptr;
    // Owned until OK hands it to the document.
    CObjTriMesh* m_pResult = nullptr;
    // The document's cloud (not owned).
    CQNLObject* m_pSource = nullptr;
    // The patches of the filled holes (owned by the filler's hole list).
    std::vector<CObjTriMesh*> m_Patches;
    CMCGrid* m_pGrid = nullptr;
    CVeltFillHoles m_FillHoles;

protected:
    CVeltFillHoleTool(int templateId);

    // The common start: the source taken from the object list (which is emptied), meshed with
    // 2.8 x and 1.2 x its average point distance and EnlHoles; on success the buttons are
    // enabled, the result is a copy of the mesh, the holes are listed and the cloud hidden.
    // False when the meshing failed (the tool then shows the failure itself).
    bool MeshSource();
    // The meshed mesh in its own colour, then each patch in green.
    void DrawMeshed();
    void DrawPatches();
    // The patch of the hole joins the patch list in Gouraud display.
    void AddPatch(int hole);
    void UpdateViews();
};
