// The order archive's entry points for the application shell: the autosave offer at start-up
// and the order-index check before New and Open Order (which also offers back orders whose
// index record an interrupted save did not write), and the removal of temporary files at start.
#include "app/document/QnlOrderServices.h"

#include "casting/archive/CCastIO.h"

bool QnlLoadAutosave(CQNLDoc& doc, const std::string& path, std::string& why)
{
    CCastIO io;
    io.m_pDoc = &doc;
    const bool loaded = io.LoadAutosave(path) == 0;
    why = io.m_ArchiveFault;
    return loaded;
}

// The folder is the application's order folder, which the archive service reads itself.
void QnlCheckOrderIndex(const std::string&)
{
    CCastIO io;
    io.CheckOrderIndex();
    io.RecoverUnindexedOrders();
}

void QnlRemoveLeftoverParts(const std::string& folder)
{
    CCastIO::RemoveLeftoverParts(folder);
}

std::string QnlAutosavePrompt(const std::string& path)
{
    return CCastIO::AutosavePromptFor(path);
}
