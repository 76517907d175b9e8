#pragma once
// The steps every toolbox command shares once its parameters are known: the undo step named
// after the command, the wait cursor, the status text while it works and "Ready" at the end,
// and the hand-over of each result to the document (source, keep flag, group, the source's
// display mode). A command runs on the user-interface thread:
//
//     std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
//     if (meshes.empty()) return; // refused with a message
//     ... parameter dialog; Cancel returns ...
//     CQNLToolboxCommand command(*m_pDoc, "Step name", "Working...");
//     for (CObjTriMesh* mesh : meshes) { ... command.AddResult(mesh, result, keep, "Group", true); }
//
// The undo step begins with the first change, so a command that changes nothing (every object
// failed, nothing to split) leaves the document and its previous undo step as they were.

#include <functional>
#include <string>
#include <vector>

class CQNLDoc;
class CQNLObject;
class CObjTriMesh;
class CSingleParamInputDlg;

class CQNLToolboxCommand {
public:
    // Shows the wait cursor and, when statusText is not empty, the status text in pane 0.
    CQNLToolboxCommand(CQNLDoc& doc, std::string stepName, std::string statusText = "");
    // Hides the wait cursor; "Ready" in pane 0 when a status text was shown.
    ~CQNLToolboxCommand();
    CQNLToolboxCommand(const CQNLToolboxCommand&) = delete;
    CQNLToolboxCommand& operator=(const CQNLToolboxCommand&) = delete;

    // The start state of a "Keep old data" box: 1 when the application's "KOD" setting is 1.
    static int KeepOldDataDefault();
    // The "Keep old data" dialog (CKODDlg) with the caption and the box's start state; the box
    // state (0 or 1) after OK, -1 after Cancel.
    static int AskKeepOldData(const std::string& caption, int start = KeepOldDataDefault());
    // The one-value dialog (CSingleParamInputDlg) filled with the caption, label, unit, start
    // value and the box's start state; false after Cancel. The caller reads value and box.
    static bool AskValue(CSingleParamInputDlg& dlg, const char* caption, const char* label, const char* unit,
                         float value, int keepStart);
    // The meshes of the selection in selection order (a copy: the document may change the
    // selection while the command replaces objects). Other kinds are left out; when no mesh is
    // left the user is told so (kNoMesh) and the list is empty.
    static std::vector<CObjTriMesh*> SelectedMeshes(const std::vector<CQNLObject*>& selection);
    // Tells the user why a command does not run; nothing else happens. Returns false.
    static bool Refuse(const std::string& why);
    // Pane 0 of the status bar (for a text shown before the command's parameters are asked).
    static void ShowStatus(const std::string& text);
    // The reason given when a selection holds no mesh.
    static const char* const kNoMesh;

    // Adds the result with the source as its source (name, colour, ...) and the keep flag (1
    // the source stays, otherwise it moves into the undo step), computes the result's box,
    // gives it the group name and, when asked, the display mode the source had.
    void AddResult(CQNLObject* source, CQNLObject* result, int keepSource, const std::string& group,
                   bool sourceDisplayMode);
    // A result whose points all lie within this distance (mm, in every coordinate) of its
    // source's changed nothing: what is left is the rounding of the computation that made it.
    static constexpr float kUnchangedWithin = 0.0001f;
    // Whether the result is its source again by its geometry (QnlSameGeometryWithin within
    // kUnchangedWithin: the same kind, points, triangles, in any order; a point list's normals
    // too unless normals is false, for a command that makes no normals of its own).
    static bool Unchanged(const CQNLObject& source, const CQNLObject& result, bool normals = true);
    // The text a command that changed nothing shows: "<step>: nothing to change in <name>".
    std::string NothingToChange(const CQNLObject& source) const;
    // What an alignment that would move the object by no more than kUnchangedWithin tells:
    // "<name> is already aligned: aligning it would move it by no more than 0.0001 mm".
    static std::string AlreadyAligned(const CQNLObject& object);
    // AddResult, unless the result is its source again: then the result is deleted, the user is
    // told so (unchangedMessage, or NothingToChange when empty), no undo step begins for it and
    // false is returned. normals: as for Unchanged.
    bool AddChangedResult(CQNLObject* source, CQNLObject* result, int keepSource, const std::string& group,
                          bool sourceDisplayMode, const std::string& unchangedMessage = "", bool normals = true);
    // Takes the source out of the object list into the undo step (Undo puts it back).
    void MoveToUndo(CQNLObject* source);
    // One object failed: the result is deleted and the message, when not empty, is shown.
    // The command goes on with the next object.
    static void Fail(CQNLObject* result, const std::string& message);

    // The common loop of the mesh commands: for each mesh a new mesh, work(mesh, result) with 0
    // for success; success adds the result (AddChangedResult with the arguments given: a result
    // that is its mesh again is told and not added), anything else is a failure of that mesh
    // (Fail with the message, empty: none). A mesh whose work saw ESC
    // gives neither a result nor a message; the loop goes on with the next one. Returns the meshes
    // whose result was added.
    std::vector<CObjTriMesh*> ForEachMesh(const std::vector<CObjTriMesh*>& meshes, int keepSource, const std::string& group,
                     bool sourceDisplayMode, const std::string& failMessage,
                     const std::function<int(CObjTriMesh* mesh, CObjTriMesh* result)>& work);

    // Whether the command has changed the document.
    bool Changed() const { return m_bStepBegun; }
    // Begins the undo step before the first change (for results a fit object adds itself).
    void BeginStep();

private:

    CQNLDoc& m_Doc;
    std::string m_StepName;
    bool m_bStatus;
    bool m_bStepBegun = false;
};
