#pragma once
// "Telescopic Crown": the wizard in which the technician builds a telescopic (secondary) crown
// over a primary crown of the model, opened by the curve-definition dialog after the margin line
// "TelCrownPL" was accepted (a new crown) or by Edit Element for a finished crown (element kind
// 10). One modeless dialog (template 546) shows seven pages:
//   0 "Inner Surface"          spacings and the two zone lines -> "InnerCrown", "DrawCap"
//   1 "Minimum Wallthickness"  -> "MinWallThickness"
//   2 "Outer Surface"          anatomic (a library tooth) or offset -> "Outer Crown"
//   3 "Lingual Band"           offset crowns only; Finish
//   4 "Anatomic Freeforming"   -> "FreeFormedCrown"
//   5 "Anatomic Reduction"     -> "ReducedCrown", "TranspaHull"
//   6 "Evaluation"             Finish
// The anatomic crown runs 0, 1, 2, 4, 5, 6, the offset crown 0, 1, 2, 3. "Next" computes the
// page's result once (a parameter change deletes it and every later result, InvalidateFrom),
// Finish turns the last mesh into the element "Telescopic Crown" with its hidden
// "MinWallThicknessDone" and "GapNoGo" under one link tag and writes the element's record (type
// 10) so that Edit Element reopens it with every value it was made with. Cancel asks first and
// undoes the whole construction.
//
// Sources by topic: CCastTelCrownWizardDlg.cpp (life, controls, opening, Finish, closing),
// _Fields.cpp (parameters, sliders, invalidation), _Steps.cpp (Next, Back, page layout, keys),
// _View.cpp (drawing, control-point editors, tooth drags, wheel, Delete), _Freeform.cpp
// (freeform regions, deformation, history), _Occlusion.cpp (antagonist distances),
// _ToothModel.cpp (mode tab, library and tooth lists, reduction area answer, mouse and keys).

#include <string>
#include <utility>
#include <vector>

#include "app/frame/CIconButton.h"
#include "app/view/CInteractionDlg.h"
#include "casting/crowns/CCastCrownFreeform.h"
#include "casting/crowns/CCastTelCrown.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLBoundControls.h"
#include "platform/CQNLFrameTemplate.h"
#include "resources/TelCrownWizardIds.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CQNLObject;

class CCastTelCrownWizardDlg : public CInteractionDlg {
public:
    // ---- Constants -------------------------------------------------------------------------
    static constexpr int kTemplateId = 546;
    static constexpr int kPageCount = 7;
    static constexpr int kSliderSteps = 30;
    static constexpr float kOcclusalLimitBound = 1.5f;
    static constexpr float kBandAngleBound = 30.0f;
    static constexpr int kCrownColour = 0x4A9543;
    static constexpr int kInnerColour = 0xC9FE78;
    static constexpr int kLineColour = 0xFFFF;
    static constexpr const char* kDrawMarginLineAgain = "Draw the margin line again, round the neck of the tooth.";
    // Said after kDrawMarginLineAgain where Back on the first page lets the technician do so.
    static constexpr const char* kBackRedraws = "\"Back\" on the first page draws it anew.";
    // The lateral area limit the slider bounds are made from while there is none (the zone
    // lines could not be made): the ranges stay open.
    static constexpr float kFallbackLateralLimit = 1.0f;
    // The band width the width's bound is made from when the field starts at 0 or less.
    static constexpr float kFallbackBandWidth = 0.5f;
    static constexpr int kMarginColour = 128;
    static constexpr int kRedAreaColour = 0x90DB89;
    static constexpr int kMinWallDoneColour = 0x40FF;
    static constexpr int kOcclusionOff = 2;
    static constexpr int kOcclusionOn = 3;
    static constexpr int kPageTimer = 1;
    // Invalidation levels (InvalidateFrom): the first result each level deletes.
    enum Level { kInnerLevel = 0, kWallLevel = 1, kOuterLevel = 2, kFreeformLevel = 3, kReductionLevel = 4 };

    // ---- Life (CCastTelCrownWizardDlg.cpp) -----------------------------------------------------
    // Builds the interaction dialog on template 546 (which registers the element with the views)
    // with every member at its initial value; the parent is ignored (the wizard has none).
    explicit CCastTelCrownWizardDlg(CQNLDialog* parent = nullptr);
    // Touches no document object: the work objects go in PostNcDestroy.
    ~CCastTelCrownWizardDlg() override;
    // Binds the icon buttons, sliders and tabs to their controls.
    void DoDataExchange();

    // ---- Opening, finishing and closing (CCastTelCrownWizardDlg.cpp) -------------------------
    // The icons of the six icon buttons and the items of the two tabs.
    void CommonStart();
    // A new crown on "TelCrownPL": defaults, zone lines ("Error generating areas!" leaves page 0
    // without Next), antagonist. 0.
    int InitNew();
    // The edited element's record read back into the fields, members and work objects, page 6
    // (anatomic) or 3 (offset). -1 (nothing added, nothing locked) when the record cannot be read.
    int InitEdit();
    // The element from m_pFinalCrown with "MinWallThicknessDone", "GapNoGo", one link tag and
    // the record; then the window goes.
    void Finish();
    // The abort question (once confirmed, never again); closeNow destroys the window on Yes.
    bool CanClose(int closeNow) override;
    // Does nothing, so that Enter never closes the wizard.
    void OnOK() override;
    // After the abort question: the undo step undone and cleared, the window destroyed.
    void OnCancel() override;
    // The undo step undone and cleared, the model and construction shown, the window destroyed.
    void UndoAndClose();
    // Locks released, every work object deleted, views, antagonist and rotation point restored;
    // then, after RedrawMarginLine, the margin line is drawn anew (the "Telescopic Crown"
    // command).
    void PostNcDestroy() override;
    // "Back" on the first page after a step that needs another margin line failed (a new crown
    // only): the construction undone without the abort question, the wizard closed and the
    // curve definition of the margin line opened again.
    void RedrawMarginLine();

    // ---- Parameter fields and sliders (CCastTelCrownWizardDlg_Fields.cpp) ------------------
    // Deletes the results of the level and of every later level (nothing while m_bLoading).
    void InvalidateFrom(int level);
    // Deletes the object from the document and from m_PlotMeshes and clears the member.
    void RemoveWorkObject(CObjTriMesh*& mesh);
    void RemoveWorkObject(CObjPtCloud*& line);
    // Edit-change handlers (every text change, also the program's).
    void OnSpacingChange();
    void OnWallThicknessChange();
    void OnOffsetThicknessChange();
    void OnBandValueChange();
    void OnReductionValueChange();
    // Kill-focus handlers of the fields with a slider.
    void OnKillFocusLateralLimit();
    void OnKillFocusOcclusalLimit();
    void OnKillFocusWallAreaHeight();
    void OnKillFocusOffsetAreaHeight();
    void OnKillFocusBandWidth();
    void OnKillFocusBandAngle();
    void OnKillFocusBandHeight();
    // A slider notification (every position while the thumb is dragged).
    void OnHScroll(int id, int pos);
    void OnSkip();
    void OnAdjustModeChange();
    void OnReductionTabChange();
    void OnMaxDepth();
    void OnDefineArea();
    void OnTimer(int timerId) override;
    // Dialog notices routed to the handlers above.
    void OnEditFocusLost(int id) override;
    void OnSliderMoved(int id, int pos) override;

    // ---- Steps (CCastTelCrownWizardDlg_Steps.cpp) ---------------------------------------------
    // Rotation point saved, undo step "Telescopic Crown" begun, InitEdit or InitNew (a failed
    // edit shows string 380 and closes with nothing changed), accelerators, ShowStep.
    bool OnInitDialog() override;
    void OnNext();
    void OnBack();
    // Page Up: OnBack while "Back" is enabled.
    void StepBack();
    // Caption, buttons and controls of the current page, then ShowStepObjects.
    void ShowStep();
    // Shows and hides the work objects for the current page and refills m_PlotMeshes.
    void ShowStepObjects();
    // Keys while the dialog has the focus: the program's accelerators first, then Enter, Page
    // Up, Page Down, Escape (the abort question of the close box), Delete and "I".
    bool PreTranslateKey(unsigned key) override;

    // ---- Members (declaration order of the wizard's data) -----------------------------------
    int m_nPage = 0;
    bool m_bAbortConfirmed = false;
    bool m_bZonesValid = true;
    // A step failed that needs another margin line: "Back" on the first page draws it anew
    // (m_bRedrawMarginLine once chosen).
    bool m_bRedrawOffered = false;
    bool m_bRedrawMarginLine = false;
    CCastTelCrown m_TelCrown;
    const std::vector<CQNLAccelerator>* m_hAccel = nullptr;
    CIconButton m_btnBack;
    CIconButton m_btnNext;
    CIconButton m_btnSkip;
    CIconButton m_btnUndo;
    CIconButton m_btnRedo;
    CIconButton m_btnDefineArea;
    CSliderCtrl m_sldLateralLimit;
    CSliderCtrl m_sldOcclusalLimit;
    CSliderCtrl m_sldWallAreaHeight;
    CSliderCtrl m_sldOffsetAreaHeight;
    CSliderCtrl m_sldBandHeight;
    CSliderCtrl m_sldBandWidth;
    CSliderCtrl m_sldBandAngle;
    CTabCtrl m_tabOuterSurface;
    CTabCtrl m_tabReduction;
    int m_nHotPoint = -1;
    int m_nHotPoint2 = -1;
    CQNLControlPointCorrection m_cpcOcclusalLimit;
    CQNLControlPointCorrection m_cpcLateralLimit;
    CQNLControlPointCorrection m_cpcWallAreaLimit;
    CQNLControlPointCorrection m_cpcOffsetAreaLimit;
    CQNLControlPointCorrection m_cpcBandLine;
    CObjPtCloud* m_pZoneLine1 = nullptr;
    CObjPtCloud* m_pZoneLine2 = nullptr;
    CObjPtCloud* m_pMarginLine = nullptr;
    CObjPtCloud m_ZoneLine1Base;
    CObjPtCloud* m_pWallAreaLine = nullptr;
    CObjPtCloud* m_pOffsetAreaLine = nullptr;
    CObjPtCloud m_CrownBorder;
    CObjPtCloud* m_pBandLine = nullptr;
    CObjPtCloud* m_pReductionLine = nullptr;
    CObjTriMesh* m_pModel = nullptr;
    CObjTriMesh m_UpperPart;
    CObjTriMesh* m_pInnerCrown = nullptr;
    CObjTriMesh* m_pDrawCap = nullptr;
    CObjTriMesh* m_pMinWall = nullptr;
    CObjTriMesh* m_pOuterCrown = nullptr;
    CObjTriMesh* m_pLibraryCrown = nullptr;
    CObjTriMesh* m_pLingualBand = nullptr;
    CObjTriMesh m_RawOffset;
    CObjTriMesh* m_pFinalCrown = nullptr;
    CObjTriMesh* m_pFreeFormedCrown = nullptr;
    CObjTriMesh* m_pReducedCrown = nullptr;
    CObjTriMesh* m_pRedArea = nullptr;
    CObjTriMesh m_ReductionSurface;
    CObjTriMesh m_ReductionRegion;
    CObjTriMesh* m_pTranspaHull = nullptr;
    CObjTriMesh m_InnerCrownCopy;
    CObjTriMesh m_LowerPart;
    float m_fLateralLimit = 0;
    float m_fLateralLimitMax = 0;
    float m_fOcclusalLimit = 0;
    float m_fOcclusalLimitMax = kOcclusalLimitBound;
    float m_fWallAreaHeight = 0;
    float m_fWallAreaHeightMax = 0;
    float m_fOffsetAreaHeight = 0;
    float m_fOffsetAreaHeightMax = 0;
    float m_fBandHeight = 0;
    float m_fBandHeightMax = 0;
    float m_fBandWidth = 0;
    float m_fBandWidthMax = 0;
    float m_fBandAngle = 0;
    float m_fBandAngleMax = kBandAngleBound;
    int m_nAdjustMode = 0;
    int m_nLibrary = -1;
    int m_nTooth = -1;
    float m_SavedRotationPoint[3] = {0, 0, 0};
    bool m_bAnatomic = true;
    bool m_bAreaReduction = true;
    std::vector<float> m_MinWallDistances;
    bool m_bBandSkipped = false;
    int m_nToothDrag = 0;
    int m_nLastX = 0;
    int m_nLastY = 0;
    float m_DragStart[3] = {0, 0, 0};
    std::vector<CObjTriMesh> m_FreeformHistory;
    int m_nHistoryPos = 0;
    float m_PickDir[3] = {0, 0, 0};
    float m_PickOrigin[3] = {0, 0, 0};
    float m_PickPoint[3] = {0, 0, 0};
    bool m_bDeforming = false;
    int m_nSegment = -1;
    CObjPtCloud m_DeformPoints;
    int m_nSavedMouseMode = 0;
    int m_nTimer = 0;
    bool m_bOcclusionDisplay = false;
    CObjTriMesh* m_pAntagonist = nullptr;
    std::vector<CObjTriMesh*> m_PlotMeshes;
    float m_fAntagonistTransparency = 0;
    int m_nAntagonistDisplayMode = 0;
    int m_nAntagonistVisible = 0;
    int m_nAntagonistCycle = 0;
    float m_LabelPos[3] = {0, 0, 0};
    std::string m_strLabel;
    CQNLObject* m_pMinWallDone = nullptr;
    CQNLObject* m_pGapNoGo = nullptr;
    bool m_bLoading = false;

    // ---- Own helpers (CCastTelCrownWizardDlg.cpp and _Steps.cpp) -------------------------------
    // A line object of the wizard's style added to the document without a source: polyline,
    // point size 3, display flags "Line closed" and "3 D", the colour; named and in the group
    // when given.
    CObjPtCloud* AddLineObject(const CObjPtCloud& line, const std::string& name, const std::string& group,
                               int colour);
    // A mesh added without a source under the name, group, colour and display mode (-1 keeps).
    CObjTriMesh* AddMeshObject(CObjTriMesh* mesh, const std::string& name, const std::string& group, int colour,
                               int displayMode);
    // The mesh's search grid with its average edge length as cell size (nothing for no triangles).
    static void GridAtEdgeLength(CObjTriMesh& mesh);
    // "MinWallThickness" into the document: in place of the edited element's companion (which
    // goes into the undo step), else recorded in the step as created.
    void AddMinimumWall(CObjTriMesh* wall);
    // Shows or hides a work object when it exists.
    static void ShowObject(CQNLObject* object, bool show);
    // "Processing..." / "Ready" in pane 0 with the view's cursor kind 2 / 0.
    void BeginProcessing();
    void EndProcessing();
    // The page's failure: "Ready", cursor kind 0, then the message box with the cause (when
    // given) on a line of its own; a cause that says to draw the margin line again offers it
    // ("Back" on the first page, a new crown only).
    void FailPage(int stringId, const std::string& cause = {});
    // The failed step of the anatomic crown and what to change (the margin line or the library
    // tooth); empty when no step failed.
    std::string AnatomicFailureCause() const;
    // The failed step of the page's operation (CCastTelCrown::m_FailedStep) and what to change:
    // the margin line, the zone lines, or the named fields of the current page; empty when no
    // step failed.
    std::string PageFailureCause() const;
    // "The step "<step>" failed. <advice>"; empty for an empty step.
    static std::string StepFailureCause(const std::string& step, const std::string& advice);
    // What Next computes on each page (only the results that do not exist yet); false after a
    // failure, which showed its message and left the page as it was.
    bool NextInnerSurface();
    bool NextMinimumWall();
    bool NextAnatomicCrown();
    bool NextOffsetCrown();
    bool NextFreeforming();
    bool NextReduction();
    // Pages 3 and 6: the final crown, then Finish.
    bool NextFinalCrown();
    // The seven slider parameters: value <-> slider position.
    static int SliderPosition(float value, float bound, bool isSigned);
    static float SliderValue(int pos, float bound, bool isSigned);
    // The slider parameters: the lateral limit (h of a new crown, the stored one when editing)
    // with its bound 2h, the occlusal limit as it is (bound 1.5), the area and band heights
    // (bound 2h), the band width (bound 3w) and angle (bound 30) from their fields, the crown's
    // band limits, every slider's range and position.
    void SetSliderParameters(float lateral);
    // The lists of combos 1735, 1736 and 1720.
    void FillLists();
    // "Antagonist" with its search grid, its transparency, display mode and visibility saved.
    void SaveAntagonistState();
    // The view rotates about the centre of m_UpperPart.
    void SetRotationPointToUpperPart();
    // The record's fourteen field values, in its order, and the record written on m_pFinalCrown.
    static constexpr int kRecordFieldCount = 14;
    static const int* RecordFieldIds();
    void WriteRecord();
    // The seven slider parameters in the order lateral limit, occlusal limit, minimum-thickness
    // height, offset-crown height, band height, band width, band angle.
    struct SliderParameter {
        CSliderCtrl* slider;
        int fieldId;
        float* value;
        float* bound;
        bool isSigned;
        int level;
    };
    static constexpr int kSliderParameterCount = 7;
    SliderParameter GetSliderParameter(int index);
    // The line of the four line parameters (lateral limit, occlusal limit, minimum-thickness
    // height, offset-crown height): the line it is offset from, the surface, the line and its
    // curve editor; null members while the line does not exist.
    struct ZoneLineParameter {
        CObjPtCloud* reference = nullptr;
        CObjTriMesh* mesh = nullptr;
        CObjPtCloud* line = nullptr;
        CQNLControlPointCorrection* editor = nullptr;
    };
    ZoneLineParameter GetZoneLineParameter(int index);
    // Whether the parameter's line, or the band with the parameter's value, can be built with
    // the value on this crown: tried on copies of the line and the band (the crown's band state
    // restored after), so that nothing changes; true while the line or band does not exist.
    bool SliderParameterTakes(int index, float value);
    // The values within the slider's range around the current one that the parameter's line or
    // band can be built with.
    std::pair<float, float> SliderParameterRange(int index);
    // What cannot be done with a value the parameter's line or band cannot be built with, naming
    // the value ("The line cannot be moved to 1.500 mm on this crown.").
    std::string SliderParameterFault(int index, float value);
    // Recomputes the parameter's line or the band; negative (nothing redrawn) on failure.
    int RecomputeSliderParameter(int index);
    // A new value of a slider parameter: tried first (SliderParameterTakes); a value the line or
    // band cannot be built with changes nothing (the slider goes back to the current value and
    // the status bar says what cannot be done) and gives false. Otherwise later results deleted, value
    // stored, field (from the slider) or slider (from the field) set, line or band recomputed;
    // a recompute that still fails puts the previous value back as the restored line has it.
    bool TakeSliderValue(int index, float value, bool fromSlider);
    // The kill-focus check of a field with a slider: a value outside the range or no number,
    // and a value the parameter's line or band cannot be built with, are refused with the
    // message that names the range (the one the line or band takes in the second case); the
    // same value changes nothing.
    void KillFocusSliderField(int index);
    // The band page's controls that Skip disables.
    static const std::vector<int>& BandControls();
    // Partial or full reduction controls and the drawn area by m_bAreaReduction.
    void ShowReductionMode();
    // Control groups shown and hidden with the mode tabs.
    enum ControlGroup { kAnatomicControls, kOffsetControls, kPartialControls, kFullControls };
    static const std::vector<int>& GroupControls(ControlGroup group);
    // The ids of the page's controls.
    static const std::vector<int>& PageControls(int page);
    void ShowControls(const std::vector<int>& ids, bool show);
    void UpdateViews();
    // Text of string id (the program's string table).
    static std::string Text(int stringId);

    // view interaction, freeform, occlusion and tooth model helpers
    // ---- View interaction (CCastTelCrownWizardDlg_View.cpp) -----------------------------------
    void DrawOverlay() override;
    void DrawInScene() override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    void OnViewResized() override;
    void DeleteHotControlPoint();
    // ---- Freeform regions (CCastTelCrownWizardDlg_Freeform.cpp) -------------------------------
    int PickSegment(int x, int y);
    int SegmentOfTriangle(int triangle);
    void ExtractRegionBorder(CObjPtCloud* border, int mask);
    void BuildDeformPointsCusps();
    void BuildDeformPointsParts();
    void BuildDeformPointsComplete();
    float CalcPartWeight(const CQNLPt& record, CObjPtCloud* border, float falloff);
    void ApplyDeformation(const float* displacement);
    void OnUndo();
    void OnRedo();
    void KeepLabelledTriangles(CObjTriMesh* source, CObjTriMesh* destination);
    // ---- Occlusion display (CCastTelCrownWizardDlg_Occlusion.cpp) -----------------------------
    void CalcAntagonistDistances(CObjTriMesh* mesh);
    void ShowPlotOnMeshes();
    void ClearPlotFlags();
    float PickPlotValue(int x, int y);
    void CycleAntagonist();
    // ---- Tooth model, mouse and keys (CCastTelCrownWizardDlg_ToothModel.cpp) ------------------
    void OnSelChangeToothModel();
    void OnSelChangeLibrary();
    void OnSelChangeTooth();
    void LoadLibraryCrown();
    void OnLineDefined(int mode, bool accepted) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void ToggleAntagonist() override;
    void ShowToothHelp();
    void ShowAntagonistHelp();
    void SelectFreeformRegion();
    // ---- Helpers of the view, freeform, occlusion and tooth model sources ---------------------
    // The ticked "Adjustment" axis for scaling and moving the tooth (0 "Buccal/Lingual",
    // 1 "Mesial/Distal", 2 "Occlusal", 3 "Free") and for rotating it (the first two swapped:
    // the rotation turns about the axis across the named direction).
    int AdjustAxis() const;
    int RotationAxis() const;
    // The cursor unprojected at window depth 0.1 (the view's context made current).
    void UnprojectCursor(int x, int y, float* point) const;
    // After a tooth drag step: later results deleted (not while loading), distances, redraw.
    void ToothMoved();
    // The end of a tooth rotation (kind 2) or move (kind 1): box and centre of the tooth anew.
    void EndToothDrag(int kind);
    // "Outer Crown" over the scene with the selected freeform region brighter (page 4).
    void DrawFreeformRegion();
    // The region mode of the ticked "Select Region" button.
    CCastCrownFreeform::Mode CheckedRegionMode() const;
    // Page 4's mouse: the drag while one runs, else the region under the cursor; the drag's
    // start (not with CTRL) and its end with a snapshot.
    void FreeformMouseMove(int x, int y, unsigned flags);
    void BeginFreeformDrag(unsigned flags);
    void EndFreeformDrag();
    // After Undo or Redo: the buttons, later results, distances, redraw.
    void HistoryStepped();
    // Status pane 1 from the string (0 empty); the application's occlusion state.
    void SetHint(int stringId);
    void SetOcclusionState(int state);
    // The view takes the keyboard focus.
    void FocusView();
    // The antagonist as it was when the wizard opened (visible flag, transparency, display mode).
    void RestoreAntagonistState();
};
