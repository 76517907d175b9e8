/*
 * Keeps the paths in memory, newest first, and moves them to and from numbered profile keys.
 * ReadList stops at the first empty key, so WriteList deletes filled keys beyond the current size;
 * otherwise removed entries could return.
 */
#include "app/program/CQNLRecentFileList.h"

#include <algorithm>

#include "platform/CQNLProfile.h"
#include "platform/StrFormat.h"

namespace {
const char kSection[] = "Recent File List";
}

void CQNLRecentFileList::ReadList()
{
    m_Paths.clear();
    for (int i = 1; i <= kSize; ++i) {
        std::string path = QnlProfile().GetProfileString(kSection, StrFormat("File%d", i), "");
        if (path.empty())
            break;
        m_Paths.push_back(std::move(path));
    }
}

bool CQNLRecentFileList::WriteList() const
{
    CQNLProfile& p = QnlProfile();
    bool ok = true;
    for (int i = 1; i <= kSize; ++i) {
        const std::string key = StrFormat("File%d", i);
        // "&& ok" stands last so that a failed write does not keep the later keys from being
        // tried.
        if (i <= GetSize())
            ok = p.WriteProfileString(kSection, key, m_Paths[static_cast<size_t>(i - 1)]) && ok;
        else if (!p.GetProfileString(kSection, key, "").empty())
            ok = p.DeleteProfileEntry(kSection, key) && ok;
    }
    return ok;
}

void CQNLRecentFileList::Add(const std::string& path)
{
    // Erasing first keeps the path unique: adding B to A, B, C gives B, A, C.
    std::erase(m_Paths, path);
    m_Paths.insert(m_Paths.begin(), path);
    if (GetSize() > kSize)
        m_Paths.resize(kSize);
}

void CQNLRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetSize())
        m_Paths.erase(m_Paths.begin() + index);
}
