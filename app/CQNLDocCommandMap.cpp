/*
 * Looks up document commands by id in one shared table, which is filled on first use, and runs or
 * updates them for CQNLDoc.
 */
#include "app/CQNLDocCommandMap.h"

#include "app/CQNLDoc.h"

CQNLDocCommandMap::CQNLDocCommandMap()
{
    // The map is passed on as an argument because Get() is still initialising its static object
    // here and must not be entered again.
    RegisterFrameworkDocCommands(*this);
    RegisterCastingDocCommands(*this);
    RegisterOrderDocCommands(*this);
}

CQNLDocCommandMap& CQNLDocCommandMap::Get()
{
    static CQNLDocCommandMap map;
    return map;
}

void CQNLDocCommandMap::Register(unsigned id, CQNLDocCommand command)
{
    m_Commands[id] = std::move(command);
}

const CQNLDocCommand* CQNLDocCommandMap::Find(unsigned id) const
{
    auto it = m_Commands.find(id);
    // An entry with an empty run counts as missing, so OnCommand can call run unchecked.
    return it == m_Commands.end() || !it->second.run ? nullptr : &it->second;
}

bool CQNLDoc::OnCommand(unsigned id)
{
    const CQNLDocCommand* command = CQNLDocCommandMap::Get().Find(id);
    if (!command)
        return false;
    command->run(*this);
    return true;
}

bool CQNLDoc::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    const CQNLDocCommand* command = CQNLDocCommandMap::Get().Find(cmdUI.id);
    if (!command)
        return false;
    if (command->update)
        command->update(*this, cmdUI);
    return true;
}
