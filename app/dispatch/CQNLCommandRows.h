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
#include <memory>
#include <string>
#include <variant>
#include <vector>

class CQNLDoc;
class CQNLObject;
struct CQNLCmdUI;

using CQNLCommandRow = std::function<bool(CQNLDoc& doc)>;

// ---- A dispatcher row as data -------------------------------------------------------------------
// A row is direct (one operation on the stage-1 selection), staged (it asks for the next input
// in each stage before its last and runs the operation in the last) or a tool dialog (it opens
// the tool on the stage-1 selection). A run ends with ending A (all views updated with hint 1)
// or ending B (returns without updating them); a run that asks for another stage always takes
// ending B, and so does a row that needs two objects and finds fewer in stage 1. A staged row
// run with a stage it does not handle runs nothing and takes ending A. A row that reads its
// operation's result updates the views when the result is 0 or more and returns without
// updating them when it is negative (or when nothing was called).

enum class EQnlRowShape { kDirect, kStaged, kToolDialog };
enum class EQnlRowEnding { kUpdateViews, kNoUpdate, kUpdateOnResult };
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

// One argument of a row's operation, in the operation's order: a whole stage selection, the
// first object of one (the operation is not called when that stage is empty), a null object,
// or each object of stage 1 in turn (the operation is called once per object).
enum class EQnlRowArg { kStage1, kStage2, kStage3, kFirstOf1, kFirstOf2, kFirstOf3, kNone, kEachOf1 };

// The arguments a row gathered for one call of its operation.
class CQNLRowArgs {
public:
    void Add(std::vector<CQNLObject*> objects) { m_Values.emplace_back(std::move(objects)); }
    void Add(CQNLObject* object) { m_Values.emplace_back(object); }
    size_t Size() const { return m_Values.size(); }
    bool IsObject(size_t i) const { return std::holds_alternative<CQNLObject*>(m_Values[i]); }
    // A whole selection (throws std::bad_variant_access for a single object).
    const std::vector<CQNLObject*>& Objects(size_t i) const { return std::get<std::vector<CQNLObject*>>(m_Values[i]); }
    // A single object, possibly null (throws std::bad_variant_access for a selection).
    CQNLObject* Object(size_t i) const { return std::get<CQNLObject*>(m_Values[i]); }

private:
    std::vector<std::variant<std::vector<CQNLObject*>, CQNLObject*>> m_Values;
};

// The operation of a row's last stage: its name as the program's design gives it (a function
// class and member, or the tool dialog class), the arguments it takes and the call itself. A row
// whose call is empty names an operation this build does not have: it says "<command> is not
// available in this version." and changes nothing.
struct CQNLRowOperation {
    using Call = std::function<void(CQNLDoc& doc, const CQNLRowArgs& args)>;
    // An operation whose int result the row reads (EQnlRowEnding::kUpdateOnResult).
    using ResultCall = std::function<int(CQNLDoc& doc, const CQNLRowArgs& args)>;
    CQNLRowOperation() = default;
    CQNLRowOperation(std::string name, std::vector<EQnlRowArg> args, Call call = {})
        : name(std::move(name)), args(std::move(args)), call(std::move(call))
    {
    }

    std::string name;
    std::vector<EQnlRowArg> args;
    Call call;
    ResultCall result;
};

struct CQNLCommandRowData {
    EQnlRowShape shape = EQnlRowShape::kDirect;
    // Staged rows: the request made in stage 1 (for stage 2) and, for three stages, the one made
    // in stage 2 (for stage 3).
    std::vector<CQNLStageRequest> requests;
    // The row needs at least two objects in stage 1.
    bool needsTwo = false;
    // The operation of the last stage (for a tool dialog: opening it), given by name and
    // arguments. Rows without a name run `run` instead.
    CQNLRowOperation operation;
    std::function<void(CQNLDoc& doc)> run;
    // The ending of the last stage's run.
    EQnlRowEnding ending = EQnlRowEnding::kUpdateViews;
    // The kinds of object offered for stage 1 when the command's id comes through the frame's
    // command route without a menu command; empty: any object without edit lock (-1).
    std::vector<int> stage1Types;
    // A row that chooses between complete rows of its own by the stage-1 selection: `choose`
    // gives the index of the branch that runs (the other members then describe the branch
    // taken for two or more objects).
    std::function<size_t(const std::vector<CQNLObject*>& stage1)> choose;
    std::vector<CQNLCommandRowData> branches;
};

// The row, offering stage-1 objects of those kinds when its id is sent.
inline CQNLCommandRowData QnlOfferedOn(std::vector<int> stage1Types, CQNLCommandRowData row)
{
    row.stage1Types = std::move(stage1Types);
    return row;
}

// The three shapes in short: one operation on the stage-1 selection (views updated), a tool
// dialog opened on it (returns without updating unless said otherwise), and a row that asks
// for its later stages first.
inline CQNLCommandRowData QnlDirectRow(CQNLRowOperation operation, bool needsTwo = false)
{
    CQNLCommandRowData row;
    row.needsTwo = needsTwo;
    row.operation = std::move(operation);
    return row;
}
inline CQNLCommandRowData QnlToolRow(CQNLRowOperation operation, EQnlRowEnding ending = EQnlRowEnding::kNoUpdate)
{
    CQNLCommandRowData row;
    row.shape = EQnlRowShape::kToolDialog;
    row.operation = std::move(operation);
    row.ending = ending;
    return row;
}
inline CQNLCommandRowData QnlStagedRow(std::vector<CQNLStageRequest> requests, CQNLRowOperation operation,
                                       EQnlRowEnding ending = EQnlRowEnding::kUpdateViews)
{
    CQNLCommandRowData row;
    row.shape = EQnlRowShape::kStaged;
    row.requests = std::move(requests);
    row.operation = std::move(operation);
    row.ending = ending;
    return row;
}

// A direct row that reads the int result of its operation: views updated when it is 0 or more.
inline CQNLCommandRowData QnlResultRow(std::string name, std::vector<EQnlRowArg> args, CQNLRowOperation::ResultCall call)
{
    CQNLRowOperation operation(std::move(name), std::move(args),
                               [call](CQNLDoc& doc, const CQNLRowArgs& gathered) { call(doc, gathered); });
    operation.result = std::move(call);
    CQNLCommandRowData row = QnlDirectRow(std::move(operation));
    row.ending = EQnlRowEnding::kUpdateOnResult;
    return row;
}

// A row that runs one of its branches, chosen by the stage-1 selection; `shown` is the branch
// whose shape and operation the row reports as its own.
inline CQNLCommandRowData QnlChoiceRow(std::function<size_t(const std::vector<CQNLObject*>& stage1)> choose,
                                       std::vector<CQNLCommandRowData> branches, size_t shown = 0)
{
    CQNLCommandRowData row = branches.at(shown);
    row.choose = std::move(choose);
    row.branches = std::move(branches);
    return row;
}

// Sees what the rows given as data do, in place of doing it: while one is installed, a row's
// request for the next stage and the call of its operation go to the observer, and every named
// operation counts as built. The checks of the command table use it.
class CQNLRowObserver {
public:
    virtual ~CQNLRowObserver() = default;
    // The request for the next stage with the objects it excludes.
    virtual void Asked(const CQNLStageRequest& request, int command, int stage,
                       const std::vector<CQNLObject*>& exclusion) = 0;
    virtual void Called(const std::string& operation, const CQNLRowArgs& args) = 0;
    // The result that an operation whose row reads it would have returned.
    virtual int Result(const std::string& /*operation*/) { return 0; }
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
    // The dispatcher row that runs a row given as data for that command id.
    static CQNLCommandRow MakeRow(int id, CQNLCommandRowData data);
    static CQNLCommandRow MakeRow(int id, std::shared_ptr<const CQNLCommandRowData> data);
    // The dispatcher row of a command id, or null.
    const CQNLCommandRow* Find(int id) const;
    // The data of a row registered as data, or null.
    const CQNLCommandRowData* FindData(int id) const;

    // Installs the observer of the rows given as data (null removes it); the caller keeps it.
    void SetObserver(CQNLRowObserver* observer) { m_pObserver = observer; }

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
    // Runs a row given as data for the document's stage; true: the views are to be updated.
    static bool RunData(int id, const CQNLCommandRowData& data, CQNLDoc& doc);

    struct Entry {
        CQNLCommandRow row;
        std::shared_ptr<const CQNLCommandRowData> data;
        CQNLDocCommand menu;
    };
    std::map<int, Entry> m_Entries;
    std::vector<int> m_RegisteredTwice;
    bool m_bFilling = false;
    CQNLRowObserver* m_pObserver = nullptr;
};

// One subsystem's contribution to the command table: a command folder defines one of these at
// namespace scope with the function that registers its rows, menu commands and tool entry
// points; the table runs every source when it is first used.
class CQNLCommandSource {
public:
    explicit CQNLCommandSource(CQNLCommandRows::Fill fill);
};

// Tells the user that the command of the id is not available in this version ("<command> is
// not available in this version.", with "Command <id>" for a command without a name): message
// box and log.
void QnlSayNotAvailable(int id);

// Makes Edit Element's tool reopen the element's own tool (CQNLDoc_EditElement.cpp); the table
// does so after its sources unless a tool took that entry point.
void RegisterEditElementTool();
