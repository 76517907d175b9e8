#pragma once
// The upper-jaw retention area's border dialog (template 112), opened after the border
// "RetentionBorder" was drawn and accepted, or by Edit Element for an element of kind 8. It
// shows the hole pattern as flat outlines over the patch inside the border: the user picks the
// hole shape and diameter, rotates the pattern with the left and shifts it with the right
// mouse button (SHIFT gives the mouse to the view), moves the border by its control points and
// may place stops in the stop mode. OK builds the grid "RetentionArea" and its offset body
// "RetentionOffset", joined by one link tag, in the undo step "Retention Area"; when that
// fails the user is told and the dialog stays open with everything as it was.
//
// Sources: CCastRetentionAreaDlg.cpp (opening, fields, OK, closing), CCastRetentionAreaDlg_View.cpp
// (pattern by mouse and wheel, stop mode, border editing, drawing).

#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/construction/CCastRetentionArea.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CCastRetentionAreaDlg : public CCastConstructionDlg {
public:
    enum { kMouseNone = 0, kMouseShift = 1, kMouseRotate = 2 };
    enum { kCircularHoles = 0, kRectangularHoles = 1 };
    static constexpr float kMinDiameter = 1.0f, kMaxDiameter = 5.0f;
    static constexpr float kMinStopRadius = 0.5f, kMaxStopRadius = 2.5f;
    // Offset and thickness the dialog accepts on OK.
    static constexpr float kMinOffset = 0.01f, kMaxOffset = 5.0f, kMinThickness = 0.1f, kMaxThickness = 5.0f;
    // The preview outlines float this far above the patch; OK voxelizes at this resolution.
    static constexpr float kPreviewLift = 0.8f;
    static constexpr float kResolution = 0.1187f;

    CCastRetentionAreaDlg();
    ~CCastRetentionAreaDlg() override;

    // ---- Dialog (CCastRetentionAreaDlg.cpp) ------------------------------------------------------
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    // Hole shape combo.
    void OnSelectionChanged(int id) override;
    // Diameter typed: outside [1, 5] (or not a number) the range message and the old value.
    void OnEditFocusLost(int id) override;
    // Builds element and offset body; a refused field or a failed build keeps the dialog open.
    void OnOK() override;
    // Nothing was added yet: the window just closes.
    void OnCancel() override;
    // ESC, Page Up / Down, Delete and I are the dialog's own.
    bool PreTranslateKey(unsigned key) override;
    void PostNcDestroy() override;

    // A new element: defaults, model and border from the request, patch, pattern at its centre.
    // -1 when the border cuts no patch (message shown, OK disabled).
    int InitNewElement();
    // The hole diameter a new area starts with, and its gap.
    static float StartDiameter(const CQNLApp* app);
    static constexpr float kStartGap = 2.0f;
    // The area must hold one hole and its gap: the refusal of a border too small for it.
    static std::string BorderRefusal(const std::vector<CQNLPt>& border, float diameter, float gap);
    // An element of kind 8: the values of its record; -1 when the record cannot be read.
    int InitEditElement();
    // Cuts the patch from the model inside the border and aligns it; false (message 301, OK off
    // for good) when the cut fails.
    bool CutPatch();
    // The preview outlines and the hole centres OK uses, from the current pattern.
    void RebuildPatternPreview();
    // Hole spacing: diameter + gap with "PeekDefaults" 1, else 1.25 x diameter.
    float Spacing() const;

    // ---- View side (CCastRetentionAreaDlg_View.cpp) ------------------------------------------
    void DrawOverlay() override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;

    // The pattern turned about the start point by the larger of dy x pi / H and -dx x pi / W.
    void RotatePattern(int dx, int dy);
    // Turns the directions by the angle and moves the start point by the shift (aligned frame);
    // a start point one diameter or more away from the anchor is not taken.
    void ApplyPatternTransform(float angle, const float shift[2]);
    // Page Up / Page Down with "PeekDefaults" 1: the gap by 0.1 within [1, 3].
    void StepGap(bool up);
    void EnterStopMode();
    void LeaveStopMode();
    // The patch under the cursor, facing the viewer: the pick point (state 1), else state -1.
    void PickPatch(int x, int y);
    // The stop outline (50-point circle of the stop radius) over the pick point.
    void UpdateStopOutline();
    // A stop prism under the current outline.
    void AddStop();
    void SetPatternHelp();

    // ---- State ---------------------------------------------------------------------------------
    CObjPtCloud* m_pBorder = nullptr;
    CObjTriMesh m_Patch;
    CObjTriMesh m_Aligned;
    CCastRetentionArea m_Area;
    CObjTriMesh m_Preview;
    bool m_bPreviewShown = true;
    int m_nShape = -1;
    float m_fDiameter = 2.0f;
    float m_fGap = 2.0f;
    // The pitch rule of this element: the application's "PeekDefaults" for a new element, the
    // stored one when editing (the application's setting is left alone).
    int m_nPeekDefaults = 0;
    float m_Start[2] = {0, 0};
    float m_Anchor[2] = {0, 0};
    float m_RowDir[2] = {1, 0};
    float m_ColDir[2] = {0, 1};
    int m_nMouseState = kMouseNone;
    int m_LastMouse[2] = {0, 0};
    float m_LastWorld[3] = {0, 0, 0};
    bool m_bStopMode = false;
    int m_nSavedPreviewMode = CQNLObject::kFlat;
    CQNLPt m_Pick{};
    float m_fStopRadius = 1.0f;
    CObjPtCloud m_StopOutline;
    std::vector<CObjTriMesh> m_Stops;
    CQNLControlPointCorrection m_ControlPoints;
    // The edited element's offset body (null for a new element or when it is missing).
    CQNLObject* m_pEditedOffset = nullptr;
    // A failed border cut: OK stays off.
    bool m_bCutFailed = false;
};
