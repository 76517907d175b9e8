#pragma once
// The program's log window (template 198 "Quarnel Output Window"): a modeless, resizable window
// whose read-only rich edit shows everything the log monitor logged since the window was opened
// and follows the newest line. The monitor creates it on request (ALT+2, "Toggle OutputWindow")
// and sends it every log text; ESC and the close box close it through the monitor. Its size is
// kept in the profile section "c6" once the user resized it. The window owns itself.

#include <string>

#include "platform/CQNLOutputSink.h"
#include "platform/CResizingDialog.h"

class CQNLMonitor;

class COutputWndDlg : public CResizingDialog, public CQNLOutputSink {
public:
    // The rich edit stretches with the window; its scroll range is 0 to 100.
    explicit COutputWndDlg(CQNLDialog* parent = nullptr);

    // The saved size, the left edge on the main window's left edge and the bottom edge on the
    // active view's bottom edge; the keyboard focus stays in the view.
    bool OnInitDialog() override;
    // ESC and the close box: the monitor forgets and destroys the window.
    void OnCancel() override;
    void PostNcDestroy() override;

    // Appends the text to the log text, shows the whole log text and scrolls to its end.
    void AppendText(const std::string& text) override;
    // Empties the log text (the pane shows the old text until the next append).
    void ClearText() override;
    void Destroy() override { DestroyWindow(); }

    const std::string& GetLogText() const { return m_LogText; }

    CQNLMonitor* m_pMonitor = nullptr;

private:
    std::string m_LogText;
};

// Makes the log monitor's output window this dialog (the program calls it at start).
void QnlInstallOutputWindow();
