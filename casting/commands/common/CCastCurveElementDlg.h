#pragma once
// The element dialogs that sweep a bar along a contour the user draws on the model (clasp,
// lower base, connector, finish line): "Define" hands the drawing to the curve-definition
// dialog, which reports every change of the line (the bar is rebuilt) and its end; then the
// contour is reshaped with control points, the sizes are changed locally with the mouse wheel
// at the highlighted point, Page Up / Page Down change the smoothing, and OK finishes the bar
// on the model or on a surface offset from it.
//
// A concrete dialog gives its point sizes, profile and angles (CalcPointSizes), its wheel
// deltas, its defaults and construction record, and the controls it shows once the contour
// exists.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/construction/CCastVolume.h"
#include "objects/CObjPtCloud.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CPreplineDlg;

// Controls the curve dialogs share.
constexpr int IDC_CAST_DEFINE = 1626;
constexpr int IDC_CAST_OFFSET = 1630;
constexpr int IDC_CAST_ADJUST = 1375;
constexpr int IDC_CAST_ADJUST_LABEL = 1633;

class CCastCurveElementDlg : public CCastConstructionDlg {
public:
    // Adjust entries ("Width", "Height", "Total Size", and "Angle" for the finish line).
    enum { kAdjustWidth = 0, kAdjustHeight = 1, kAdjustTotal = 2, kAdjustAngle = 3 };
    static constexpr int kMaxSmoothing = 7;

    explicit CCastCurveElementDlg(int templateId);
    ~CCastCurveElementDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    // The base's set-up, then the edited element's or a new element's initialisation.
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    // Cancel: the dialog's step undone, the window destroyed.
    void OnCancel() override;
    // Enter, Page Up, Page Down and Delete are the dialog's own: Enter never presses OK.
    bool PreTranslateKey(unsigned key) override;
    // "ContourLine" removed, elements back to display mode 12, the antagonist restored,
    // occlusion state 0.
    void PostNcDestroy() override;

    // ---- Curve protocol ------------------------------------------------------------------------
    // Rebuild: curve (copied into the contour) or none, and the size index (-1 reset, 0 keep,
    // 1 re-apply the type).
    void OnLineChanged(CObjPtCloud* curve, int index) override;
    void OnLineDefined(int mode, bool accepted) override;
    // "Define": the dialog hides and the curve-definition dialog opens in contour mode.
    void OnDefine();

    // ---- Element side ---------------------------------------------------------------------------
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void DrawOverlay() override;
    void DrawInScene() override;

    // ---- Shared steps ----------------------------------------------------------------------------
    // Page Up (lower) and Page Down (higher) within 0..7; true when the level changed.
    bool StepSmoothing(bool up);
    // After wheel changes: "All changes will be lost..." answered Yes (true) or No.
    bool ConfirmLosingWheelChanges();
    // OK: offset check, "Finalizing...", the bar finished on the model or its offset surface;
    // on success the dialog's defaults and record, then the common tail; on failure
    // "Finalizing failed!" with its cause (FinalizingFailure).
    void OnOK() override;
    // Why the bar (the preview before the subtraction) could not be finished at the offset: a
    // bar that crosses itself, a model that crosses itself under it (at offset 0), else the
    // step that failed.
    static std::string FinalizingFailure(const CObjTriMesh& bar, float offset, CObjTriMesh* model);
    // The common end of both initialisations of an edited element: the preview copied from the
    // stored mesh into the step, "ContourLine" re-created, the editor attached (state 2).
    void InitEditCommon(const CObjTriMesh& stored, const std::string& title, const std::string& name);
    // The common end of a new element's initialisation: the preview added, OK and the
    // further controls off until the contour exists.
    void InitNewCommon(const std::string& title, const std::string& name);
    // The contour exists: "Define" off and hidden, the further controls on, OK on, the editor
    // attached to the contour on the model, occlusion state 2.
    void ContourDefined();

    // ---- What a concrete dialog gives ---------------------------------------------------------
    virtual void InitNewElement() = 0;
    virtual void InitEditElement() = 0;
    // The sizes (and angles) of the smoothed curve for the size index.
    virtual void CalcPointSizes(int index) = 0;
    virtual int ProfileKind() const = 0;
    // The source angles of a build (null: all 0).
    virtual const std::vector<float>* SourceAngles() { return nullptr; }
    // The wheel's deltas for x mm (width, height, angle in radians).
    virtual void WheelDeltas(float x, float& width, float& height, float& angle) const = 0;
    // The refusal of a contour too short for the bar (CastShortLineRefusal with the bar's
    // minimum), "" for one long enough.
    virtual std::string ContourRefusal(const std::vector<CQNLPt>& contour) const = 0;
    // On success of OK: the defaults of the element and its construction record (the mesh as
    // it was before the model was subtracted, the offset).
    virtual void StoreDimensions(const CObjTriMesh& unsubtracted, float offset) = 0;

    // ---- State ---------------------------------------------------------------------------------
    CQNLControlPointCorrection m_ControlPoints;
    bool m_bEditorActive = false;
    int m_nHighlight = -1;
    CObjPtCloud m_Contour;
    CObjPtCloud m_Smoothed;
    CCastVolume m_Volume;
    bool m_bWheelChanged = false;
    int m_nSmoothing = 2;
    int m_nAdjust = kAdjustTotal;
    float m_fOffset = 0;
    // The curve-definition dialog while it draws for this dialog.
    CPreplineDlg* m_pCurveDialog = nullptr;
};
