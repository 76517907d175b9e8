#pragma once
// The document: owns every workspace object through its object list, holds the one-step undo
// and the order record, and connects a command to its input objects: it collects a command's
// candidates, records the pending command and its selection stage, lets the user choose in a
// selection dialog (or takes a single candidate at once) and runs the command dispatcher on the
// chosen objects.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/OrderRecord.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "core/model/CQNLUndo.h"
#include "platform/CQNLCommandTarget.h"

class CObjTriMesh;
class CQNLObject;
class CQNLDocView;
class CQNLEventGuardHooks;
class CQNLResultCheck;

class CQNLDoc : public CQNLCommandTarget, public CQNLDocInterface {
public:
    // Mosaic flags start from the installed application's "MosaicOn" (0 without one). Installs
    // the conversion QnlDocCalls uses.
    CQNLDoc();
    // Closes open selection dialogs (nothing runs), then frees the objects and the undo step.
    ~CQNLDoc() override;
    CQNLDoc(const CQNLDoc&) = delete;
    CQNLDoc& operator=(const CQNLDoc&) = delete;

    // --- Framework document -------------------------------------------------------------
    // The default new-document step; objects, order and undo are left alone.
    bool OnNewDocument() { return true; }
    // The framework's modified flag (the order's unsaved changes are m_bOrderModified).
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Views that receive UpdateAllViews (not owned).
    void AddView(CQNLDocView* view);
    void RemoveView(CQNLDocView* view);
    // Hint 0: each view fits its camera, then redraws; hint 1: redraw only.
    void UpdateAllViews(int hint) override;

    // --- Objects (CQNLDoc_Objects.cpp) ----------------------------------------------------
    // Adds a new object (owned from now on) with a new id that is also its palette index,
    // visible. With a source it takes the source's names, link tag, palette index, point size,
    // integer list and construction record (colour, display mode and flags only from a source
    // of the same type), is recorded in the current undo step and, unless keepSource is 1,
    // replaces the source, which moves into the undo step. No view is updated.
    void AddObject(CQNLObject* source, CQNLObject* object, int keepSource) override;
    // Re-inserts an object that keeps its id, then reapplies the mosaic flags.
    void InsertObject(CQNLObject* object) override;
    // Sets the colour mode of every object of each category to that category's mosaic flag.
    void ApplyMosaicFlags();
    // Takes an object out of the document into the current undo step (Undo puts it back);
    // stage selections forget it. False when the object is not in the document.
    bool MoveObjectToUndo(CQNLObject* object) override;
    CQNLDataStructure& GetObjectList() override { return m_Objects; }
    CQNLUndo& GetUndoStep() override { return m_Undo; }
    // Marks an open order (one with a Job-ID) as changed: every object that enters or leaves
    // its document calls this, so that Save Order saves it and Exit asks.
    void MarkOrderChanged();
    // Empties the document (Clear All, New Order, Open Order): deletes every object, clears the
    // order record, the order-modified flag, the undo step and the stage selections.
    void DeleteAllObjects();

    // Appends the objects matching a type list: objects in list order, for each the entries in
    // their order; an object matches an entry equal to its type code, or an entry -1 when it is
    // not locked; it is appended once per matching entry.
    void CollectByTypeList(const std::vector<int>& types, std::vector<CQNLObject*>& out) const;
    // The four categories: append their objects and return the size of out afterwards.
    int CollectCloudObjects(std::vector<CQNLObject*>& out) const;
    int CollectMeshObjects(std::vector<CQNLObject*>& out) const;
    int CollectCurveObjects(std::vector<CQNLObject*>& out) const;
    int CollectPrimitiveObjects(std::vector<CQNLObject*>& out) const;
    // Gives every unlocked object of group "CastConst" and every unlocked "RetentionOffset" the
    // display mode. No view update.
    void SetCastConstDisplayMode(int displayMode);
    // "FixedModel" shown shaded, every "ConeSegmented" object hidden, every "CastConst" object
    // and "RetentionOffset" shown shaded.
    void ShowModelAndConstruction();
    // Sets the visible flag of every object named "RetentionOffset", locked ones included.
    void SetRetentionOffsetVisible(int visible);
    // Colour chooser for the objects, starting from their common colour (white when they
    // differ); OK colours them all, Cancel changes nothing. No view update.
    void ChangeObjectColor(const std::vector<CQNLObject*>& objects);
    // Point-size dialog for the objects, starting from the first object's whole-number size (1
    // when the whole-number sizes differ); the dialog changes the sizes while it is open, OK
    // keeps them, Cancel gives every object its own earlier size back.
    void ChangeObjectPointSize(const std::vector<CQNLObject*>& objects);
    // Rename dialog for each object in turn: OK stores name and group, Cancel ends the loop.
    void RenameObjects(const std::vector<CQNLObject*>& objects);
    // Empties out; for each reference the first candidate of the type list with the reference's
    // name (case-sensitive) and a group name whose lower-case form equals group (given in lower
    // case). True when every reference found one.
    bool FindObjectsByNameAndGroup(const std::vector<int>& types, const std::vector<CQNLObject*>& references,
                                   std::vector<CQNLObject*>& out, std::string group) const;

    // --- Candidates and selection stages (CQNLDoc_Candidates.cpp) -------------------------
    // Candidate collectors: append to out and return its size afterwards.
    // The type-list objects whose id is not that of an object of the exclusion list (may be null).
    int CollectCandidatesExcluding(const std::vector<int>& types, std::vector<CQNLObject*>& out,
                                   const std::vector<CQNLObject*>* exclusion) const;
    // The type-list objects with that visible flag, except those named "RetentionOffset".
    int CollectCandidatesByVisibility(const std::vector<int>& types, std::vector<CQNLObject*>& out, int visible) const;
    // The type-list objects not drawn in that display mode.
    int CollectCandidatesByTypes(const std::vector<int>& types, std::vector<CQNLObject*>& out, int displayMode) const;

    // Stage-1 set-ups: collect the candidates, then StartSelection.
    void SetupCommandByTypes(std::string prompt, const std::vector<int>& types, int command, int displayMode);
    void SetupCommandByGroup(std::string prompt, std::string group, int command, int mode);
    // As SetupCommandByGroup, keeping only objects with a construction record that are not
    // named "FinalConstruction".
    void SetupCommandByGroupElements(std::string prompt, std::string group, int command, int mode);
    // The common steps: no candidate does nothing; otherwise the command becomes pending with
    // the stage; one candidate with "ForceObjSel" 0 is chosen and the command runs at once, else
    // the selection dialog of the mode (1 single, others multi) opens with the prompt.
    void StartSelection(std::string prompt, const std::vector<CQNLObject*>& candidates, int command, int stage,
                        int mode);
    // The dispatcher's request for a stage: kind 0 or 1 offers the type-list objects not in the
    // exclusion list, kind 2 the hidden and kind 3 the shown objects; then the common steps with
    // the kind as selection mode. With nothing to offer the user is told which kind of object
    // the stage needs and that there is none; the pending command and stage stay.
    void AskNextSelection(std::string prompt, const std::vector<int>& types, int command, int stage, int kind,
                          const std::vector<CQNLObject*>* exclusion);
    // Copies the objects into the vector of the current stage (1, 2 or 3; others: nothing).
    void SetStageSelection(const std::vector<CQNLObject*>& objects);

    // --- Dispatcher (CQNLDoc_Dispatch.cpp) --------------------------------------------------
    // Runs the pending command for the current stage on the stage selections. Selections are
    // first checked against the object list: an object no longer in the document is dropped.
    // The row ends by updating all views with hint 1 or returns without updating them; an id
    // outside the command table only redraws; an id of the table whose row this build does not
    // provide is reported to the user and nothing runs.
    void ExecutePendingCommand();
    // The handlers of the window system run guarded (CQNLEventGuard): before an outermost
    // handler the document notes its undo step; when an exception ends the handler, a step
    // begun meanwhile is taken back and emptied, the pending command is dropped and, unless
    // the user cancelled with ESC, the user is told. No view is updated.
    void OnGuardedHandlerEnter();
    void OnGuardedHandlerFailed(std::exception_ptr error);
    // After an outermost handler returned normally: the results it put into the document pass
    // the result check (CQNLResultCheck) or are taken back.
    void OnGuardedHandlerLeft();

    // --- Orders (CQNLDoc_Files.cpp) ---------------------------------------------------------
    // The order commands themselves are the casting layer's (casting/orders/CCastOrderCommands);
    // the document reaches these two through the order services.
    // True when the current order may be discarded: unmodified, or the user answered No, or
    // Yes and the order was saved. Cancel, or a failed save ("Error saving changes!"): false.
    bool AskSaveOrder();
    // Writes the autosave file; a failure shows "Error saving data!". The modified flag stays.
    void AutoSave();
    // Update rules: no tool active; Save Order also needs a Job-ID.
    bool OnUpdateWhenNoTool() const { return m_nToolActive != 1; }
    bool OnUpdateSaveOrder() const { return m_nToolActive != 1 && !m_Order.m_JobId.empty(); }
    // --- Files (CQNLDoc_Files.cpp) -----------------------------------------------------------
    // Open Workspace (32809), Add Workspace (33181) and Import (32870, then all views are
    // updated) through an importer on the stack.
    void OnOpenWorkspace();
    void OnAddWorkspace();
    // Save Workspace (32810): the document as a workspace file (CQNLExportData::SaveWorkspace).
    void OnSaveWorkspace();
    void OnImport();
    // The three are disabled while a tool is active.
    bool OnUpdateFileCommand() const { return m_nToolActive != 1; }

    // --- Undo ---------------------------------------------------------------------------------
    // Undo command: swaps the undo step; objects it takes out leave the stage selections.
    void OnUndo();
    // Undo menu entry: its text ("Undo <step>\tCtrl+Z") and whether it is enabled.
    bool OnUpdateUndo(std::string& text) const;

    // --- Message map (CQNLCommandRows.cpp) ----------------------------------------------------
    // Runs a menu, tool-bar or accelerator command of the document's message map; false when
    // the document does not handle the id.
    bool OnCommand(unsigned id) override;
    // The command's update handler: enabled, ticked, text.
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override;

    // --- Framework object and display commands (CQNLDoc_Framework.cpp) ---------------------
    // Update shared by many commands: disabled while a tool is open, otherwise enabled when at
    // least one object matches the type list ({-1}: any unlocked object).
    void EnableIfAnyOfTypes(CQNLCmdUI& cmdUI, const std::vector<int>& types) const;
    // Appends the visible objects whose type equals an entry (an entry -1 takes any visible
    // object, locked ones too); returns the size of out afterwards.
    int CollectVisibleByTypes(const std::vector<int>& types, std::vector<CQNLObject*>& out) const;
    // Undo (a second Undo redoes), then all views redraw. Its menu text "Undo <step>\tCtrl+Z",
    // enabled when the step holds something; while a tool is open disabled, text kept.
    void OnEditUndo();
    void OnUpdateEditUndo(CQNLCmdUI& cmdUI);
    // Clear All: after the save question, empties the document, resets the active view, takes
    // the mosaic flags from the setting "MosaicOn" again and fits all views.
    void OnClearAll();

    // --- Casting commands (CQNLDoc_Casting.cpp, CQNLDoc_CastingToggles.cpp) ------------------
    // The model surface: the unlocked "GingivaModel" when preferred and present, else the
    // unlocked "FixedModel", else null.
    CQNLObject* FindModelObject(bool preferGingiva) const;
    // Update handlers shared by several casting commands.
    void OnUpdateConstructionCommands(CQNLCmdUI& cmdUI);
    void OnUpdateLibraryCommands(CQNLCmdUI& cmdUI);
    void OnUpdateFinishingCommands(CQNLCmdUI& cmdUI);
    void OnUpdateAnatomicTools(CQNLCmdUI& cmdUI);
    // Occlusion plot and material thickness: open the tool, or tell the open one to close or to
    // switch its antagonist display, by the application's state.
    void OnOcclusionPlot();
    void OnMaterialThickness();
    // Telescopic Crown: chooses the target (model or visible primary crown) and opens the
    // curve definition on it; nothing when neither is visible.
    void OnTelescopicCrown();
    // Edit Element: single pick among the editable "CastConst" elements.
    void OnEditElement();
    // Edit Element (CQNLDoc_EditElement.cpp): reopens the tool that built the element, by the
    // type code of its construction record, with the objects that tool works on and the element
    // as the one it edits. A code outside 0 to 11 does nothing.
    void EditConstructionElement(CQNLObject* element);
    // Import Crown (CQNLDoc_ImportCrown.cpp): asks for a crown STL, adds it as "Telescopic
    // Crown" in group "CastConstIP" (undo step "Import Crown"), hides everything but the target
    // and opens the crown's spacing dialog on the target. Without that dialog, or when the file
    // is cancelled or unreadable, the document stays as it was.
    void ImportCrown(CQNLObject* target);
    // Reads the crown file the user picks into the empty mesh and moves it by "JawMainTrafo"
    // when present; 0, or -1 when cancelled or unreadable ("Error importing crown!" shown).
    int ImportCrownFile(CObjTriMesh* mesh);
    // Reads Import Crown's file into the empty mesh; 0 or -1. The casting tools install the
    // geometry import (the file cleaned, refined and closed); without one the STL is read as it is.
    using CrownReader = std::function<int(const std::string& path, CObjTriMesh* mesh)>;
    static void SetCrownReader(CrownReader reader);
    // Switches the application's add-control-points flag.
    void OnAddControlPoints();
    // Visibility toggles (CQNLDoc_CastingToggles.cpp); each redraws all views.
    // Every object but "RetentionOffset" flips its visibility; the retention offset follows
    // "FixedModel".
    void OnToggleShowHide();
    // "FixedModel": shown -> hidden (with the primary crowns) -> transparent -> shown.
    void OnToggleModel();
    // Steps through the model and the primary crowns, one shown at a time.
    void OnTogglePrimaryCrowns();
    // Steps all, first only, second only, ..., last only, all through the telescopic crowns.
    void OnToggleTelescopicCrowns();
    // The element being edited takes the highlight colour, or gets its own colour back.
    void OnHighlightConstruction();
    // Colour of the highlighted element before Highlight Construction changed it.
    int m_nHighlightSavedColor = 0;

    // Mosaic flag per object category: 0 point clouds, 1 meshes, 2 curves, 3 primitives.
    int m_nMosaic[4] = {0, 0, 0, 0};
    CQNLUndo m_Undo;
    CQNLDataStructure m_Objects;
    OrderRecord m_Order;
    // 1 while a tool dialog (a selection dialog too) is open.
    int m_nToolActive = 0;
    // False while the curve-definition dialog is open.
    bool m_bModelToggles = true;
    int m_nPendingCommand = -1;
    // Selection stage being filled: 1 to 3, 0 none.
    int m_nStage = 0;
    // Objects chosen for the stages (borrowed from the object list).
    std::vector<CQNLObject*> m_Selection1;
    std::vector<CQNLObject*> m_Selection2;
    std::vector<CQNLObject*> m_Selection3;
    // The order has changes not saved yet.
    bool m_bOrderModified = false;

    // The stage selections keep only objects that are in the object list.
    void DropStaleSelections();

private:
    // The stage selections forget the objects (they left the document).
    void ForgetObjects(const std::vector<CQNLObject*>& objects);
    // The installed application's "ForceObjSel" (0 without an application).
    int ForceObjectSelection() const;
    // This document becomes (stops being) the one whose hooks guard the handlers.
    void InstallGuardHooks();
    void RemoveGuardHooks();

    bool m_bModified = false;
    std::vector<CQNLDocView*> m_Views;
    // The undo step's serial when the outermost guarded handler began.
    unsigned m_nGuardStepSerial = 0;
    // The result check of the outermost guarded handler running now.
    std::unique_ptr<CQNLResultCheck> m_pGuardResultCheck;
    // The guard hooks this document installed (CQNLDoc_Dispatch.cpp).
    std::unique_ptr<CQNLEventGuardHooks> m_pGuardHooks;
};
