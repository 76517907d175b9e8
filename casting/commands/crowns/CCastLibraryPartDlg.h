#pragma once
// What the dialogs that place a ready-made part on the model share (imported geometry, library
// tooth, retention element): SHIFT + LMB on the model places the part there as the preview
// element; a left drag turns it, a right drag moves it and the wheel scales it, freely or bound
// to one axis of the part's frame by the "Adjustment" radio buttons; the axis cross is drawn at
// the part; OK hollows the part to a wall of the thickness unless Solid is checked, subtracts
// the model and finishes the element. Opening, the occlusion display, Cancel and closing are
// the construction dialog frame's.
//
// The model is the first entry of the object list; the part is picked on any entry.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/crowns/CCastPartFrame.h"
#include "objects/CObjTriMesh.h"

constexpr int IDC_PART_SOLID = 1005;
constexpr int IDC_PART_SCALABLE = 1006;
constexpr int IDC_PART_AXIS_X = 1033;
constexpr int IDC_PART_AXIS_Y = 1034;
constexpr int IDC_PART_AXIS_Z = 1035;
constexpr int IDC_PART_FREE = 1036;
constexpr int IDC_PART_LIBRARY = 1373;
constexpr int IDC_PART_ITEM = 1374;
constexpr int IDC_PART_IMPORT = 1626;
constexpr int IDC_PART_THICKNESS = 1631;

class CCastLibraryPartDlg : public CCastConstructionDlg {
public:
    static constexpr int kPreviewColour = 0xFFE2A6;
    // Drag modes: none, right drag (moving), left drag (turning), CTRL + left drag (tilting).
    enum DragMode { kNoDrag = 0, kMoving = 1, kTurning = 2, kTilting = 3 };

    // title: the dialog's caption and undo step; name: the element's name; lift: how far above
    // the part's top the point lies that the first placement puts onto the pick.
    CCastLibraryPartDlg(int templateId, std::string title, std::string name, float lift);
    ~CCastLibraryPartDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    // The lists filled, then the edit initialisation for an element reopened by Edit Element (a
    // record that does not read closes the dialog with a message) or the new one.
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    // Enter cycles the antagonist, I toggles the help text; both never reach the default button.
    bool PreTranslateKey(unsigned key) override;

    // ---- Element -------------------------------------------------------------------------------
    // The first pick places the part; later picks do nothing.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    // The wheel scales the placed part by 1 + delta / 4800 (not with SHIFT or a button down).
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    // The axis cross at the placed part: X red, Y green, Z blue, 10 mm either way.
    void DrawOverlay() override;
    // The label and help text; a part buried in the model is drawn over it, so that it is seen.
    void DrawInScene() override;

    // ---- Own operations ------------------------------------------------------------------------
    // Poses the source into the element: on the first placement (world axes) the point `lift`
    // above its top onto the pick, later its centre of gravity onto the origin with the current
    // axes. Does nothing before the part is placed; a source that cannot be had leaves the
    // element empty.
    virtual void PlacePart(bool first);
    // The untransformed part into the (emptied) mesh: false when there is none.
    virtual bool LoadSource(CObjTriMesh& mesh);
    // The adjustment radio button checked (CCastPartFrame::Adjust).
    int CheckedAdjust() const;
    // The camera of the element's view for a mouse step (dx, dy): its axes and client size, the
    // origin's window position and the unprojections of (0, 0) and (dy, -dx) at depth 0.1.
    CCastTelCrownView Camera(float dx, float dy) const;
    // The Solid box: the thickness field is enabled exactly when it is unchecked.
    void OnSolidClicked();
    // A change of the library (IDC_PART_LIBRARY) or item list: true when the selection differs
    // from the stored index, which then takes it.
    bool StoreSelection(int id, int& library, int& item);
    // The keyboard focus to the element's view.
    void FocusView();
    // Whether the placed part lies mostly inside the model (behind its surface) or reaches past
    // its open edge, noted in m_bBuried; the hint then says to move it out and the part is drawn
    // over the model.
    void CheckBuried();
    // The part drawn over everything drawn so far, shaded facet by facet (while it is buried).
    void DrawShadedOverModel() const;

    // ---- State ---------------------------------------------------------------------------------
    bool m_bPlaced = false;
    CCastPartFrame m_Frame;
    // The untransformed part (imported geometry, retention element); the library tooth keeps none.
    CObjTriMesh m_Source;
    int m_nDragMode = kNoDrag;
    int m_nLastX = 0, m_nLastY = 0;
    float m_LastPoint[3] = {0, 0, 0};
    float m_fThickness = 0.5f;
    std::string m_Title;
    std::string m_ElementName;
    float m_fLift = 1.5f;
    // The placed part lies mostly inside the model, or reaches past its open edge (CheckBuried,
    // m_bPastBorder then set too): it must be moved out.
    bool m_bBuried = false;
    bool m_bPastBorder = false;

protected:
    virtual void FillLists() {}
    virtual void InitNew() = 0;
    // -1 when the record does not read as the dialog's kind.
    virtual int InitEdit() = 0;
    // The drag mode a left drag starts in (the flags of its first event), and one step of it.
    virtual int DragModeAtStart(unsigned flags) const;
    virtual void TurnStep(float dx, float dy);
    // The placed state: the undo step and preview element (from the edited element when there
    // is one), the hint and help lines of the placed part, view state 5, occlusion state 2.
    void StartPlacedPart(CQNLObject* edited);
    // The element changed: its box and centre follow when asked, grid, distances and redraw.
    void PartChanged(bool box);
    // The hint and help lines of the placed part ("tooth" or "retention").
    virtual std::string PlacedHint() const;
    virtual std::vector<std::string> PlacedHelpLines() const;
    // The hint while the part lies inside the model, and the word for the part in it and in
    // the refusal of OK ("tooth", "retention", "geometry").
    std::string BuriedHint() const;
    virtual const char* PartWord() const;
    std::string OcclusionHint(bool on) const override;
    // Whether OK builds the wall (imported geometry and tooth unless Solid).
    virtual bool BuildsWall() const;
    // Whether OK refuses a part of which the model would leave less than half, as it refuses one
    // wholly inside (the library tooth; geometry and retentions may sink deeper on purpose).
    virtual bool RefusesSlivers() const { return false; }
    // Whether the wheel scales the part (imported geometry: only while "Scalable" is checked;
    // otherwise the wheel is taken and does nothing).
    virtual bool WheelScales() const;
    // After a successful difference: the stored default and the construction record, written
    // with the part as placed (before the wall and the difference).
    virtual void StoreDefaults() {}
    virtual void WriteRecord(const CObjTriMesh& placed, int solid) = 0;
    // The edit initialisation's common tail: the placed part from the stored mesh.
    void TakeStoredPart(const CObjTriMesh& stored);
    // The thickness, Solid and "Free" as the dialog opens.
    void ShowThickness(float thickness, bool solid);
    // The model from the first entry of the object list.
    void TakeModel();
};

// Texts of the library part dialogs.
namespace CastLibraryPartTexts {
inline constexpr const char* kPickHint = "SHIFT + LMB to pick, mouse to transform view, ESC to end";
inline constexpr const char* kToothHint = "Mouse to rotate / move / zoom tooth, +SHIFT to transform view";
inline constexpr const char* kRetentionHint = "Mouse to rotate / move / zoom retention, +SHIFT to transform view";
inline constexpr const char* kImportFailed = "Error importing geometry!";
inline constexpr const char* kImportTooLarge =
    "Error importing geometry!\n%s is too large for a part: refined for the casting it would gain more than %d "
    "triangles.";
// The part lies inside the model: while placing (the hint, with the placed hint after it), on
// OK where the difference would leave nothing of it or less than half of it, and where most of it lies inside and the
// model could not be subtracted.
inline constexpr const char* kBuriedHint =
    "The %s lies inside the model, where it cannot be seen: move it out (right drag). %s";
inline constexpr const char* kPastBorderHint =
    "The %s reaches past the edge of the model, where the model cannot be cut from it: move it out (right drag). %s";
inline constexpr const char* kBuriedPart =
    "The %s lies inside the model: once the model is subtracted, nothing of it or only a sliver would remain.\n"
    "Move it out of the model (right drag; with X, Y or Z along that axis of the part), then press OK again.";
inline constexpr const char* kMostlyBuriedPart =
    "Finalizing failed!\nThe %s lies mostly inside the model, and the model could not be subtracted from it.\n"
    "Move it out of the model (right drag; with X, Y or Z along that axis of the part), then press OK again.";
inline constexpr const char* kPastBorderPart =
    "Finalizing failed!\nThe %s reaches past the edge of the scanned model, where the model cannot be subtracted "
    "from it.\nMove it out of the model (right drag; with X, Y or Z along that axis of the part), then press OK "
    "again.";
// The finished part still fails the casting checks after its repair.
inline constexpr const char* kNotClean =
    "Finalizing failed!\nThe finished %s could not be repaired into one closed mesh without crossings.";
// A library part that the archive does not hold or cannot give (the preview would stay empty):
// the reader's fault (the archive's path and what is missing), else this text.
inline constexpr const char* kPartMissing =
    "The library part \"%s\" could not be read from the library archive \"SurfData.bin\".";
std::string PartMissing(const char* part, const std::string& fault);
} // namespace CastLibraryPartTexts
