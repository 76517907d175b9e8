/*
 * Joins a text with its cause and logs the result before the message box waits for the user.
 */
#include "casting/commands/common/CastFailureMessage.h"

#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"

std::string CastTextWithCause(const std::string& text, const std::string& cause)
{
    // Without a cause no line break is added either.
    return cause.empty() ? text : text + "\n" + cause;
}

void CastShowFailure(const std::string& text, const std::string& cause)
{
    const std::string message = CastTextWithCause(text, cause);
    CQNLMonitor::GetInstance()->Log(message + "\n");
    AfxMessageBox(message, MB_OK);
}
