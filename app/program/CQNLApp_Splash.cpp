// The application's message filter: the first key or mouse button closes the start-up picture.

#include "app/program/CQNLApp.h"
#include "app/frame/CSplashWindow.h"
#include "platform/CQNLFrameHost.h"

bool CQNLApp::PreTranslateMessage(unsigned message)
{
    if (!CSplashWindow::IsShown())
        return false;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        CSplashWindow::DestroySplash();
        return true;
    default:
        return false;
    }
}
