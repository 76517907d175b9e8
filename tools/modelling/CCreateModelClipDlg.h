#pragma once
// Unify Z-Level, the model base tool: a flat base plate (a fixed outline of 100 points, meshed
// and refined) is placed under the model with the mouse (left drag turns it about the vertical
// axis in top view, right drag moves it in x and y in top view and in height within the limits
// in side view, the wheel scales it in top view), and Enter or OK closes the model at the plate
// (CQNLCreateModelNew::CreateModel) and adds it to the document as "ModelJaw".
//
// Two ways in:
// - command 33462 on the selected model parts (template 108, shown): the manufacturing type,
//   thickness, keep flag and base choice come from its controls; the first selected mesh is
//   processed on a copy in the undo step "Unify Z-Level";
// - the last step of Create Model (template 357, hidden): the creator sets the source (the jaw),
//   the model mesh (owned by the tool until it hands it to the document), the heights, the type,
//   the thickness and the keep flag; the result joins the creator's undo step. The model is
//   processed on a copy, so a failed attempt leaves it as it was: ESC then delivers it
//   unchanged, as it delivers it when nothing was confirmed. No slab is added on this path (its
//   form has no base choice).
//
// A failure shows "Error unifying Z-Level!" and keeps the tool open. The dialog owns itself.

#include <memory>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjTriMesh.h"

class CQNLObject;

class CCreateModelClipDlg : public CInteractionDlg {
public:
    enum DragState { kIdle = 0, kMoving = 1, kRotating = 2 };
    enum { kTemplateShown = 108, kTemplateHidden = 357 };

    CCreateModelClipDlg();
    ~CCreateModelClipDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;
    bool PreTranslateKey(unsigned key) override;

    // ---- Element --------------------------------------------------------------------------
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void DrawOverlay() override;

    // Runs the model creation on the plate; true when the model was added and the tool ends.
    bool CreateModel();
    // The plate: the outline at the start height centred on the model's box in x and y, its
    // centre, its mesh refined to half its average edge length.
    void BuildBase(const float* box);
    // One scaling step about the base centre, only while the scale lies within [0.5, 2].
    void ScaleBase(float factor);
    // Whether the camera looks more sideways than from above.
    bool ComputeSideView() const;

    // ---- State ------------------------------------------------------------------------------
    CQNLObject* m_pSource = nullptr;
    CObjTriMesh* m_pModel = nullptr;
    float m_fLowerLimit = 0.0f;
    float m_fUpperLimit = 0.0f;
    float m_fStartHeight = 0.0f;
    float m_fThickness = 0.5f;
    int m_nManufacturingType = -1;
    int m_nKeepOldData = 0;
    int m_nApplyBase = 0;
    unsigned char m_bDone = 0;
    CObjTriMesh m_Base;
    float m_fBaseScale = 1.0f;
    float m_BaseCentre[3] = {0, 0, 0};
    unsigned char m_bSideView = 0;
    int m_nDragState = kIdle;
    int m_LastPosition[2] = {0, 0};
    float m_LastPoint[3] = {0, 0, 0};

private:
    bool HasSelectedObjects() const { return !GetObjects().empty(); }
    void RotateBase(int x, int y);
    void MoveBase(int x, int y);
    void TransformBase(const class CQNLQTrafo& trafo);
    // The Create Model path's delivery of the model (source as template, display mode 12,
    // group "ModelJaw").
    void DeliverModel();
};

// The base outline: 100 points (x, y in mm), counter-clockwise.
extern const float kQnlModelBaseOutline[100][2];
