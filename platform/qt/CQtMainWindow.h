#pragma once
// The main window of the Qt back end: menu bar, four tool bars (two rows: Functions and Viewer,
// Rendering and Casting), the status bar with its message pane, 600-pixel hint pane and
// 200-pixel progress pane (0 to 1000), and a nested splitter: the left view pane and a right
// column of two view panes. It implements CQNLFrameHost for the main frame and the window side
// of the user-interface service (status texts and progress).

#include <QMainWindow>

#include <vector>

#include "platform/CQNLFrameHost.h"
#include "platform/qt/CQtSplashWindow.h"
#include "platform/qt/CQtTimers.h"

class QAction;
class QMenu;
class QSplitter;
class QTimer;
class CQtStatusBarFeed;
class QToolBar;
class CQtViewPane;

class CQtMainWindow : public QMainWindow, public CQNLFrameHost {
    Q_OBJECT
public:
    explicit CQtMainWindow(QWidget* parent = nullptr);
    ~CQtMainWindow() override;

    // CQNLFrameHost
    void SetEvents(CQNLFrameEvents* events) override;
    bool CreateBars(const std::vector<CQNLMenuItem>& menu, const std::vector<CQNLToolBarTemplate>& bars,
                    const std::vector<CQNLAccelerator>& accelerators) override;
    bool CreatePane(int pane, CQNLViewClient* client) override;
    void ShowRightColumn(bool show) override;
    bool IsRightColumnShown() const override;
    void ArrangeHalves() override;
    void GetSplitterSizes(int& leftWidth, int& totalWidth, int& topHeight, int& totalHeight) const override;
    bool IsBarVisible(int bar) const override;
    void ShowBar(int bar, bool show) override;
    void SetTitle(const std::string& title) override;
    std::string GetTitle() const override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void InsertMenuItems(int menu, int position, const std::vector<CQNLMenuItem>& items) override;
    std::vector<std::string> GetMenuTexts(int menu) const override;
    void RemoveMenu(int position) override;
    std::string SaveBarState() const override;
    bool RestoreBarState(const std::string& state) override;
    void Show(bool maximised) override;
    bool GetWindowScreenRect(int& left, int& top, int& right, int& bottom) const override;
    void Close() override;
    bool OpenDocumentFile(const std::string& path) override;
    bool ShowSplash(int width, int height, int bitsPerPixel, int rowBytes, const std::vector<uint8_t>& pixels,
                    int timeout, std::function<void()> onTimeout) override
    {
        return m_Splash.Show(width, height, bitsPerPixel, rowBytes, pixels, timeout, std::move(onTimeout));
    }
    void CloseSplash() override { m_Splash.Close(); }
    void SetMessageFilter(std::function<bool(unsigned message)> filter) override { m_InputFilter.SetFilter(std::move(filter)); }

    // Status bar.
    void SetStatusText(const std::string& text, int pane);
    std::string GetStatusText(int pane) const;
    void SetProgress(int perMille);
    int GetProgress() const;

    CQtViewPane* Pane(int pane) const { return m_pPanes[pane]; }
    QSplitter* OuterSplitter() const { return m_pOuter; }
    // Runs the update handlers of the tool-bar buttons (the menus update when they open).
    void UpdateToolBarButtons();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* MakeCommandAction(unsigned id, const QString& text);
    void FillMenu(QMenu* menu, const std::vector<CQNLMenuItem>& items);
    void UpdateAction(QAction* action);
    void RunCommand(unsigned id);
    QToolBar* Bar(int bar) const;

    CQNLFrameEvents* m_pEvents = nullptr;
    QSplitter* m_pOuter = nullptr;
    QSplitter* m_pRight = nullptr;
    CQtViewPane* m_pPanes[3] = {nullptr, nullptr, nullptr};
    std::vector<QToolBar*> m_Bars;
    CQtStatusBarFeed* m_pStatusFeed = nullptr; // what the panes and the bar show
    QTimer* m_pToolBarUpdate = nullptr;
    CQtTimers m_Timers;
    CQtSplashWindow m_Splash;
    CQtInputFilter m_InputFilter;
};

// The program's main window (null while none exists); dialogs use it as their parent.
CQtMainWindow* QnlQtMainWindow();
