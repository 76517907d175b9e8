#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// The folders this process made, removed again when it ends.
struct CTempDirs {
    std::mutex lock;
    std::vector<std::filesystem::path> made;
    ~CTempDirs()
    {
        std::error_code ec;
        for (const std::filesystem::path& dir : made)
            std::filesystem::remove_all(dir, ec);
    }
};

CTempDirs& TempDirs()
{
    static CTempDirs dirs;
    return dirs;
}

} // namespace

std::string SharedDataFolder()
{
    const char* dir = std::getenv("QNL_SHARED_DATA");
    return dir && *dir ? std::string(dir) : std::string(QNL_SHARED_DATA_DIR);
}

std::string SharedDataPath(const std::string& relative)
{
    return SharedDataFolder() + "/" + relative;
}

bool SharedDataAvailable()
{
    return std::filesystem::is_directory(SharedDataFolder());
}

std::filesystem::path TestTempDir(const std::string& name)
{
    const char* base = std::getenv("QNL_TEST_TMP");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path() / "qnl-tests";
    // ctest runs every test in a process of its own and several at once: tests of one fixture
    // ask for the same name at the same time, so each process gets its own folder (a shared one
    // was emptied under a running test).
    dir /= name + "-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CTempDirs& dirs = TempDirs();
    std::lock_guard<std::mutex> guard(dirs.lock);
    dirs.made.push_back(dir);
    return dir;
}
