#pragma once
// The curve-definition dialog (template 435): the one tool through which the user draws a
// line on a model mesh, by freehand strokes and corrections (CPreplineDlg_Stroke.cpp), paths
// traced over the mesh (CPreplineDlg_Path.cpp) and control-point drags, with line versions,
// an offset slider and antagonist distances (CPreplineDlg_Versions.cpp). Its mode (the table
// of PreplineModes.h) decides the caption, the tools at set-up, what Accept does with the line
// (CPreplineDlg_Accept.cpp) and which dialog follows.
//
// The opener constructs it, sets m_nMode and the options, gives it the surface with
// SetObjects and creates the window (QnlOpenCurveDefinition does all of it). The dialog
// deletes itself when its window is gone, after telling its opener (OnLineDefined).
//
// Drawing states: -1 closed, 0 before set-up, 1 idle, 2 correction stroke, 3 stroke finished,
// 4 freehand stroke, 5 after a freehand click, 6 after a correction click; paths: 12 freehand
// path, 13 after a freehand-path click, 15 path finished, 20 correction path, 21 after a
// correction-path click.

#include <functional>
#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/clip/CQNLCalcAStar.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CSliderPLFunc.h"
#include "tools/curves/CQNLControlPointCorrection.h"

struct CQNLToolRequest;

struct PreplineMode;

// Control ids of template 435.
constexpr int IDC_PL_BACK = 1301;
constexpr int IDC_PL_FORWARD = 1302;
constexpr int IDC_PL_CORRECT = 1363;
constexpr int IDC_PL_FREEHAND = 1364;
constexpr int IDC_PL_COLORED = 1554;
constexpr int IDC_PL_SLIDER = 1555;
constexpr int IDC_PL_OFFSET = 1556;

class CPreplineDlg : public CInteractionDlg {
public:
    CPreplineDlg();
    ~CPreplineDlg() override;

    // ---- Dialog --------------------------------------------------------------------------------
    bool OnInitDialog() override;
    // Accept: the mode's action on the line, then the window goes (CPreplineDlg_Accept.cpp).
    void OnOK() override;
    // Cancel: nothing is added; the line is dropped and the window goes.
    void OnCancel() override;
    // Closing: versions freed, views and opener told, the follow-up dialog opened; deletes.
    void PostNcDestroy() override;
    // ENTER cycles the antagonist, ESC escapes, DEL deletes a control point, "I" the help text;
    // none of them reaches the dialog's own keys.
    bool PreTranslateKey(unsigned key) override;
    // The offset edit lost the focus (CPreplineDlg_Versions.cpp).
    void OnEditFocusLost(int id) override;

    // ---- Element -------------------------------------------------------------------------------
    void OnScreenClick(int x, int y, unsigned flags) override;
    void DrawOverlay() override;
    void DrawInScene() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnInteractionStateEnd(int redraw) override;
    void CloseTool() override { OnCancel(); }
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    bool WantsCameraDrag() override { return m_bStrokeInProgress; }
    void OnMButtonDown(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, int repeat, unsigned flags) override;
    void ToggleAntagonist() override;

    // ---- Set by the opener -------------------------------------------------------------------
    int m_nMode = -1;
    CInteractionDlg* m_pOpener = nullptr;
    bool m_bOpenLine = false;
    bool m_bExtendedTracking = false;
    bool m_bFollowRotationPoint = true;
    // What the opener's element needs of the line: the refusal of a line too short for it, or
    // "" (unset: the check of the mode's follow-up element, if any). Accept shows a refusal and
    // keeps the dialog open with the line.
    std::function<std::string(const CObjPtCloud& line, bool closed)> m_LineCheck;
    // The automatic detection was stopped with ESC: the opener closes the tool at once.
    bool m_bDetectionStopped = false;

    // ---- Buttons (CPreplineDlg_Stroke.cpp, CPreplineDlg_Versions.cpp) ------------------------
    void OnFreehand();
    void OnCorrect();
    void OnBack();
    void OnForward();
    void OnSlider(int position);
    // Makes a copy of the version the working line ("<--", "-->").
    void ShowVersion(int version);

    // ---- Line versions and offset (CPreplineDlg_Versions.cpp) --------------------------------
    // The working line becomes the newest version; a copy of it the new working line.
    void NewLineVersion();
    void ResetOffset();
    // Moves the line by the offset from its base line and tells whoever follows it.
    void ApplyOffset(float offset);
    // The surface inside the line coloured by its distance to the antagonist.
    void ComputeDistances();
    // The distance under the cursor in mm, 0 where covered, -1 without a hit.
    float DistanceUnderCursor(int x, int y, float* point);
    void CycleAntagonistDisplay();
    static int SliderPosition(float offset, float limit);

    // ---- Drawing helpers -------------------------------------------------------------------
    // The cursor at window depth 0.1 (C), the viewing direction into the scene (D) and the
    // pick tolerance (squared world length of 7 x 7 pixels); false without a view.
    bool CursorRay(int x, int y, float* C, float* D);
    // Picks a front-facing surface triangle under the cursor: its index and the hit.
    bool PickSurfaceTriangle(int x, int y, int& triangle, float* hit);
    // Empties the stroke work (strokes, drawn line, previews, segment and path stacks).
    void ResetDrawingWork();
    // Hint 202 or 528 by whether the working line has points, in status pane 1.
    void ShowLineHint();
    // Drawing state 1 with the tools enabled as the working line allows.
    void EnableTools();
    // Control points on the working line every 5 mm.
    void SetControlPointsEvery5mm();
    // Tells the opener of a change (modes 6 and 7).
    void NotifyChanged(CObjPtCloud* line);
    // Counter-clockwise seen from +z except in modes 6, 7, -3 and -2.
    bool OrientsLines() const;
    // Moves the camera's rotation point to the last drawn point when following is on.
    void FollowLastPoint();
    void RedrawView();
    // The viewing direction into the scene.
    void ViewDirection(float* D) const;
    // Whether the view shows the cursor over a front-facing surface point under x, y: the
    // cursor point C, the direction D and the hit.
    bool PickModel(int x, int y, float* C, float* D, float* hit);
    // Marks the view as drawing (left drags may rotate the camera between clicks) or not.
    void MarkViewDrawing(bool drawing);
    // Puts the view back into screen drawing after a refused finish.
    void ResumeDrawing();
    // Moves the mouse cursor to the window position of the world point.
    void MoveCursorTo(const float* point);

    // ---- Strokes (CPreplineDlg_Stroke.cpp) ---------------------------------------------------
    bool FreehandClick(int x, int y);
    bool CorrectionClick(int x, int y);
    void TakeBackSegment(int x, int y);
    void StrokePreview(int x, int y);
    void StrokeButtonUp(int x, int y);
    // The right button: finishes the stroke or path under way (or only gives the tools back).
    void FinishDrawing();
    bool FinishFreehand();
    bool FinishCorrection();
    void AbandonStroke();
    // Back to idle after ESC: the hint, drawing state 1 and the view out of its drawing state
    // (which re-enables the tools).
    void ReturnToIdle();
    // A click after the first of a stroke at the stroke point S (cursor C): a step longer than
    // the shortest one adds a segment; either way the stroke starts again at S.
    void AddStrokeStep(const float* S, const float* C);
    // The finish was taken: distances or tool state, then a new version.
    void FinishTaken();

    // ---- Paths (CPreplineDlg_Path.cpp) ----------------------------------------------------
    bool FreehandPathClick(int x, int y);
    bool CorrectionPathClick(int x, int y);
    void ContinuePath(const float* P, int triangle);
    void TakeBackPathPiece();
    void PathPreview(int x, int y);
    void RecomputePathPreview();
    bool FinishFreehandPath();
    bool FinishCorrectionPath();
    void ClosePathOnto(const float* target);
    void AbandonPath();
    void WeightsForNewLine(int triangle, const float* P);
    void TrackColorMarking(int x, int y);
    // Lays every point with a surface triangle within 0.5 mm onto the surface.
    void LayOnSurface(CObjPtCloud* polyline);

    // ---- Accept (CPreplineDlg_Accept.cpp) --------------------------------------------------
    // Set-up step 3: the detection of modes 0 and 2 into a new working line; 0 found or no
    // detection, non-zero failed.
    int DetectLine();
    // Accept in modes -1, 0, 2: false (dialog stays open) when the cut failed.
    bool CutModel();
    void StoreCurve();
    void StoreLine(const char* name);
    // The element dialog that follows an accepted line in this mode (false: none); opened by
    // PostNcDestroy once this dialog has left the views and the status bar.
    bool FollowUpRequest(CQNLToolRequest& request) const;

    // ---- State -------------------------------------------------------------------------------
    const PreplineMode* m_pModeRow = nullptr;
    int m_nDetectionKind = -1;
    bool m_bColorToolAvailable = false;
    float m_fMinStrokeStep = 0.3f;
    bool m_bSuppressStateEnd = false;
    CQNLPLCorrectionInlay m_Correction;
    CQNLPLDetection m_Detection;
    CQNLPLDetectionInlay3 m_DetectionInlay;
    CSliderPLFunc m_Slider;
    CObjPtCloud* m_pLine = nullptr;
    std::vector<CObjPtCloud*> m_Versions;
    int m_nVersion = 0;
    CObjTriMesh* m_pSurface = nullptr;
    CObjPtCloud m_Stroke;
    CObjPtCloud m_StrokePreview;
    CObjPtCloud m_DrawnLine;
    CObjPtCloud m_PathPreview;
    float m_Cursor[3] = {0, 0, 0};
    // The last cursor position the view reported (the right button finishes there).
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    float m_Start[3] = {0, 0, 0};
    int m_nDrawState = 0;
    float m_fPickTolerance = 0;
    int m_nCorrectFrom = -1;
    int m_nCorrectTo = -1;
    bool m_bStrokeInProgress = false;
    bool m_bCorrecting = false;
    bool m_bNearStart = false;
    bool m_bLineEndsOpen = false;
    bool m_bAccepted = false;
    bool m_bStartMarker = false;
    CQNLCalcAStar m_AStar;
    bool m_bWeighted = true;
    int m_nAnchorTri = -1;
    int m_nCursorTri = -1;
    std::vector<int> m_PathCounts;
    std::vector<int> m_PathTriangles;
    float m_Anchor[3] = {0, 0, 0};
    float m_PathCursor[3] = {0, 0, 0};
    float m_PathStart[3] = {0, 0, 0};
    bool m_bFreehandChosen = false;
    std::vector<int> m_SegmentStarts;
    float m_fOffset = 0;
    float m_fOffsetLimit = 1.0f;
    CQNLControlPointCorrection m_ControlPoints;
    float m_SavedRotationPoint[3] = {0, 0, 0};
    bool m_bDistanceView = false;
    CObjTriMesh* m_pAntagonist = nullptr;
    CObjTriMesh m_DistanceMesh;
    float m_fSavedTransparency = 0;
    int m_nSavedDisplayMode = 0;
    int m_nSavedVisibility = 1;
    int m_nDisplayCycle = 0;
    float m_LabelPoint[3] = {0, 0, 0};
    std::string m_LabelText;
    // The line Accept put into the document (the document's), for the follow-up dialog.
    CObjPtCloud* m_pStoredLine = nullptr;
};

// Opens the dialog in the mode on the surface, with the opener and the options, as every
// opener does; null when the window could not be created.
CPreplineDlg* QnlOpenCurveDefinition(int mode, CObjTriMesh* surface, CInteractionDlg* opener = nullptr,
                                     bool openLine = false, bool extendedTracking = false,
                                     bool followRotationPoint = true);
