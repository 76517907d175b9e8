#pragma once
// Headless back end of the user-interface service: message boxes are answered from a queue of
// scripted answers (or a default answer), and every text shown, status text and progress value
// is recorded so that tests can check what the user would have seen.

#include <deque>
#include <string>
#include <vector>

#include "platform/CQNLUserInterface.h"

class CHeadlessUserInterface : public CQNLUserInterface {
public:
    int MessageBox(const std::string& text, unsigned type) override;
    void SetStatusText(const std::string& text, int pane) override;
    void ShowProgress(int perMille) override;
    bool PumpEventsCheckCancel() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool FileDialog(const CQNLFileDialogRequest& request, std::vector<std::string>& paths) override;
    bool FolderDialog(const std::string& title, const std::string& start, std::string& folder) override;
    // Records the address; answers m_bOpenUrlResult.
    bool OpenUrl(const std::string& url) override;
    void Beep() override { ++m_nBeeps; }
    // Records the entries' texts; answers the next scripted id (0 when none is queued).
    int TrackPopupMenu(const std::vector<CQNLPopupItem>& items) override;

    // Forgets every record and script.
    void Reset();

    // Script: answers given to the next message boxes, in order. When the queue is empty the
    // answer is IDOK for OK-style boxes and IDYES for Yes/No boxes.
    std::deque<int> m_Answers;
    // Script: the result of the next file dialogs (an empty entry means Cancel).
    std::deque<std::vector<std::string>> m_FileDialogAnswers;
    // Script: the next folder dialogs (an empty entry means Cancel).
    std::deque<std::string> m_FolderDialogAnswers;
    // Script: PumpEventsCheckCancel answers true once this many calls have been made (-1 never).
    int m_CancelAfterPumps = -1;
    // Script: the ids chosen in the next popup menus (0 dismisses one).
    std::deque<int> m_PopupAnswers;
    // Script: whether addresses can be opened.
    bool m_bOpenUrlResult = true;

    // Records.
    std::vector<std::string> m_Messages;
    std::vector<unsigned> m_MessageTypes;
    std::vector<CQNLFileDialogRequest> m_FileDialogs;
    std::string m_StatusText[4];
    std::vector<int> m_Progress;
    int m_PumpCalls = 0;
    int m_WaitCursorDepth = 0;
    std::vector<std::string> m_OpenedUrls;
    int m_nBeeps = 0;
    // The popup menus shown: the texts of their enabled entries.
    std::vector<std::vector<std::string>> m_Popups;
};

// The process-wide headless back end (the default service).
CHeadlessUserInterface& HeadlessUI();
