// The command dispatcher's entry, the guard of the window system's handlers, and the rows of
// the commands that work on the document's objects themselves (show and hide, colours, point
// size, display modes).
#include "app/document/CQNLDoc.h"

#include <algorithm>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLCommandTable.h"
#include "app/document/CQNLResultCheck.h"
#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "core/services/CQNLProgress.h"
#include "meshops/reduction/CQNLSimplifyMesh.h"
#include "platform/CQNLEventGuard.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

void CQNLDoc::ExecutePendingCommand()
{
    // The selections come from dialogs that may have stayed open while objects were deleted or
    // undone: only objects still in the document reach a command.
    DropStaleSelections();
    const CQNLCommandRow* row = CQNLCommandRows::Get().Find(m_nPendingCommand);
    if (!row) {
        // An id outside the table is no command: the views redraw and nothing else happens.
        if (!QnlFindCommandTableEntry(m_nPendingCommand)) {
            UpdateAllViews(1);
            return;
        }
        // A command of the table without a row says so by its name.
        QnlSayNotAvailable(m_nPendingCommand);
        return;
    }
    // The dispatcher's own function object of the reduction family lives for the run of the
    // row; the row makes the function objects it calls itself.
    const CQNLSimplifyMesh simplifyMesh;
    const int command = m_nPendingCommand;
    CQNLResultCheck results(*this);
    const bool update = (*row)(*this);
    // A refused result has been taken out again: the views show the document as it was.
    if (!results.Accept(QnlCommandEntryText(command)) || update)
        UpdateAllViews(1);
}

// ---- Guarded handlers -----------------------------------------------------------------------

namespace {

class CDocGuardHooks : public CQNLEventGuardHooks {
public:
    explicit CDocGuardHooks(CQNLDoc& doc) : m_Doc(doc) {}
    void Enter() override { m_Doc.OnGuardedHandlerEnter(); }
    void Left() override { m_Doc.OnGuardedHandlerLeft(); }
    void Failed(std::exception_ptr error) override { m_Doc.OnGuardedHandlerFailed(error); }

private:
    CQNLDoc& m_Doc;
};

} // namespace

void CQNLDoc::InstallGuardHooks()
{
    m_pGuardHooks = std::make_unique<CDocGuardHooks>(*this);
    SetQnlEventGuardHooks(m_pGuardHooks.get());
}

void CQNLDoc::RemoveGuardHooks()
{
    if (GetQnlEventGuardHooks() == m_pGuardHooks.get())
        SetQnlEventGuardHooks(nullptr);
    m_pGuardHooks.reset();
}

void CQNLDoc::OnGuardedHandlerEnter()
{
    m_nGuardStepSerial = m_Undo.GetStepSerial();
    m_pGuardResultCheck = std::make_unique<CQNLResultCheck>(*this);
}

void CQNLDoc::OnGuardedHandlerLeft()
{
    if (std::unique_ptr<CQNLResultCheck> check = std::move(m_pGuardResultCheck); check && !check->Accept("The command"))
        UpdateAllViews(1);
}

void CQNLDoc::OnGuardedHandlerFailed(std::exception_ptr error)
{
    m_pGuardResultCheck.reset();
    // A step begun by the failed handler is taken back and emptied: no half-done step stays.
    if (m_Undo.GetStepSerial() != m_nGuardStepSerial) {
        m_Undo.Undo();
        m_Undo.Clear();
    }
    m_nPendingCommand = -1;
    DropStaleSelections();
    try {
        std::rethrow_exception(error);
    } catch (const CCancelException&) {
        // ESC: the user knows; the progress bar goes back to empty.
        QnlProgress().SetProgress(0);
    } catch (const std::exception& e) {
        CQNLMonitor::GetInstance()->LogFormat("Command failed: %s\n", e.what());
        AfxMessageBox(std::string("Command failed: ") + e.what(), MB_OK | MB_ICONERROR);
    } catch (...) {
        CQNLMonitor::GetInstance()->LogFormat("Command failed: unknown error\n");
        AfxMessageBox("Command failed: unknown error", MB_OK | MB_ICONERROR);
    }
}

// ---- Document rows ----------------------------------------------------------------------------

namespace {

// Show and Hide: the visible flag of each chosen object; "FixedModel" takes the retention
// offset with it.
bool SetChosenVisible(CQNLDoc& doc, int visible)
{
    for (CQNLObject* o : doc.m_Selection1) {
        o->SetVisible(visible);
        if (o->GetName() == "FixedModel")
            doc.SetRetentionOffsetVisible(visible);
    }
    return true;
}

bool SetChosenDisplayMode(CQNLDoc& doc, int displayMode)
{
    for (CQNLObject* o : doc.m_Selection1)
        o->SetDisplayMode(displayMode);
    return true;
}

} // namespace

static void RegisterDocumentCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33042, [](CQNLDoc& doc) { return SetChosenVisible(doc, 1); });
    rows.Register(33043, [](CQNLDoc& doc) { return SetChosenVisible(doc, 0); });
    rows.Register(33067, [](CQNLDoc& doc) {
        doc.ChangeObjectColor(doc.m_Selection1);
        return true;
    });
    rows.Register(33068, [](CQNLDoc& doc) {
        doc.ChangeObjectPointSize(doc.m_Selection1);
        return true;
    });
    // Display modes of meshes (points, wireframe, flat, Gouraud, transparent, flat with
    // wireframe), point lists (points, polyline, points and lines, shaded), surfaces (wireframe,
    // shaded) and of any object (transparent).
    const std::pair<int, int> modes[] = {{33050, 3},  {33051, 4},  {33054, 6},  {33055, 12}, {33056, 11},
                                         {33215, 14}, {33047, 3},  {33048, 5},  {33518, 15}, {33546, 6},
                                         {33063, 13}, {33064, 6},  {33554, 11}};
    for (const auto& [id, mode] : modes)
        rows.Register(id, CQNLCommandRowData{.run = [mode = mode](CQNLDoc& doc) { SetChosenDisplayMode(doc, mode); }});
    // Align Additional Scan asks for the additional scan and then computes nothing; 33579
    // computes nothing at once. Both still redraw.
    const CQNLRowOperation emptyFunction = {"EmptyFunction", {}, [](CQNLDoc&, const CQNLRowArgs&) {}};
    rows.Register(33416, QnlStagedRow({{"Select Additional Scan", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kStage1}},
                                      emptyFunction));
    rows.Register(33579, QnlDirectRow(emptyFunction));
}

static const CQNLCommandSource kDocumentCommandRows(RegisterDocumentCommandRows);
