#include "app/dispatch/CQNLCommandRows.h"

#include <algorithm>

#include "app/dispatch/CQNLCommandTable.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"

CQNLCommandRows::CQNLCommandRows()
{
    m_bFilling = true;
    for (Fill fill : Sources())
        fill(*this);
    m_bFilling = false;
    // Edit Element's row hands the element to this opener unless a tool took its place.
    if (!CQNLToolEntryPoints::Get().HasOpener(EQnlTool::kEditElement))
        RegisterEditElementTool();
}

CQNLCommandRows& CQNLCommandRows::Get()
{
    static CQNLCommandRows rows;
    return rows;
}

std::vector<CQNLCommandRows::Fill>& CQNLCommandRows::Sources()
{
    static std::vector<Fill> sources;
    return sources;
}

CQNLCommandSource::CQNLCommandSource(CQNLCommandRows::Fill fill)
{
    CQNLCommandRows::Sources().push_back(fill);
}

void CQNLCommandRows::NoteTwice(int id, bool taken)
{
    if (m_bFilling && taken)
        m_RegisteredTwice.push_back(id);
}

void CQNLCommandRows::Register(int id, CQNLCommandRow row)
{
    Entry& entry = m_Entries[id];
    NoteTwice(id, static_cast<bool>(entry.row));
    entry.row = std::move(row);
    entry.data.reset();
}

void CQNLCommandRows::Register(int id, CQNLCommandRowData data)
{
    auto shared = std::make_shared<const CQNLCommandRowData>(std::move(data));
    Register(id, MakeRow(id, shared));
    m_Entries[id].data = std::move(shared);
}

namespace {

std::vector<CQNLObject*> ExclusionOf(const CQNLDoc& doc, EQnlStageExclusion exclusion)
{
    switch (exclusion) {
    case EQnlStageExclusion::kNone: break;
    case EQnlStageExclusion::kStage1: return doc.m_Selection1;
    case EQnlStageExclusion::kStage2: return doc.m_Selection2;
    case EQnlStageExclusion::kStages1And2: {
        std::vector<CQNLObject*> both = doc.m_Selection1;
        both.insert(both.end(), doc.m_Selection2.begin(), doc.m_Selection2.end());
        return both;
    }
    }
    return {};
}

// The calls of an operation: one with the gathered arguments, or one per stage-1 object for
// kEachOf1; none when a first object is asked of an empty stage.
std::vector<CQNLRowArgs> GatherCalls(const CQNLDoc& doc, const std::vector<EQnlRowArg>& descriptors)
{
    const std::vector<CQNLObject*>* stages[] = {&doc.m_Selection1, &doc.m_Selection2, &doc.m_Selection3};
    std::vector<CQNLRowArgs> calls(1);
    for (EQnlRowArg arg : descriptors) {
        switch (arg) {
        case EQnlRowArg::kStage1:
        case EQnlRowArg::kStage2:
        case EQnlRowArg::kStage3:
            for (CQNLRowArgs& call : calls)
                call.Add(*stages[static_cast<int>(arg) - static_cast<int>(EQnlRowArg::kStage1)]);
            break;
        case EQnlRowArg::kFirstOf1:
        case EQnlRowArg::kFirstOf2:
        case EQnlRowArg::kFirstOf3: {
            const auto& stage = *stages[static_cast<int>(arg) - static_cast<int>(EQnlRowArg::kFirstOf1)];
            if (stage.empty())
                return {};
            for (CQNLRowArgs& call : calls)
                call.Add(stage.front());
            break;
        }
        case EQnlRowArg::kNone:
            for (CQNLRowArgs& call : calls)
                call.Add(static_cast<CQNLObject*>(nullptr));
            break;
        case EQnlRowArg::kEachOf1: {
            std::vector<CQNLRowArgs> each;
            for (CQNLObject* o : doc.m_Selection1)
                for (CQNLRowArgs call : calls) {
                    call.Add(o);
                    each.push_back(std::move(call));
                }
            calls = std::move(each);
            break;
        }
        }
    }
    return calls;
}

} // namespace

void QnlSayNotAvailable(int id)
{
    const std::string text = QnlCommandEntryText(id) + " is not available in this version.";
    CQNLMonitor::GetInstance()->LogFormat("%s\n", text.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

CQNLCommandRow CQNLCommandRows::MakeRow(int id, CQNLCommandRowData data)
{
    return MakeRow(id, std::make_shared<const CQNLCommandRowData>(std::move(data)));
}

bool CQNLCommandRows::RunData(int id, const CQNLCommandRowData& data, CQNLDoc& doc)
{
    if (data.choose && !data.branches.empty())
        return RunData(id, data.branches[std::min(data.choose(doc.m_Selection1), data.branches.size() - 1)], doc);
    CQNLRowObserver* observer = Get().m_pObserver;
    const bool named = !data.operation.name.empty();
    if (named ? !data.operation.call && !observer : !data.run) {
        QnlSayNotAvailable(id);
        return false;
    }
    if (data.needsTwo && doc.m_Selection1.size() < 2)
        return false;
    if (data.shape == EQnlRowShape::kStaged) {
        const int last = static_cast<int>(data.requests.size()) + 1;
        if (doc.m_nStage >= 1 && doc.m_nStage < last) {
            const CQNLStageRequest& request = data.requests[doc.m_nStage - 1];
            const std::vector<CQNLObject*> exclusion = ExclusionOf(doc, request.exclusion);
            if (observer)
                observer->Asked(request, id, doc.m_nStage + 1, exclusion);
            else
                doc.AskNextSelection(request.prompt, request.types, id, doc.m_nStage + 1, request.mode,
                                     request.exclusion == EQnlStageExclusion::kNone ? nullptr : &exclusion);
            return false;
        }
        if (doc.m_nStage != last)
            return true;
    }
    if (!named) {
        data.run(doc);
        return data.ending == EQnlRowEnding::kUpdateViews;
    }
    // The calls are gathered first: an operation may change the selections it was given.
    bool called = false, failed = false;
    for (const CQNLRowArgs& args : GatherCalls(doc, data.operation.args)) {
        called = true;
        int result = 0;
        if (observer) {
            observer->Called(data.operation.name, args);
            result = observer->Result(data.operation.name);
        } else if (data.operation.result) {
            result = data.operation.result(doc, args);
        } else {
            data.operation.call(doc, args);
        }
        failed = failed || result < 0;
    }
    if (data.ending == EQnlRowEnding::kUpdateOnResult)
        return called && !failed;
    return data.ending == EQnlRowEnding::kUpdateViews;
}

CQNLCommandRow CQNLCommandRows::MakeRow(int id, std::shared_ptr<const CQNLCommandRowData> shared)
{
    return [id, shared = std::move(shared)](CQNLDoc& doc) { return RunData(id, *shared, doc); };
}

const CQNLCommandRow* CQNLCommandRows::Find(int id) const
{
    auto it = m_Entries.find(id);
    return it == m_Entries.end() || !it->second.row ? nullptr : &it->second.row;
}

const CQNLCommandRowData* CQNLCommandRows::FindData(int id) const
{
    auto it = m_Entries.find(id);
    return it == m_Entries.end() ? nullptr : it->second.data.get();
}

void CQNLCommandRows::RegisterMenuCommand(unsigned id, CQNLDocCommand command)
{
    Entry& entry = m_Entries[static_cast<int>(id)];
    NoteTwice(static_cast<int>(id), static_cast<bool>(entry.menu.run));
    entry.menu = std::move(command);
}

const CQNLDocCommand* CQNLCommandRows::FindMenuCommand(unsigned id) const
{
    auto it = m_Entries.find(static_cast<int>(id));
    return it == m_Entries.end() || !it->second.menu.run ? nullptr : &it->second.menu;
}

namespace {

// A framework command of the table that no menu command sets up. While a tool (or a selection
// dialog) is open it does not start; a command this build cannot run says so before anything is
// chosen; otherwise the user chooses its objects among those of the row's stage-1 kinds (all
// unlocked ones when the row names none), titled with the command's name, and the dispatcher
// runs it; with none of them in the document the user is told so.
void SetupTableCommand(CQNLDoc& doc, int id)
{
    if (doc.m_nToolActive)
        return;
    const CQNLCommandRows& rows = CQNLCommandRows::Get();
    const CQNLCommandRowData* data = rows.FindData(id);
    if (!rows.Find(id) || (data && !data->operation.name.empty() && !data->operation.call)) {
        doc.m_nPendingCommand = id;
        doc.m_nStage = 1;
        doc.SetStageSelection({});
        doc.ExecutePendingCommand();
        return;
    }
    doc.AskNextSelection(QnlCommandEntryText(id),
                         data && !data->stage1Types.empty() ? data->stage1Types : std::vector<int>{-1}, id, 1, 0, nullptr);
}

} // namespace

bool CQNLDoc::OnCommand(unsigned id)
{
    const CQNLDocCommand* command = CQNLCommandRows::Get().FindMenuCommand(id);
    if (command) {
        command->run(*this);
        return true;
    }
    if (!QnlFindCommandTableEntry(static_cast<int>(id)))
        return false;
    SetupTableCommand(*this, static_cast<int>(id));
    return true;
}

bool CQNLDoc::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    const CQNLDocCommand* command = CQNLCommandRows::Get().FindMenuCommand(cmdUI.id);
    if (command) {
        if (command->update)
            command->update(*this, cmdUI);
        return true;
    }
    if (!QnlFindCommandTableEntry(static_cast<int>(cmdUI.id)))
        return false;
    cmdUI.enabled = !m_nToolActive;
    return true;
}
