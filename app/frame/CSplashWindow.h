#pragma once
// The start-up picture (bitmap 489) in a frameless window of its own, shown while the program
// starts until its time-out has passed or the user presses a key or a mouse button
// (CQNLApp::PreTranslateMessage). One at most exists; the window is the frame host's.

class CQNLFrameHost;

class CSplashWindow {
public:
    // Shows the picture through the host, centred on the screen (no parent window), unless one
    // is shown already; timeout (ms) > 0 closes it after that time, 0 leaves it to the user's
    // input. When the window cannot be made nothing is shown and start-up goes on.
    static void ShowSplash(CQNLFrameHost* host, int timeout);
    // Closes the picture window when one exists.
    static void DestroySplash();
    // True while the picture window exists.
    static bool IsShown() { return c_pSplashWnd != nullptr; }
    // The time-out given to the last ShowSplash.
    static int GetTimeout() { return c_nTimeout; }

    ~CSplashWindow();
    CSplashWindow(const CSplashWindow&) = delete;
    CSplashWindow& operator=(const CSplashWindow&) = delete;

private:
    explicit CSplashWindow(CQNLFrameHost* host) : m_pHost(host) {}
    // The time-out elapsed: the window goes.
    static void OnTimer();

    static CSplashWindow* c_pSplashWnd;
    static int c_nTimeout;
    CQNLFrameHost* m_pHost;
};
