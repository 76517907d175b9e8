/*
 * Collects finished results with their sources and options, and owns them until HandOver passes
 * them to the command in the order they were added. When stopped, HandOver returns false and keeps
 * the list, which the destructor then deletes.
 */
#include "commands/geometry/CQNLPendingResults.h"

#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/model/CQNLObject.h"

CQNLPendingResults::~CQNLPendingResults()
{
    for (CPending& pending : m_Results)
        delete pending.result;
}

void CQNLPendingResults::Add(CQNLObject* source, CQNLObject* result, int keepSource, const std::string& group,
                             bool sourceDisplayMode, bool refuseUnchanged)
{
    m_Results.push_back({source, result, keepSource, group, sourceDisplayMode, refuseUnchanged});
}

bool CQNLPendingResults::HandOver()
{
    if (Stopped())
        return false;
    std::vector<CPending> results;
    // Emptying the member first keeps the destructor from deleting objects that now belong to the
    // command.
    results.swap(m_Results);
    for (CPending& pending : results) {
        if (pending.refuseUnchanged)
            m_Command.AddChangedResult(pending.source, pending.result, pending.keepSource, pending.group,
                                       pending.sourceDisplayMode);
        else
            m_Command.AddResult(pending.source, pending.result, pending.keepSource, pending.group,
                                pending.sourceDisplayMode);
    }
    return true;
}
