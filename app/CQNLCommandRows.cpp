#include "app/CQNLCommandRows.h"

#include "app/CQNLDoc.h"
#include "app/CQNLToolEntryPoints.h"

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
}

void CQNLCommandRows::Register(int id, CQNLCommandRowData data)
{
    Register(id, MakeRow(std::move(data)));
}

CQNLCommandRow CQNLCommandRows::MakeRow(CQNLCommandRowData data)
{
    return [data = std::move(data)](CQNLDoc& doc) {
        if (data.needsTwo && doc.m_Selection1.size() < 2)
            return false;
        const size_t asked = doc.m_nStage >= 1 ? static_cast<size_t>(doc.m_nStage - 1) : 0;
        if (data.shape == EQnlRowShape::kStaged && asked < data.requests.size()) {
            const CQNLStageRequest& request = data.requests[asked];
            std::vector<CQNLObject*> exclusion;
            switch (request.exclusion) {
            case EQnlStageExclusion::kNone: break;
            case EQnlStageExclusion::kStage1: exclusion = doc.m_Selection1; break;
            case EQnlStageExclusion::kStage2: exclusion = doc.m_Selection2; break;
            case EQnlStageExclusion::kStages1And2:
                exclusion = doc.m_Selection1;
                exclusion.insert(exclusion.end(), doc.m_Selection2.begin(), doc.m_Selection2.end());
                break;
            }
            doc.AskNextSelection(request.prompt, request.types, doc.m_nPendingCommand, doc.m_nStage + 1, request.mode,
                                 request.exclusion == EQnlStageExclusion::kNone ? nullptr : &exclusion);
            return false;
        }
        if (data.run)
            data.run(doc);
        return data.ending == EQnlRowEnding::kUpdateViews;
    };
}

const CQNLCommandRow* CQNLCommandRows::Find(int id) const
{
    auto it = m_Entries.find(id);
    return it == m_Entries.end() || !it->second.row ? nullptr : &it->second.row;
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

bool CQNLDoc::OnCommand(unsigned id)
{
    const CQNLDocCommand* command = CQNLCommandRows::Get().FindMenuCommand(id);
    if (!command)
        return false;
    command->run(*this);
    return true;
}

bool CQNLDoc::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    const CQNLDocCommand* command = CQNLCommandRows::Get().FindMenuCommand(cmdUI.id);
    if (!command)
        return false;
    if (command->update)
        command->update(*this, cmdUI);
    return true;
}
