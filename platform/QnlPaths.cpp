/*
 * Derives folders and file names from the environment and /proc, with a fallback where a source is
 * missing. The program folder is looked up once and kept in a global that the setter replaces,
 * while the user folders are worked out anew on each call.
 */
#include "platform/QnlPaths.h"

#include <cstdlib>
#include <vector>
#include <system_error>

namespace {

std::filesystem::path g_programFolder;

std::filesystem::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

std::filesystem::path XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::filesystem::path base = (value && *value) ? std::filesystem::path(value) : HomeFolder() / fallback;
    return base / "Tarvok Systems";
}

} // namespace

std::filesystem::path QnlProgramFolder()
{
    // Empty means not known yet, so setting an empty folder makes the next call look it up again.
    if (g_programFolder.empty()) {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        g_programFolder = ec ? std::filesystem::current_path() : exe.parent_path();
    }
    return g_programFolder;
}

void SetQnlProgramFolder(const std::filesystem::path& folder)
{
    g_programFolder = folder;
}

std::filesystem::path QnlConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path QnlDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string QnlFileInFolder(const std::string& folder, const std::string& baseName, const std::string& extension)
{
    // Two dots are refused anywhere in the name, so "a..b" gives an empty result too.
    if (folder.empty() || baseName.empty() || baseName == "." || baseName.find_first_of("/\\") != std::string::npos ||
        baseName.find("..") != std::string::npos)
        return {};
    return (std::filesystem::path(folder) / (baseName + extension)).string();
}

std::filesystem::path QnlMakeWorkFolder(const std::filesystem::path& parent, const std::string& prefix)
{
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    const std::string pattern = (parent / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
    // copy of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return {};
    return std::filesystem::path(name.data());
}
