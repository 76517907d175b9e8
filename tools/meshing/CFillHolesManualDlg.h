#pragma once
// Fill Holes Manual (template 431 "Fill Hole"): one hole of a mesh filled step by step. The
// user may first pick bridges (pairs of points on the hole's boundary, SHIFT + left button)
// that split the hole, then triangulates, refines and fairs the patch, steps back and forth
// between the stages to look at them, and saves the patch of a stage to a "*.pat" file or
// loads one before triangulating. OK merges the last computed patch into a copy of the mesh
// under the undo step "Fill Hole" (group "Filled"); below stage 2, Cancel and ESC leave the
// document unchanged.
//
// The dispatcher hands it the stage-1 selection (the mesh first) and the stage-2 selection (the
// hole's boundary polyline first) before it creates the window.

#include <memory>
#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/fillhole/CQNLFillHole2.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;

class CFillHolesManualDlg : public CInteractionDlg {
public:
    enum {
        IDD = 431,
        IDC_BRIDGE = 1541,
        IDC_TRIANGULATE = 1536,
        IDC_REFINE = 1537,
        IDC_FAIR = 1538,
        IDC_BACK = 1539,
        IDC_FORWARD = 1540,
        IDC_SAVE_LOAD = 1542,
    };
    // Stages: 0 closed, 1 boundary only, 2 triangulated, 3 refined, 4 faired.

    CFillHolesManualDlg();
    ~CFillHolesManualDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    void OnBridge();
    void OnMATriangulation();
    void OnRefinement();
    void OnFairing();
    void OnStepBack();
    void OnStepForward();
    void OnSaveLoadPatch();

    std::vector<CQNLObject*> m_Meshes;
    std::vector<CQNLObject*> m_Boundaries;
    int m_nStage = 0;
    int m_nFurthestStage = 0;
    int m_nLoadedStage = 0;
    int m_nSavedDisplayMode = 0;
    std::unique_ptr<CObjTriMesh> m_pTriangulated, m_pRefined, m_pFaired;
    CObjTriMesh* m_pShownPatch = nullptr;
    std::vector<const CQNLPt*> m_BridgePoints;
    std::vector<std::unique_ptr<CObjTriMesh>> m_BridgeMeshes;
    CQNLFillHole2 m_FillHole;

private:
    CObjTriMesh* Mesh() const;
    CObjPtCloud* Hole() const;
    // Index of a bridge point in the hole's boundary.
    int IndexOf(const CQNLPt* p) const;
    // Refuses the last picked point with the message.
    void Refuse(const std::string& message);
    void BuildBridgeMesh();
    // A successful step: the patch copied into its snapshot and shown, the stage reached.
    void Reached(int stage, std::unique_ptr<CObjTriMesh>& snapshot, int timer, const char* label);
    // A patch file read at stage: its stage, snapshot and buttons.
    void TakeLoadedPatch(int stage);
    void DropWork();
    void Status(const char* text);
    void UpdateViews();
};
