#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

std::string SharedDataPath(const std::string& relative)
{
    return std::string(QNL_SHARED_DATA_DIR) + "/" + relative;
}

bool SharedDataAvailable()
{
    return std::filesystem::is_directory(QNL_SHARED_DATA_DIR);
}

std::filesystem::path TestTempDir(const std::string& name)
{
    const char* base = std::getenv("QNL_TEST_TMP");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path() / "qnl-tests";
    dir /= name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
