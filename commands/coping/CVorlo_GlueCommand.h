#pragma once
// The steps every geometry command of the bridge assembly tool shares: the "Keep old data"
// dialog with the command's caption and start value, the undo step named after the command,
// the wait cursor and the "..." status text, each result handed to the document with its input
// as source and the command's group (mesh results also take the source's display mode), a
// failed input's result deleted, and the sources kept or replaced in one of two ways:
//   - through the document: AddObject with keep-source = the check box, so that unchecked the
//     source moves into the undo step as the result is added;
//   - explicitly: AddObject always keeps the source, and after the work every source the
//     command names is taken out of the object list into the undo step when the box is off.
// A command runs on the user-interface thread:
//
//     CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kGlueCrown);
//     if (!command.AskKeepOldData()) return;        // Cancel: nothing changed
//     command.Begin();
//     ... work; command.AddResult(source, result) or command.Fail(result) ...
//     command.RemoveSource(cement); command.RemoveSource(coping);   // explicit form only
//     command.Finish();                              // explicit removal, "Ready"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CObjTriMesh;
class CQNLDoc;
class CQNLObject;
class CQNLToolboxCommand;

class CVorlo_GlueCommand {
public:
    // kBoth: the source through the document and the other named inputs explicitly.
    enum class EKeepForm { kThroughDocument, kExplicitRemoval, kBoth };
    enum class EKeepStart { kFromSetting, kOff };
    // One command of the tool: its dialog caption (empty: no dialog), the box's start, the undo
    // step, the status text, the result group and the form of keeping.
    struct CCommand {
        const char* caption;
        EKeepStart start;
        const char* undoName;
        const char* statusText;
        const char* group;
        EKeepForm form;
    };
    // The commands of the tool's first group.
    static const CCommand kRepairIntersections;
    static const CCommand kGlueCrown;
    static const CCommand kCloseConnector;
    static const CCommand kAddClawRing;
    static const CCommand kCheckIntersections;
    static const CCommand kIntersectionPoints;
    static const CCommand kRemoveSelfIntersections;
    static const CCommand kRecalcConnector;
    static const CCommand kRefillConnector;
    static const CCommand kCylinderConnector;
    static const CCommand kIntersectionCurves;
    static const CCommand kConnectElements;
    static const CCommand kAddCrown;
    static const CCommand kEntryCurves;
    static const CCommand kUncoverPL;
    static const CCommand kLocalExtrusion;

    // The whole run of a command that turns its inputs into one mesh: the dialog (ask, or the
    // keep-old-data dialog), the steps, work(result) with 0 for success, the result added with
    // the source as source and the named inputs removed (explicit form), or the failure with
    // its message (empty: none). A work that saw ESC gives nothing and says nothing: the
    // document stays as it was. With an unchanged text, a result equal to the source mesh is
    // not added: the text says why nothing changed.
    static void RunOnce(CQNLDoc* doc, const CCommand& command, CQNLObject* source,
                        const std::vector<CQNLObject*>& removed, const std::string& failure,
                        const std::function<int(CObjTriMesh*)>& work,
                        const std::function<bool(CVorlo_GlueCommand&)>& ask = {},
                        const std::string& unchanged = "");

    CVorlo_GlueCommand(CQNLDoc& doc, const CCommand& command);
    ~CVorlo_GlueCommand();
    CVorlo_GlueCommand(const CVorlo_GlueCommand&) = delete;
    CVorlo_GlueCommand& operator=(const CVorlo_GlueCommand&) = delete;

    // The start value of the command's box: the application's "KOD" setting (1 when it is 1),
    // or 0 for a command that starts unchecked.
    static int KeepOldDataStart(const CCommand& command);
    // Shows the keep-old-data dialog (dialog 137) with the caption and start value; false after
    // Cancel. A command without a caption shows no dialog and keeps its sources.
    bool AskKeepOldData();
    // The one-value dialog (CSingleParamInputDlg) with the caption, label, unit and value and
    // the box's start value; false after Cancel, else the value and the box are taken.
    bool AskValue(const char* label, const char* unit, float& value);
    int KeepOldData() const { return m_nKeepOldData; }
    // Wait cursor and status text; the undo step opens with the first change.
    void Begin();
    // Adds the result with the source as source, the command's group and, for a mesh, the
    // source's display mode; through the document the box decides whether the source stays.
    void AddResult(CQNLObject* source, CQNLObject* result);
    // A failed input: the result is deleted, the message (when not empty) shown.
    void Fail(CQNLObject* result, const std::string& message = "");
    // Names a source that the explicit form takes out of the document when the box is off.
    void RemoveSource(CQNLObject* source);
    // Takes the named sources out (explicit form, box off) and shows "Ready".
    void Finish();

private:
    CQNLDoc& m_Doc;
    const CCommand& m_Command;
    int m_nKeepOldData = 1;
    std::unique_ptr<CQNLToolboxCommand> m_pSteps;
    std::vector<CQNLObject*> m_Remove;
};
