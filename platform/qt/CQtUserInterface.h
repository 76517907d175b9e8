#pragma once
// Qt back end of the user-interface service: message boxes, file and folder dialogs, the wait
// cursor, and the main window's status texts and progress pane. Draining the events during a
// long operation dispatches paint and other window-system events, drops the user's input and
// notes ESC as a cancel request.

#include <string>

#include "platform/CQNLUserInterface.h"

class CQtUserInterface : public CQNLUserInterface {
public:
    int MessageBox(const std::string& text, unsigned type) override;
    void SetStatusText(const std::string& text, int pane) override;
    void ShowProgress(int perMille) override;
    bool PumpEventsCheckCancel() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool FileDialog(const CQNLFileDialogRequest& request, std::vector<std::string>& paths) override;
    bool FolderDialog(const std::string& title, const std::string& start, std::string& folder) override;
    bool OpenUrl(const std::string& url) override;
    void Beep() override;
    int TrackPopupMenu(const std::vector<CQNLPopupItem>& items) override;
};

// A filter of the program's form "STL files (*.stl)|*.stl|All files (*.*)|*.*|" in the form of
// Qt's file dialogs: "STL files (*.stl);;All files (*)". Patterns separated by ';' become
// blanks; a description without its patterns gets them appended.
std::string QnlQtFileFilter(const std::string& filter);
