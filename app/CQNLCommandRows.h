#pragma once
// The program's one command table, keyed by command id. An id can have two parts:
// - a dispatcher row, which runs the document's pending command for its current stage (an
//   operation on the stage selections, a tool dialog, or a request for the next stage) and
//   answers whether the run ends by updating all views with hint 1 (true) or returns without
//   updating them (false);
// - a menu command, the handler that a menu, tool-bar or accelerator command runs directly on
//   the document, with the update handler that enables, ticks or renames its item.
// Each subsystem fills in its own ids from its command folder through a `CQNLCommandSource`,
// so this table names none of them; an id without a row or menu command is a command this
// build does not offer.

#include <functional>
#include <map>
#include <string>
#include <vector>

class CQNLDoc;
struct CQNLCmdUI;

using CQNLCommandRow = std::function<bool(CQNLDoc& doc)>;

// ---- A dispatcher row as data -------------------------------------------------------------------
// A row is direct (one operation on the stage-1 selection), staged (it asks for the next input
// in each stage before its last and runs the operation in the last) or a tool dialog (it opens
// the tool on the stage-1 selection). A run ends with ending A (all views updated with hint 1)
// or ending B (returns without updating them); a run that asks for another stage always takes
// ending B, and so does a row that needs two objects and finds fewer in stage 1.

enum class EQnlRowShape { kDirect, kStaged, kToolDialog };
enum class EQnlRowEnding { kUpdateViews, kNoUpdate };
// The objects a stage request does not offer.
enum class EQnlStageExclusion { kNone, kStage1, kStage2, kStages1And2 };

// What a staged row asks for in one stage.
struct CQNLStageRequest {
    // The title of the selection dialog.
    std::string prompt;
    // Allowed object type codes (-1: any unlocked object).
    std::vector<int> types;
    // 0 several objects may be chosen (dialog 324), 1 exactly one (dialog 398).
    int mode = 0;
    EQnlStageExclusion exclusion = EQnlStageExclusion::kNone;
};

struct CQNLCommandRowData {
    EQnlRowShape shape = EQnlRowShape::kDirect;
    // Staged rows: the request made in stage 1 (for stage 2) and, for three stages, the one made
    // in stage 2 (for stage 3).
    std::vector<CQNLStageRequest> requests;
    // The row needs at least two objects in stage 1.
    bool needsTwo = false;
    // The operation of the last stage (for a tool dialog: opening it).
    std::function<void(CQNLDoc& doc)> run;
    // The ending of the last stage's run.
    EQnlRowEnding ending = EQnlRowEnding::kUpdateViews;
};

struct CQNLDocCommand {
    std::function<void(CQNLDoc& doc)> run;
    // Sets enabled, ticked and text; an entry without one is always enabled.
    std::function<void(CQNLDoc& doc, CQNLCmdUI& cmdUI)> update;
};

class CQNLCommandRows {
public:
    // The one table, filled by every source of the program on first use.
    static CQNLCommandRows& Get();

    // Adds or replaces the dispatcher row of a command id (an empty row removes it).
    void Register(int id, CQNLCommandRow row);
    // The same for a row given as data.
    void Register(int id, CQNLCommandRowData data);
    // The dispatcher row that runs a row given as data.
    static CQNLCommandRow MakeRow(CQNLCommandRowData data);
    // The dispatcher row of a command id, or null.
    const CQNLCommandRow* Find(int id) const;

    // Adds or replaces the menu command of an id (one without a run handler removes it).
    void RegisterMenuCommand(unsigned id, CQNLDocCommand command);
    // The menu command of an id, or null.
    const CQNLDocCommand* FindMenuCommand(unsigned id) const;

    // Ids that two sources filled in while the table was built (the later one won); a correct
    // program has none.
    const std::vector<int>& RegisteredTwice() const { return m_RegisteredTwice; }

private:
    friend class CQNLCommandSource;
    using Fill = void (*)(CQNLCommandRows& rows);

    CQNLCommandRows();
    // The sources that announced themselves so far, in the order they did.
    static std::vector<Fill>& Sources();
    void NoteTwice(int id, bool taken);

    struct Entry {
        CQNLCommandRow row;
        CQNLDocCommand menu;
    };
    std::map<int, Entry> m_Entries;
    std::vector<int> m_RegisteredTwice;
    bool m_bFilling = false;
};

// One subsystem's contribution to the command table: a command folder defines one of these at
// namespace scope with the function that registers its rows, menu commands and tool entry
// points; the table runs every source when it is first used.
class CQNLCommandSource {
public:
    explicit CQNLCommandSource(CQNLCommandRows::Fill fill);
};

// Makes Edit Element's tool reopen the element's own tool (CQNLDoc_EditElement.cpp); the table
// does so after its sources unless a tool took that entry point.
void RegisterEditElementTool();
