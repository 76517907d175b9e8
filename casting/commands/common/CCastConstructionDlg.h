#pragma once
// The frame every construction element dialog shares: the preview element in group
// "CastConstIP" under an undo step named after the dialog's title (a new element, or the
// finished one reopened for editing, which moves into that step so that Cancel brings it back
// under its old id), the model it is built on, the antagonist and the occlusion display with
// its distance label, and the common steps of OK (wait cursor, "Finalizing...", the finished
// element in "CastConst", display copy, autosave) and Cancel.
//
// The application's occlusion state tells the document's "Occlusion Plot" command what to do:
// 2 while a construction dialog shows no distances (the command toggles them on), 3 while it
// does; the dialog sets 0 when it closes.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLControlPointCorrection;
class CQNLObject;

class CCastConstructionDlg : public CInteractionDlg {
public:
    static constexpr int kElementColour = 0x4A9543;
    static constexpr int kOcclusionOff = 2;
    static constexpr int kOcclusionOn = 3;

    explicit CCastConstructionDlg(int templateId);
    ~CCastConstructionDlg() override;

    // ---- Request ---------------------------------------------------------------------------
    // m_pModel = the request's first object, else the document's model; false without one.
    bool FindRequestModel();
    // The border of the request: its second object, else the document's point cloud of the
    // name; null without one.
    CObjPtCloud* FindRequestBorder(const char* name) const;

    // ---- Preview element -------------------------------------------------------------------
    // Starts the undo step of the title and adds a new element mesh to the document: from the
    // source's properties (the model for a new element, kept; the edited element, which moves
    // into the step), then the name, group "CastConstIP", the colour, display mode 11 and
    // display flags 0. A new mesh without a source is recorded in the step by its id.
    CObjTriMesh* AddPreviewElement(const std::string& title, const std::string& name, int colour,
                                   CQNLObject* source, bool keepSource);
    // Undoes and clears the dialog's step when it was started: the preview leaves, an edited
    // element comes back at its place in the object list (the lists that offer the elements,
    // Edit Element's among them, keep their order).
    void UndoStep();
    // The end of every construction dialog: an edited element whose dialog ended without OK
    // (Cancel, ESC) leaves the order as unchanged as it found it, so that leaving the order
    // asks nothing. Then the base end (the dialog deletes itself).
    void PostNcDestroy() override;
    // The wait cursor (also the view's) and "Finalizing..." in pane 0; and back with "Ready".
    void BeginFinalizing();
    void EndFinalizing();
    // The tail of a successful OK after the record was written: group "CastConst", the colour,
    // display flags 0, the reduced display copy, the order marked changed and autosaved, the
    // window destroyed.
    void FinishElement(int colour);
    // The finished element into the document in the open undo step: in place of the edited
    // element (released from its edit lock; it moves into the step) or, without one, as a new
    // object recorded in the step by its id. edited is cleared.
    void AddFinishedElement(CObjTriMesh* element, CQNLObject*& edited);
    // The closing steps of a dialog drawn on a border: the border object leaves the document
    // (the order marked changed), the elements are drawn shaded again and the edited element
    // is released from its edit lock. border is cleared.
    void CloseBorderAndEdit(CObjPtCloud*& border);

    // ---- Antagonist and occlusion display ----------------------------------------------------
    // Finds the document's "Antagonist", saves its visible flag, transparency and display mode
    // and prepares its search grid (cell = its average edge length). No antagonist: nothing.
    void SaveAntagonist();
    // Gives the antagonist the state saved when the dialog opened.
    void RestoreAntagonist();
    // Occlusion display on (state 3, distance colours, antagonist hidden, cycle 0) or off
    // (state 2, antagonist as saved, label cleared); hint and help lines of the dialog.
    void ToggleAntagonist() override;
    // Enter: with the display on, hidden -> 0.75 -> 0.5 -> 0.25 -> opaque -> hidden ...
    void CycleAntagonist();
    // The distance under the cursor into the label (empty without a hit or a distance).
    void UpdateDistanceLabel(int x, int y);
    // After every rebuild of the element mesh: its grid dropped, distances again when shown,
    // all views redrawn.
    void ElementChanged();
    // The hint (pane 1) and help lines of the occlusion display on and off.
    virtual std::string OcclusionHint(bool on) const;
    virtual std::vector<std::string> OcclusionHelpLines(bool on) const;

    // ---- State ---------------------------------------------------------------------------------
    // The model the element is built on (the document's).
    CObjTriMesh* m_pModel = nullptr;
    // The preview element (the document's once added).
    CObjTriMesh* m_pElement = nullptr;
    // The undo step is open and the preview is in the document.
    bool m_bStepStarted = false;
    // The ids of the objects that followed the edited element in the list when the preview
    // took its place; the order-modified flag when the dialog opened; OK finished the element.
    std::vector<int> m_FollowingIds;
    bool m_bOrderModifiedAtOpen = false;
    bool m_bFinished = false;
    CObjTriMesh* m_pAntagonist = nullptr;
    int m_nSavedVisible = 1;
    float m_fSavedTransparency = 0.5f;
    int m_nSavedDisplayMode = 0;
    bool m_bOcclusionOn = false;
    int m_nAntagonistCycle = 0;
    float m_LabelPoint[3] = {0, 0, 0};
    std::string m_LabelText;
    // The dialog's line is reshaped with the control-point editor (AttachControlPoints).
    bool m_bEditsControlPoints = false;

protected:
    // The drawing the construction dialogs share in the scene: the distance label (when
    // showLabel and there is one) and the help text in the view that draws.
    void DrawLabelAndHelp(bool showLabel);
    // The objects the dialog was opened with end in the model: takes it into m_pModel and
    // returns the meshes before it, leaving out `skip` (the edited element).
    std::vector<CObjTriMesh*> TakeModelAndMeshes(const CQNLObject* skip = nullptr);
    // The last of `points` within sqrt(tolerance2) of `hit` (none without a hit) becomes
    // `hovered` (-1 none); all views redraw when it changed.
    void HoverPoint(const CObjPtCloud& points, const float* hit, float tolerance2, int& hovered);
    // The control points of the line one editor corrects (CCastConstructionDlg_ControlPoints.cpp).
    // The mouse move: a correction under way drags (true: the line changed, the caller
    // rebuilds). Otherwise, with no button held, the curve point under the cursor is found and
    // highlighted; with `labelled` and the occlusion display on it is found without a
    // highlight while the distance label follows the cursor and every view redraws. The point
    // found goes into `hovered` (-1 none, also while dragging or with a button held).
    bool MoveOverControlPoints(CQNLControlPointCorrection& editor, int x, int y, unsigned flags,
                               int* hovered = nullptr, bool labelled = false);
    // The left button down: the highlighted curve point becomes a control point and its
    // correction begins (nothing without a highlight).
    static void PressOnControlPoint(CQNLControlPointCorrection& editor);
    // The left button up: the correction ends; when it changed the line, the editor takes the
    // line again with its control points and the answer is true.
    static bool ReleaseControlPoint(CQNLControlPointCorrection& editor, CObjPtCloud* line);
    // The editor takes the line on the model (closed: a contour) with its control points; from
    // then on the status bar and the help lines say how the mouse moves them.
    void AttachControlPoints(CQNLControlPointCorrection& editor, CObjPtCloud* line, bool closed);
    // The document's point cloud of the name (when there is one) takes the line's points.
    void ShowLineInDocument(const char* name, const CObjPtCloud& line);
    // Sets the application's occlusion state (0 closed, 2 off, 3 on).
    void SetOcclusionState(int state);
    // Pane 1 of the status bar.
    void SetHint(const std::string& text);
    void SetHelpLines(const std::vector<std::string>& lines);
};

// Texts of the construction dialogs.
namespace CastConstructionTexts {
inline constexpr const char* kFinalizing = "Finalizing...";
inline constexpr const char* kFinalizingFailed = "Finalizing failed!";
inline constexpr const char* kCannotEdit =
    "The element cannot be edited: its construction data is damaged or belongs to another element.";
inline constexpr const char* kNoModel =
    "The element needs the model: load or finalize the \"FixedModel\" first.";
// How the control points of the element's line are moved, in the status bar and the help.
inline constexpr const char* kControlPointHint =
    "Point at a control point of the line and drag it with the left button to reshape the line, DEL to delete it, "
    "A to take any point of the line, Mouse to transform view";
inline constexpr const char* kControlPointHelp[] = {"LMB on a control point: Drag to reshape the line",
                                                    "DEL: Delete control point", "A: Any line point (Add Control Points)",
                                                    "Mouse: Transform view"};
} // namespace CastConstructionTexts
