// The order archive's entry points as long as this build has no order archive: nothing can be
// loaded, so the autosave stays on disk for a build that can read it, and there is no index
// to check. The order archive replaces this file.
#include "app/QnlOrderServices.h"

#include "core/CQNLMonitor.h"

bool QnlLoadAutosave(CQNLDoc&, const std::string& path)
{
    CQNLMonitor::GetInstance()->LogFormat("Order archive not available: %s kept.\n", path.c_str());
    return false;
}

void QnlCheckOrderIndex(const std::string&) {}
