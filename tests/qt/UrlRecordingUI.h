#pragma once
// The program's user interface with the addresses it is asked to open kept instead of opened,
// for the program tests whose commands open a page (no browser starts under the test).
#include <string>
#include <vector>

#include "platform/CQNLUserInterface.h"

// Passes everything on to the program's user interface but keeps the addresses it is asked to
// open, so that no browser starts under the test.
class CUrlRecordingUI : public CQNLUserInterface {
public:
    explicit CUrlRecordingUI(CQNLUserInterface& inner) : m_Inner(inner) { SetQnlUI(this); }
    ~CUrlRecordingUI() override { SetQnlUI(&m_Inner); }
    int MessageBox(const std::string& text, unsigned type) override { return m_Inner.MessageBox(text, type); }
    void SetStatusText(const std::string& text, int pane) override { m_Inner.SetStatusText(text, pane); }
    void ShowProgress(int perMille) override { m_Inner.ShowProgress(perMille); }
    bool PumpEventsCheckCancel() override { return m_Inner.PumpEventsCheckCancel(); }
    void BeginWaitCursor() override { m_Inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_Inner.EndWaitCursor(); }
    bool FileDialog(const CQNLFileDialogRequest& request, std::vector<std::string>& paths) override
    {
        return m_Inner.FileDialog(request, paths);
    }
    bool FolderDialog(const std::string& title, const std::string& start, std::string& folder) override
    {
        return m_Inner.FolderDialog(title, start, folder);
    }
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;

private:
    CQNLUserInterface& m_Inner;
};
