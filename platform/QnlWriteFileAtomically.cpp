/*
 * Writes a sibling ".tmp" file, then renames it over the target.
 */
#include "platform/QnlWriteFileAtomically.h"

#include <fstream>

bool QnlWriteFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        // Flushing here brings out errors of bytes still buffered, before the old file is
        // replaced.
        if (!(out << bytes) || !out.flush()) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // This call overwrites error, so the failed rename is reported by the plain false below.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}
