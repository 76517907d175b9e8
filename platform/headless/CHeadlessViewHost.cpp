/*
 * Stores what a view asks of its pane in plain fields and tells the client of a new size.
 */
#include "platform/headless/CHeadlessViewHost.h"

void CHeadlessViewHost::GetScreenRect(int& left, int& top, int& right, int& bottom) const
{
    left = m_nLeft;
    top = m_nTop;
    right = m_nLeft + m_nWidth;
    bottom = m_nTop + m_nHeight;
}

bool CHeadlessViewHost::PutImageOnClipboard(const CQNLViewImage& image)
{
    m_Clipboard = image;
    return true;
}

bool CHeadlessViewHost::PrintImage(const CQNLViewImage& image, CQNLPrintMode mode)
{
    m_Printed = image;
    m_PrintMode = mode;
    return true;
}

void CHeadlessViewHost::Resize(int width, int height)
{
    // An unchanged size sends no OnResize, so the frame can lay out its panes repeatedly without
    // disturbing the clients.
    if (width == m_nWidth && height == m_nHeight)
        return;
    m_nWidth = width;
    m_nHeight = height;
    if (m_pClient)
        m_pClient->OnResize(width, height);
}
