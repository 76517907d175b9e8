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
