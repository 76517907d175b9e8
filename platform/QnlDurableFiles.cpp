#include "platform/QnlDurableFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Opens the path read-only (a folder as a folder) and flushes it.
bool SyncPath(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

bool QnlSyncFileAndFolder(const std::string& path)
{
    return SyncPath(path, false) && SyncPath(FolderOf(path), true);
}

bool QnlReplaceDurably(const std::string& temporary, const std::string& target)
{
    std::error_code error;
    if (QnlSyncFileAndFolder(temporary)) {
        std::filesystem::rename(temporary, target, error);
        if (!error)
            return SyncPath(FolderOf(target), true);
    }
    std::filesystem::remove(temporary, error);
    return false;
}
