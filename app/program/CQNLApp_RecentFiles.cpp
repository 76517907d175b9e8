// The recent-file list: the files the user last opened, newest first.
#include "app/program/CQNLApp.h"

void CQNLApp::AddToRecentFileList(const std::string& path)
{
    if (!path.empty())
        m_RecentFiles.Add(path);
}
