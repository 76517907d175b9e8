#pragma once
// Headless back end of the main window: no window, the frame's requests are kept in memory
// (bars shown, right column, pane sizes, title, timers, menu texts), so tests drive the main
// frame and read what the window would show. Its panes are headless view hosts.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CQNLFrameHost.h"
#include "platform/headless/CHeadlessViewHost.h"

class CHeadlessFrameHost : public CQNLFrameHost {
public:
    // A window of the given client size for the splitter.
    explicit CHeadlessFrameHost(int width = 1200, int height = 800) : m_nWidth(width), m_nHeight(height) {}

    void SetEvents(CQNLFrameEvents* events) override { m_pEvents = events; }
    bool CreateBars(const std::vector<CQNLMenuItem>& menu, const std::vector<CQNLToolBarTemplate>& bars,
                    const std::vector<CQNLAccelerator>& accelerators) override;
    bool CreatePane(int pane, CQNLViewClient* client) override;
    void ShowRightColumn(bool show) override;
    bool IsRightColumnShown() const override { return m_bRightColumn; }
    void ArrangeHalves() override;
    void GetSplitterSizes(int& leftWidth, int& totalWidth, int& topHeight, int& totalHeight) const override;
    bool IsBarVisible(int bar) const override;
    void ShowBar(int bar, bool show) override;
    void SetTitle(const std::string& title) override { m_Title = title; }
    std::string GetTitle() const override { return m_Title; }
    void StartTimer(int id, int milliseconds) override { m_Timers[id] = milliseconds; }
    void KillTimer(int id) override { m_Timers.erase(id); }
    void InsertMenuItems(int menu, int position, const std::vector<CQNLMenuItem>& items) override;
    std::vector<std::string> GetMenuTexts(int menu) const override;
    void RemoveMenu(int position) override;
    std::string SaveBarState() const override;
    bool RestoreBarState(const std::string& state) override;
    void Show(bool maximised) override
    {
        m_bShown = true;
        m_bMaximised = maximised;
        m_Events.push_back("window shown");
    }
    void Close() override;
    bool OpenDocumentFile(const std::string& path) override;
    bool ShowSplash(int width, int height, int bitsPerPixel, int rowBytes, const std::vector<uint8_t>& pixels,
                    int timeout, std::function<void()> onTimeout) override;
    void CloseSplash() override;
    // The window lies at the screen's top-left corner with the host's size.
    bool GetWindowScreenRect(int& left, int& top, int& right, int& bottom) const override
    {
        left = top = 0;
        right = m_nWidth;
        bottom = m_nHeight;
        return true;
    }
    void SetMessageFilter(std::function<bool(unsigned message)> filter) override { m_MessageFilter = std::move(filter); }

    // Test side: resizes the window (the frame hears of it), fires a timer, drops files.
    void Resize(int width, int height);
    bool FireTimer(int id);
    CHeadlessViewHost* Pane(int pane) { return m_Panes[pane].get(); }
    // Test side of the start-up picture: the time-out elapses (false when no timer runs), an
    // input message arrives (true when the program's filter consumed it).
    bool FireSplashTimeout();
    bool SendInputMessage(unsigned message);

    CQNLFrameEvents* m_pEvents = nullptr;
    std::vector<CQNLMenuItem> m_Menu;
    std::vector<CQNLToolBarTemplate> m_Bars;
    std::vector<CQNLAccelerator> m_Accelerators;
    std::map<int, int> m_Timers;
    std::vector<std::string> m_OpenedDocuments;
    bool m_bShown = false;
    bool m_bMaximised = false;
    bool m_bClosed = false;
    // The start-up picture while it is shown: its size and time-out.
    bool m_bSplashShown = false;
    int m_nSplashWidth = 0;
    int m_nSplashHeight = 0;
    int m_nSplashTimeout = 0;
    // What the window did, in order: "splash shown", "splash closed", "window shown".
    std::vector<std::string> m_Events;

private:
    void SetPaneSizes();

    int m_nWidth;
    int m_nHeight;
    bool m_bRightColumn = true;
    bool m_bVisible[5] = {true, true, true, true, true};
    int m_nLeftWidth = 0;
    int m_nTopHeight = 0;
    std::string m_Title;
    std::unique_ptr<CHeadlessViewHost> m_Panes[3];
    std::function<void()> m_SplashTimeout;
    std::function<bool(unsigned)> m_MessageFilter;
};
