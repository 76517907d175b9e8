#pragma once
// The 2-D modelling tool (template 348). The user picks a cutting plane with two clicks on the
// screen (it stands on the line between them, along the view direction), picks a point of the
// plane's section curve, sizes the region with R1 (along the curve) and R2 (across the plane),
// and drags it within the plane with SHIFT and the left button. "<---" and "--->" step through
// the tool's history; OK keeps the result (one undo step "2D Modelling"), Cancel and ESC bring
// the source mesh back.
//
// The dialog owns itself: the parameter dialog creates it with new and sets the source mesh, the
// maximum radius, the maximum material and the boundary meshes before Create.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/modelling/CQNL2DModelling.h"
#include "objects/CObjPtCloud.h"
#include "resources/FreeFormModellingIds.h"

class CObjTriMesh;

class C2DModellingDlg : public CInteractionDlg {
public:
    enum { IDD = IDD_2D_MODELLING };

    C2DModellingDlg();
    ~C2DModellingDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;

    // ---- Element --------------------------------------------------------------------------
    void OnScreenClick(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnInteractionStateEnd(int redraw) override;
    void OnShiftLButtonDown(int x, int y) override;
    void OnTransformButtonDown(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    void DrawOverlay() override;

    // ---- Handlers ---------------------------------------------------------------------------
    void OnPickPlane();
    void OnSelect();
    void OnUndo();
    void OnRedo();
    void OnSliderChanged(int id, int pos);
    void OnKillFocusR1();
    void OnKillFocusR2();
    void OnKillFocusTransition();

    // ---- Steps ------------------------------------------------------------------------------
    // The plane from the picked points (step 1 only after the second click).
    void DefinePlane(bool afterClicks);
    // The sections of the boundary meshes and the working mesh; -1 when the plane misses the
    // working mesh. The working mesh's alone after it changed (its boundaries did not).
    int ComputeSections();
    int RecomputeWorkingSections();
    // The section point nearest to the viewing ray through the window point.
    void PickSectionPoint(int x, int y);
    // p2 = where the ray through the mouse meets the plane, no farther from p1 than allowed.
    void ProjectMouseToPlane(int x, int y);

    // ---- State ------------------------------------------------------------------------------
    CQNL2DModelling m_Engine;
    int m_nPickedTriangle = -1;
    int m_nPickedPolyline = -1;
    int m_nPickedPoint = -1;
    float m_P1[3] = {0, 0, 0};
    float m_P2[3] = {0, 0, 0};
    float m_fR2 = 0.0f;
    float m_fR1 = 0.0f;
    int m_nTransition = 90;
    float m_RubberBand[3] = {0, 0, 0};
    bool m_bUndoWasDisabled = false;
    bool m_bRedoWasDisabled = false;
    float m_fMaxR2 = 0.0f;
    int m_PressPosition[2] = {0, 0};
    bool m_bDragDisabled = false;
    bool m_bSelectPending = false;
    float m_PlanePoint[3] = {0, 0, 0};
    float m_PlaneNormal[3] = {1, 0, 0};
    CObjTriMesh* m_pWorkingMesh = nullptr;
    std::vector<int> m_TriangleIndices;
    std::vector<CObjPtCloud*> m_BoundarySections;
    std::vector<CObjPtCloud*> m_WorkingSections;
    int m_nState = -1;
    CObjPtCloud m_PlanePoints;
    // Set by the parameter dialog before the window is created.
    CObjTriMesh* m_pSourceMesh = nullptr;
    float m_fMaxRadius = 0.0f;
    float m_fMaxMaterial = 0.0f;
    std::vector<CObjTriMesh*> m_BoundaryMeshes;

private:
    void Status(const char* text);
    void EnableControls(const std::vector<int>& ids, bool enable);
    // When the state is above 3: the pending move committed, the working sections anew.
    void CommitPending();
    void SelectAtPick();
    void RedoBoundedMove();
    void Redraw();
    void UnProject(int x, int y, double depth, float* p) const;
    static void DeleteSections(std::vector<CObjPtCloud*>& sections);
    void DrawMeshInObjectColour();
    // The boundary sections, then the working ones as lines (region points green, moved).
    void DrawSections(bool moved);
};
