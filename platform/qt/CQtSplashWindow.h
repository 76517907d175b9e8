#pragma once
// The Qt side of the start-up picture and of the program's input filter: a frameless window on
// top of everything showing the picture, and an application-wide event filter that hands key
// and mouse-button presses to the program before any widget sees them.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;

class CQtSplashWindow {
public:
    CQtSplashWindow() = default;
    ~CQtSplashWindow();
    CQtSplashWindow(const CQtSplashWindow&) = delete;
    CQtSplashWindow& operator=(const CQtSplashWindow&) = delete;

    // See CQNLFrameHost::ShowSplash.
    bool Show(int width, int height, int bitsPerPixel, int rowBytes, const std::vector<uint8_t>& pixels,
              int timeout, std::function<void()> onTimeout);
    void Close();
    // Brings the picture back on top (a window shown after it, without a window manager that
    // keeps it above, would cover it).
    void Raise();

private:
    QPointer<QLabel> m_pWindow;
};

class CQtInputFilter : public QObject {
public:
    // Installs the filter on the application (null removes it).
    void SetFilter(std::function<bool(unsigned message)> filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(unsigned)> m_Filter;
    bool m_bInstalled = false;
    // A key whose shortcut check was consumed: its key press that follows is consumed too.
    bool m_bSwallowKey = false;
};
