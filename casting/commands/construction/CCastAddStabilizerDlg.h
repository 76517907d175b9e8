#pragma once
// The stabilizer (template 504, "Add Stabilizer"): a straight closed cylinder that stiffens the
// framework, from 1 mm before the first to 1 mm beyond the second of two points the user picks
// (SHIFT + LMB) on the elements already built. The picked points can be dragged afterwards,
// SHIFT + wheel or the "Diameter:" field (1 to 10 mm) set its thickness, and OK subtracts the
// model. Element kind 0 of the construction record (the radius and the two points; no mesh).
//
// The object list it is opened with holds the construction elements and, last, the model;
// picks land only on the merge of the elements, never on the model.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

constexpr int IDC_STABILIZER_DIAMETER = 1635;

class CCastAddStabilizerDlg : public CCastConstructionDlg {
public:
    static constexpr int kPreviewColour = 0xFFE2A6;
    static constexpr float kMinRadius = 0.5f;
    static constexpr float kMaxRadius = 5.0f;

    CCastAddStabilizerDlg();
    ~CCastAddStabilizerDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    // "I" toggles the help text.
    bool PreTranslateKey(unsigned key) override;

    // ---- Element -------------------------------------------------------------------------------
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    // SHIFT + wheel: the radius by delta / 2400 mm within 0.5 .. 5; 1 (consumed) with SHIFT.
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;

    // ---- Own operations ------------------------------------------------------------------------
    void InitNew();
    void InitEdit();
    // The closed cylinder of the radius from 1 mm before the first to 1 mm beyond the second
    // point into the (emptied) mesh; -1 (mesh empty) for coinciding points.
    static int BuildStabilizer(const CObjPtCloud& picked, float radius, CObjTriMesh* mesh);
    // The front-facing pick-surface point under the cursor and the squared world length of 10
    // pixels there; false without one.
    bool PickOnSurface(int x, int y, float* hit, float& tolerance2);
    // The picked point under the cursor (the last one within the tolerance), -1 for none.
    void UpdateHover(int x, int y);

    // ---- State ---------------------------------------------------------------------------------
    // The merge of the elements the user picks on (the tool's only object).
    CObjTriMesh m_PickSurface;
    CObjPtCloud m_Picked;
    float m_fRadius = 1.25f;
    bool m_bDragging = false;
    int m_nHovered = -1;
    int m_nSavedMouseMode = 0;

private:
    // The preview added under the step "Stabilizer" (from the edited element when there is one).
    void AddBar(CQNLObject* edited);
    void Rebuild();
    // The help lines and hint of the picking stage or of the bar-shown stage.
    void ShowStage(bool barShown);
    // The pick surface from the list's elements (without the edited one); the model comes off
    // the end of the list.
    void TakeObjects();
};
