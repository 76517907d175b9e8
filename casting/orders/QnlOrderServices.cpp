// The order archive's entry points for the application shell: the autosave offer at start-up
// and the order-index check before New and Open Order.
#include "app/document/QnlOrderServices.h"

#include "casting/archive/CCastIO.h"

bool QnlLoadAutosave(CQNLDoc& doc, const std::string& path)
{
    CCastIO io;
    io.m_pDoc = &doc;
    return io.LoadAutosave(path) == 0;
}

// The folder is the application's order folder, which the archive service reads itself.
void QnlCheckOrderIndex(const std::string&)
{
    CCastIO io;
    io.CheckOrderIndex();
}

std::string QnlAutosavePrompt(const std::string& path)
{
    return CCastIO::AutosavePromptFor(path);
}
