#pragma once
// The user-interface service that framework code calls for everything a desktop program shows
// outside its views: message boxes, status-bar texts, per-mille progress with ESC to cancel,
// the wait cursor and the file and folder dialogs. The Qt back end shows real windows; the
// headless back end (the default) answers from a script and records what was shown.

#include <string>
#include <vector>

// Message-box styles and answers, with the values the program's dialogs and callers use.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// One entry of a popup menu: its command id, text and whether it can be chosen.
struct CQNLPopupItem {
    int id = 0;
    std::string text;
    bool enabled = true;
};

// One file dialog request: title, filter ("STL files (*.stl)|*.stl|All files (*.*)|*.*|"),
// start folder, proposed file name, and whether several files may be chosen.
struct CQNLFileDialogRequest {
    bool open = true;
    bool multiple = false;
    std::string title;
    std::string filter;
    std::string folder;
    std::string fileName;
    std::string defaultExtension;
};

class CQNLUserInterface {
public:
    virtual ~CQNLUserInterface() = default;

    // Shows a modal message box with the given style; returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(const std::string& text, unsigned type) = 0;
    // Sets the text of one status-bar pane (0 is the message pane).
    virtual void SetStatusText(const std::string& text, int pane) = 0;
    // Shows a per-mille value (0 to 1000) in the status bar's progress pane.
    virtual void ShowProgress(int perMille) = 0;
    // Dispatches pending paint events and drops other input; true when ESC was pressed since
    // the last call (a cancel request).
    virtual bool PumpEventsCheckCancel() = 0;
    // Wait cursor on and off; calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // File and folder dialogs; false when the user cancelled. Chosen paths go to paths.
    virtual bool FileDialog(const CQNLFileDialogRequest& request, std::vector<std::string>& paths) = 0;
    virtual bool FolderDialog(const std::string& title, const std::string& start, std::string& folder) = 0;
    // Opens a web or mail address with the desktop's browser or mail program; false when
    // nothing could open it.
    virtual bool OpenUrl(const std::string& url) { return false; }
    // The warning sound (nothing where there is none).
    virtual void Beep() {}
    // Shows a popup menu at the mouse cursor; returns the chosen entry's id, 0 when the user
    // dismissed it.
    virtual int TrackPopupMenu(const std::vector<CQNLPopupItem>& items) { return 0; }
};

// The process-wide service; the headless back end until a back end is installed.
CQNLUserInterface& QnlUI();
// Installs a back end (not owned); null goes back to the headless default.
void SetQnlUI(CQNLUserInterface* ui);

// Shorthand of the framework code for a message box.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);

// The wait cursor of the process-wide service from construction to destruction (every way
// out of the scope ends it).
class CQNLWaitCursor {
public:
    CQNLWaitCursor() { QnlUI().BeginWaitCursor(); }
    ~CQNLWaitCursor() { QnlUI().EndWaitCursor(); }
    CQNLWaitCursor(const CQNLWaitCursor&) = delete;
    CQNLWaitCursor& operator=(const CQNLWaitCursor&) = delete;
};
