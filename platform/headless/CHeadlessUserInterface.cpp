/*
 * Answers the program's user-interface calls from queues that a test fills beforehand, and records
 * what was asked. Each queued answer is used up by one call, and an empty queue gives a fixed
 * default, so no call waits for a user.
 */
#include "platform/headless/CHeadlessUserInterface.h"

int CHeadlessUserInterface::MessageBox(const std::string& text, unsigned type)
{
    m_Messages.push_back(text);
    m_MessageTypes.push_back(type);
    if (!m_Answers.empty()) {
        int answer = m_Answers.front();
        m_Answers.pop_front();
        return answer;
    }
    // The low four bits hold the button set, so icon and default-button flags do not disturb the
    // comparison.
    unsigned buttons = type & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

void CHeadlessUserInterface::SetStatusText(const std::string& text, int pane)
{
    if (pane >= 0 && pane < 4)
        m_StatusText[pane] = text;
}

void CHeadlessUserInterface::ShowProgress(int perMille)
{
    m_Progress.push_back(perMille);
}

bool CHeadlessUserInterface::PumpEventsCheckCancel()
{
    ++m_PumpCalls;
    // The call is counted first: with 3 the third call and later ones cancel, and 0 cancels from
    // the first.
    return m_CancelAfterPumps >= 0 && m_PumpCalls >= m_CancelAfterPumps;
}

void CHeadlessUserInterface::BeginWaitCursor()
{
    ++m_WaitCursorDepth;
}

void CHeadlessUserInterface::EndWaitCursor()
{
    if (m_WaitCursorDepth > 0)
        --m_WaitCursorDepth;
}

bool CHeadlessUserInterface::FileDialog(const CQNLFileDialogRequest& request, std::vector<std::string>& paths)
{
    m_FileDialogs.push_back(request);
    paths.clear();
    if (m_FileDialogAnswers.empty())
        return false;
    paths = m_FileDialogAnswers.front();
    m_FileDialogAnswers.pop_front();
    return !paths.empty();
}

bool CHeadlessUserInterface::FolderDialog(const std::string&, const std::string&, std::string& folder)
{
    if (m_FolderDialogAnswers.empty())
        return false;
    folder = m_FolderDialogAnswers.front();
    m_FolderDialogAnswers.pop_front();
    return !folder.empty();
}

bool CHeadlessUserInterface::OpenUrl(const std::string& url)
{
    m_OpenedUrls.push_back(url);
    return m_bOpenUrlResult;
}

void CHeadlessUserInterface::Reset()
{
    *this = CHeadlessUserInterface();
}

// Callers share this one object, so scripts and records carry over from one test to the next until
// Reset.
CHeadlessUserInterface& HeadlessUI()
{
    static CHeadlessUserInterface ui;
    return ui;
}

int CHeadlessUserInterface::TrackPopupMenu(const std::vector<CQNLPopupItem>& items)
{
    std::vector<std::string> enabled;
    for (const CQNLPopupItem& item : items)
        if (item.enabled)
            enabled.push_back(item.text);
    // The menu is recorded before the queue is looked at, so a dismissed one counts as shown too.
    m_Popups.push_back(enabled);
    if (m_PopupAnswers.empty())
        return 0;
    const int answer = m_PopupAnswers.front();
    m_PopupAnswers.pop_front();
    return answer;
}
