// The recent-file list: the files the user last opened, newest first.
#include <algorithm>

#include "app/CQNLApp.h"

namespace {
constexpr size_t kRecentFiles = 10;
}

void CQNLApp::AddToRecentFileList(const std::string& path)
{
    if (path.empty())
        return;
    m_RecentFiles.erase(std::remove(m_RecentFiles.begin(), m_RecentFiles.end(), path), m_RecentFiles.end());
    m_RecentFiles.insert(m_RecentFiles.begin(), path);
    if (m_RecentFiles.size() > kRecentFiles)
        m_RecentFiles.resize(kRecentFiles);
}
