#pragma once
// The 3-D modelling tool (template 347). The user picks a point on the working mesh (SHIFT +
// left button, or the middle button), then either sizes the patch around it (area mode: after
// "Select" or a pick with CTRL) or moves the patch in and out along the surface normal
// (modelling mode) with the trackbars, their edits or the mouse wheel. "<---" and "--->" step
// through the tool's history; OK keeps the result (one undo step "3D Modelling"), Cancel and
// ESC bring the source mesh back.
//
// The dialog owns itself: the parameter dialog creates it with new and sets the source mesh, the
// maximum radius, the maximum material and the boundary meshes before Create.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/modelling/CQNL3DModelling.h"
#include "resources/FreeFormModellingIds.h"

class CObjTriMesh;

class C3DModellingDlg : public CInteractionDlg {
public:
    enum { IDD = IDD_3D_MODELLING };
    enum State { kClosing = -1, kNoPatch = 1, kArea = 2, kModelling = 3, kMovePending = 4 };

    C3DModellingDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;

    // ---- Element --------------------------------------------------------------------------
    // A pending move is committed before every pick.
    void OnBeforePick(int x, int y, unsigned flags) override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void OnMiddlePick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    // One notch (120) moves the radius (area mode) or the amount trackbar two positions up;
    // 1 when the wheel was used.
    int OnWheelChangeSlider(int delta) override;

    // ---- Handlers ---------------------------------------------------------------------------
    void OnSliderChanged(int id, int pos);
    void OnKillFocusRadius();
    void OnKillFocusMaterial();
    void OnKillFocusTransition();
    void OnSelect();
    void OnUndo();
    void OnRedo();
    void StartModellingAtPoint();

    // Trackbar positions of the values and back (position 0 at the top is the largest value).
    int RadiusPosition(float radius) const;
    float RadiusAt(int position) const;
    int MaterialPosition(float amount) const;
    float MaterialAt(int position) const;

    // ---- State ------------------------------------------------------------------------------
    int m_nPickedTriangle = -1;
    float m_Centre[3] = {0, 0, 0};
    float m_fRadius = 0.0f;
    float m_fAmount = 0.0f;
    int m_nTransition = 90;
    float m_fAveragingRadius = 0.0f;
    float m_fLower = 0.0f;
    float m_fUpper = 0.0f;
    float m_Direction[3] = {0, 1, 0};
    int m_nState = kClosing;
    bool m_bSelectPending = false;
    CQNL3DModelling m_Engine;
    // Set by the parameter dialog before the window is created.
    CObjTriMesh* m_pSourceMesh = nullptr;
    float m_fMaxRadius = 0.0f;
    float m_fMaxMaterial = 0.0f;
    std::vector<CObjTriMesh*> m_BoundaryMeshes;

private:
    void NewRadius(float radius);
    void NewAmount(float amount);
    void NewTransition(int transition);
    // State 4 with a non-zero amount and radius, else 3; the preview for the current values.
    void Remodel();
    void EnableControls(const std::vector<int>& ids, bool enable);
    void Finish();
    // The grey line of the maximum material and the cyan range of the picked point.
    void DrawRange();
    // The red point at the amount along the direction, kept within the picked point's range.
    void DrawMarker();
};
