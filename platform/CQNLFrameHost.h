#pragma once
// The main window as the framework's main frame (CMainFrame) sees it: the back end owns the
// window with its menu bar, four tool bars, status bar and the nested splitter of three view
// panes; the frame tells it what to show and receives its events (commands, timers, dropped
// files, moves, sizes, close) through CQNLFrameEvents.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/CQNLCommandTarget.h"
#include "platform/CQNLFrameTemplate.h"

class CQNLViewClient;

// The bars of the main window, by index.
enum : int {
    kFunctionsBar = 0,
    kViewerBar = 1,
    kRenderingBar = 2,
    kCastingBar = 3,
    kStatusBar = 4,
};

// The view panes of the splitter.
enum : int {
    kLeftPane = 0,
    kRightTopPane = 1,
    kRightBottomPane = 2,
};

// Input messages that the program's message filter sees before any window does (the values of
// the Windows messages of the design).
enum : unsigned {
    WM_KEYDOWN = 0x0100,
    WM_SYSKEYDOWN = 0x0104,
    WM_LBUTTONDOWN = 0x0201,
    WM_RBUTTONDOWN = 0x0204,
    WM_MBUTTONDOWN = 0x0207,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_NCRBUTTONDOWN = 0x00A4,
    WM_NCMBUTTONDOWN = 0x00A7,
};

// What the window reports to the frame.
class CQNLFrameEvents : public CQNLCommandTarget {
public:
    virtual void OnFrameTimer(int id) = 0;
    // Files dropped on the window, in the order the window system lists them.
    virtual void OnDropFiles(const std::vector<std::string>& paths) = 0;
    virtual void OnFrameMove() = 0;
    // A view pane was clicked or got the keyboard focus: it becomes the active view.
    virtual void OnPaneActivated(int pane) = 0;
    virtual void OnFrameSize() = 0;
    // The user asks to close the window; false keeps it open.
    virtual bool OnFrameClose() = 0;
};

class CQNLFrameHost {
public:
    virtual ~CQNLFrameHost() = default;

    // Receiver of the window's events (not owned).
    virtual void SetEvents(CQNLFrameEvents* events) = 0;
    // Builds the menu bar, the tool bars (titles from the string table), the accelerators and
    // the status bar (pane 0 stretching, pane 1 600 pixels, pane 2 a 200-pixel progress bar
    // with the range 0 to 1000), and accepts dropped files. False when a bar cannot be made.
    virtual bool CreateBars(const std::vector<CQNLMenuItem>& menu, const std::vector<CQNLToolBarTemplate>& bars,
                            const std::vector<CQNLAccelerator>& accelerators) = 0;
    // Creates the view pane of the splitter slot hosting the client (the client gets its pane
    // host through AttachHost).
    virtual bool CreatePane(int pane, CQNLViewClient* client) = 0;
    // Shows or hides the right column of the outer splitter.
    virtual void ShowRightColumn(bool show) = 0;
    virtual bool IsRightColumnShown() const = 0;
    // Column 0 of the outer splitter gets half its width, each row of the right splitter half
    // its height.
    virtual void ArrangeHalves() = 0;
    // Pane sizes in pixels, for the layout checks: the left column's width, the outer width,
    // the right-top row's height and the right column's height.
    virtual void GetSplitterSizes(int& leftWidth, int& totalWidth, int& topHeight, int& totalHeight) const = 0;

    virtual bool IsBarVisible(int bar) const = 0;
    virtual void ShowBar(int bar, bool show) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string GetTitle() const = 0;
    // One-shot or periodic timers of the frame (OnFrameTimer(id) every period until killed).
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    // Inserts entries into top-level popup menu (0 the first) at position (before the entry
    // there; past the end appends).
    virtual void InsertMenuItems(int menu, int position, const std::vector<CQNLMenuItem>& items) = 0;
    // The texts of the entries of a top-level popup, separators as empty texts.
    virtual std::vector<std::string> GetMenuTexts(int menu) const = 0;
    // Removes the top-level popup at position.
    virtual void RemoveMenu(int position) = 0;
    // The layout of the bars as text (to store in the profile), and restoring it.
    virtual std::string SaveBarState() const = 0;
    virtual bool RestoreBarState(const std::string& state) = 0;
    // Shows the window, maximised or normal.
    virtual void Show(bool maximised) = 0;
    // The window's outer rectangle in screen pixels; false when the back end has no window.
    virtual bool GetWindowScreenRect(int& left, int& top, int& right, int& bottom) const
    {
        (void)left, (void)top, (void)right, (void)bottom;
        return false;
    }
    // Asks the window to close (as the user would; the frame's OnFrameClose decides).
    virtual void Close() = 0;
    // Opens a document file with the desktop's viewer (the help file); false when it cannot.
    virtual bool OpenDocumentFile(const std::string& path) = 0;

    // ---- Start-up picture and input filter ---------------------------------------------------
    // Shows the picture (pixels as a device-independent bitmap holds them: bottom row first,
    // BGR or BGRA, rows of rowBytes) in a frameless window of its size on top of everything,
    // centred on the screen, and paints it at once. With timeout > 0, onTimeout runs once after
    // that many milliseconds unless the window was closed before. False when no window could
    // be made (a back end without windows shows nothing).
    virtual bool ShowSplash(int width, int height, int bitsPerPixel, int rowBytes,
                            const std::vector<uint8_t>& pixels, int timeout, std::function<void()> onTimeout)
    {
        (void)width, (void)height, (void)bitsPerPixel, (void)rowBytes, (void)pixels, (void)timeout, (void)onTimeout;
        return false;
    }
    // Removes the picture window (nothing when none is shown).
    virtual void CloseSplash() {}
    // The program's filter of input messages (WM_KEYDOWN ...), asked before the message reaches
    // its window; true consumes it. Null removes the filter.
    virtual void SetMessageFilter(std::function<bool(unsigned message)> filter) { (void)filter; }
};
