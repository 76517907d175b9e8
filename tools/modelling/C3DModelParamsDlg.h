#pragma once
// The parameter dialog (template 346) of 2-D and 3-D modelling: the maximum radius and the
// maximum material of the patch, and below "More >>" the boundary meshes the modelling must not
// pass, chosen in the list or by SHIFT + left click in the view (CTRL keeps the other choices).
// OK opens the modelling tool of its mode on the mesh; Cancel ends the command unchanged.
//
// The dialog owns itself: create it with new; it deletes itself when its window is gone.

#include <functional>
#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "resources/FreeFormModellingIds.h"

class CQNLObject;
class CObjTriMesh;

class C3DModelParamsDlg : public CInteractionDlg {
public:
    enum { IDD = IDD_MODEL_PARAMS };
    enum Mode { k2D = 1, k3D = 2 };

    C3DModelParamsDlg();

    // Keeps the candidates by id (the given list is taken over and emptied).
    void SetCandidateObjects(std::vector<CQNLObject*>& candidates);

    bool OnInitDialog() override;
    // The chosen boundary meshes and the typed maximum values are taken; the window goes.
    void OnOK() override;
    // Highlight cleared, the views given back, then (after OK) the modelling tool of the mode.
    void PostNcDestroy() override;
    // SHIFT + left click on a listed object: without CTRL it becomes the only choice, with CTRL
    // it is toggled. Nothing while the list part is collapsed.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;

    void OnMoreLess();
    void Collapse();
    void Expand();
    // "All Objects" and each category that has a candidate; the first entry chosen.
    void FillFilterCombo();
    // The candidates that pass the hidden check and the filter; the visible ones become the
    // objects the view may pick.
    void FillObjectList();
    // The chosen entries highlighted in all views ("SelectFrame" 1).
    void OnSelChangeList();
    void OnSelChangeFilter();

    // ---- State ------------------------------------------------------------------------------
    int m_FullRect[4] = {0, 0, 0, 0};
    int m_nCollapsedHeight = 0;
    int m_nExpanded = 0;
    int m_nFilter = 0;
    bool m_bAccepted = false;
    std::vector<int> m_CandidateIds;
    int m_nMode = k3D;
    float m_fMaxRadius = 0.0f;
    float m_fMaxMaterial = 0.0f;
    std::vector<CObjTriMesh*> m_BoundaryMeshes;
    CObjTriMesh* m_pMesh = nullptr;

private:
    // Opens the modelling tool on the mesh with the maximum values and the boundary meshes.
    template <class Tool>
    std::function<void()> ToolOpener() const;
    // The window keeps left, top and width and takes the collapsed or the full height.
    void SetWindowHeight(bool collapsed);
    bool m_bWindowCollapsed = false;
};

// The command entry of 2-D (mode 1) and 3-D (mode 2) modelling on the mesh: the parameter dialog
// with 100 average edge lengths for both maximum values and every other mesh as a candidate.
void QnlStartModelling(CQNLDoc& doc, CObjTriMesh* mesh, int mode);
