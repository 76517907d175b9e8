/*
 * Plays the main window in memory: requests from the program change plain fields, and test calls
 * such as Resize, FireTimer or FireSplashTimeout send the matching events back to it. A change of
 * size or columns ends in SetPaneSizes, which works out the pane sizes and hands them to the view
 * hosts, whose Resize tells the clients. Resize, FireTimer and Close reach the program through
 * m_pEvents, so SetEvents has to come before them if they are to be heard. Bar flags, menus and
 * the start-up picture are separate state that the layout does not touch.
 */
#include "platform/headless/CHeadlessFrameHost.h"

#include <sstream>

bool CHeadlessFrameHost::CreateBars(const std::vector<CQNLMenuItem>& menu, const std::vector<CQNLToolBarTemplate>& bars,
                                    const std::vector<CQNLAccelerator>& accelerators)
{
    m_Menu = menu;
    m_Bars = bars;
    m_Accelerators = accelerators;
    return bars.size() == 4;
}

bool CHeadlessFrameHost::CreatePane(int pane, CQNLViewClient* client)
{
    if (pane < kLeftPane || pane > kRightBottomPane || !client)
        return false;
    m_Panes[pane] = std::make_unique<CHeadlessViewHost>(client);
    // No OpenGL context here: the client is attached but never asked to initialise or paint.
    client->AttachHost(m_Panes[pane].get());
    // The host is attached before the sizes are set, because its Resize calls the client's
    // OnResize at once and the client may then turn to its host.
    SetPaneSizes();
    return true;
}

void CHeadlessFrameHost::SetPaneSizes()
{
    // The left column takes the whole width while the right one is hidden.
    if (!m_bRightColumn || m_nLeftWidth <= 0 || m_nLeftWidth > m_nWidth)
        m_nLeftWidth = m_bRightColumn ? m_nWidth / 2 : m_nWidth;
    if (m_nTopHeight <= 0 || m_nTopHeight > m_nHeight)
        m_nTopHeight = m_nHeight / 2;
    const int left = m_bRightColumn ? m_nLeftWidth : m_nWidth;
    if (m_Panes[kLeftPane])
        m_Panes[kLeftPane]->Resize(left, m_nHeight);
    for (int pane = kRightTopPane; pane <= kRightBottomPane; ++pane) {
        if (!m_Panes[pane])
            continue;
        // A hidden right pane keeps its last size, so no OnResize is sent for it.
        m_Panes[pane]->m_bVisible = m_bRightColumn;
        if (m_bRightColumn)
            m_Panes[pane]->Resize(m_nWidth - m_nLeftWidth, pane == kRightTopPane ? m_nTopHeight : m_nHeight - m_nTopHeight);
    }
}

void CHeadlessFrameHost::ShowRightColumn(bool show)
{
    if (show == m_bRightColumn)
        return;
    m_bRightColumn = show;
    // At a width of 1200 the column comes back with 800 on the left and 400 on the right; while
    // hidden, SetPaneSizes had stretched m_nLeftWidth to the full 1200.
    if (show)
        m_nLeftWidth = m_nWidth / 3 * 2; // the splitter's own choice until arranged
    SetPaneSizes();
}

void CHeadlessFrameHost::ArrangeHalves()
{
    m_nLeftWidth = m_nWidth / 2;
    m_nTopHeight = m_nHeight / 2;
    SetPaneSizes();
}

void CHeadlessFrameHost::GetSplitterSizes(int& leftWidth, int& totalWidth, int& topHeight, int& totalHeight) const
{
    leftWidth = m_bRightColumn ? m_nLeftWidth : m_nWidth;
    totalWidth = m_nWidth;
    topHeight = m_nTopHeight;
    totalHeight = m_nHeight;
}

bool CHeadlessFrameHost::IsBarVisible(int bar) const
{
    return bar >= 0 && bar < 5 && m_bVisible[bar];
}

void CHeadlessFrameHost::ShowBar(int bar, bool show)
{
    if (bar >= 0 && bar < 5)
        m_bVisible[bar] = show;
}

void CHeadlessFrameHost::InsertMenuItems(int menu, int position, const std::vector<CQNLMenuItem>& items)
{
    if (menu < 0 || menu >= static_cast<int>(m_Menu.size()))
        return;
    auto& entries = m_Menu[menu].popup;
    // A negative position inserts at the front and one past the end appends: with 3 entries, 10
    // becomes 3.
    position = std::min<int>(std::max(position, 0), static_cast<int>(entries.size()));
    entries.insert(entries.begin() + position, items.begin(), items.end());
}

std::vector<std::string> CHeadlessFrameHost::GetMenuTexts(int menu) const
{
    std::vector<std::string> texts;
    if (menu >= 0 && menu < static_cast<int>(m_Menu.size()))
        for (const CQNLMenuItem& item : m_Menu[menu].popup)
            texts.push_back(item.text);
    return texts;
}

void CHeadlessFrameHost::RemoveMenu(int position)
{
    if (position >= 0 && position < static_cast<int>(m_Menu.size()))
        m_Menu.erase(m_Menu.begin() + position);
}

std::string CHeadlessFrameHost::SaveBarState() const
{
    std::ostringstream out;
    for (bool visible : m_bVisible)
        out << (visible ? '1' : '0');
    return out.str();
}

bool CHeadlessFrameHost::RestoreBarState(const std::string& state)
{
    // The whole text is checked before a flag changes, so a refused state leaves the bars as they
    // were. "11011" hides bar 2 alone.
    if (state.size() != 5 || state.find_first_not_of("01") != std::string::npos)
        return false;
    for (int i = 0; i < 5; ++i)
        m_bVisible[i] = state[i] == '1';
    return true;
}

void CHeadlessFrameHost::Close()
{
    // Without a listener the window closes at once; with one, OnFrameClose can keep it open by
    // answering false.
    if (!m_pEvents || m_pEvents->OnFrameClose())
        m_bClosed = true;
}

bool CHeadlessFrameHost::OpenDocumentFile(const std::string& path)
{
    m_OpenedDocuments.push_back(path);
    return true;
}

void CHeadlessFrameHost::Resize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    SetPaneSizes();
    if (m_pEvents)
        m_pEvents->OnFrameSize();
}

bool CHeadlessFrameHost::FireTimer(int id)
{
    // The timer stays registered after firing, so it can be fired again until KillTimer removes
    // it.
    if (!m_Timers.count(id) || !m_pEvents)
        return false;
    m_pEvents->OnFrameTimer(id);
    return true;
}

bool CHeadlessFrameHost::ShowSplash(int width, int height, int bitsPerPixel, int rowBytes,
                                    const std::vector<uint8_t>& pixels, int timeout, std::function<void()> onTimeout)
{
    // The pixels must cover all the rows: 50 rows of 300 bytes need 15000. A refused picture
    // leaves the splash state unchanged.
    if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        pixels.size() < static_cast<size_t>(rowBytes) * static_cast<size_t>(height))
        return false;
    m_bSplashShown = true;
    m_nSplashWidth = width;
    m_nSplashHeight = height;
    m_nSplashTimeout = timeout;
    // Without a positive time-out the handler is dropped, so FireSplashTimeout answers false.
    m_SplashTimeout = timeout > 0 ? std::move(onTimeout) : nullptr;
    m_Events.push_back("splash shown");
    return true;
}

void CHeadlessFrameHost::CloseSplash()
{
    if (!m_bSplashShown)
        return;
    m_bSplashShown = false;
    m_SplashTimeout = nullptr;
    m_Events.push_back("splash closed");
}

bool CHeadlessFrameHost::FireSplashTimeout()
{
    if (!m_bSplashShown || !m_SplashTimeout)
        return false;
    // The time-out runs once; the handler usually closes the window.
    std::function<void()> handler = std::move(m_SplashTimeout);
    // The handler runs from a local object because it may call CloseSplash, which clears
    // m_SplashTimeout. A moved-from function has no defined content, hence the explicit reset.
    m_SplashTimeout = nullptr;
    handler();
    return true;
}

bool CHeadlessFrameHost::SendInputMessage(unsigned message)
{
    return m_MessageFilter && m_MessageFilter(message);
}
