#include "app/frame/CSplashWindow.h"

#include "platform/CQNLFrameHost.h"
#include "resources/QnlBitmaps.h"

CSplashWindow* CSplashWindow::c_pSplashWnd = nullptr;
int CSplashWindow::c_nTimeout = 0;

namespace {
constexpr int kSplashBitmap = 489;
}

void CSplashWindow::ShowSplash(CQNLFrameHost* host, int timeout)
{
    c_nTimeout = timeout;
    if (c_pSplashWnd || !host)
        return;
    CQNLBitmap picture;
    if (!QnlLoadBitmap(kSplashBitmap, picture))
        return;
    c_pSplashWnd = new CSplashWindow(host);
    if (!host->ShowSplash(picture.width, picture.height, picture.bitsPerPixel, picture.rowBytes, picture.pixels,
                          timeout, &CSplashWindow::OnTimer)) {
        delete c_pSplashWnd;
    }
}

void CSplashWindow::DestroySplash()
{
    if (!c_pSplashWnd)
        return;
    CQNLFrameHost* host = c_pSplashWnd->m_pHost;
    delete c_pSplashWnd;
    host->CloseSplash();
}

void CSplashWindow::OnTimer()
{
    DestroySplash();
}

CSplashWindow::~CSplashWindow()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}
