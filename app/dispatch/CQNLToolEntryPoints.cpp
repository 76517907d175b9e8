/*
 * Maps each tool to one opener in a shared table; lookups touch the command-row table first, while
 * Register does not, so openers can be added while that table is being built.
 */
#include "app/dispatch/CQNLToolEntryPoints.h"

#include "app/dispatch/CQNLCommandRows.h"

#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

CQNLToolEntryPoints& CQNLToolEntryPoints::Get()
{
    static CQNLToolEntryPoints table;
    return table;
}

void CQNLToolEntryPoints::Register(EQnlTool tool, CQNLToolOpener opener)
{
    // An empty function stored here would count as available and throw when called, so it erases
    // the entry instead.
    if (opener)
        m_Openers[tool] = std::move(opener);
    else
        m_Openers.erase(tool);
}

bool CQNLToolEntryPoints::IsAvailable(EQnlTool tool) const
{
    // The subsystems register their openers with their dispatcher rows.
    CQNLCommandRows::Get();
    return m_Openers.count(tool) != 0;
}

CQNLToolEntryPoints::Table CQNLToolEntryPoints::Snapshot() const
{
    CQNLCommandRows::Get();
    // Returns a copy, so later registrations leave it unchanged.
    return m_Openers;
}

bool CQNLToolEntryPoints::Open(CQNLDoc& doc, const CQNLToolRequest& request) const
{
    CQNLCommandRows::Get();
    auto it = m_Openers.find(request.tool);
    if (it == m_Openers.end()) {
        const std::string text = StrFormat("%s is not available in this version.", request.command.c_str());
        CQNLMonitor::GetInstance()->LogFormat("%s\n", text.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    it->second(doc, request);
    // True means only that an opener ran; openers return no result.
    return true;
}
