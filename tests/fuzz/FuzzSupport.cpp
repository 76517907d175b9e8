#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/program/CQNLApp.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLAppContext.h"
#include "platform/headless/CHeadlessUserInterface.h"

namespace QnlFuzz {

namespace {

// Kept for the whole process (never destroyed), so the exit handler can still remove it. In
// memory (/dev/shm) where there is one: rewriting a file on disk thousands of times a second
// makes the file system, not the reader, the bottleneck.
const std::filesystem::path& InputFolder()
{
    static const std::filesystem::path* folder = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto* f = new std::filesystem::path(base / ("qnl-fuzz-" + std::to_string(static_cast<long>(getpid()))));
        std::filesystem::create_directories(*f);
        return f;
    }();
    return *folder;
}

} // namespace

void Setup()
{
    static const bool done = [] {
        // Refusals come by the thousand: the log stays silent instead of growing a file.
        CQNLMonitor::GetInstance()->m_bEnabled = false;
        static CQNLApp app;
        app.m_fScannerResolution = 0.05f;
        static CQNLFixedAppContext context(nullptr, nullptr, &app);
        SetQnlAppContext(&context);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(InputFolder(), ignored);
        });
        return true;
    }();
    (void)done;
    // What the readers showed for the last input (their refusals' messages, the busy steps'
    // status) is forgotten, so that the records do not grow with every input.
    HeadlessUI().Reset();
}

std::string WriteInput(const uint8_t* data, size_t size, const char* extension)
{
    const std::string path = (InputFolder() / (std::string("input.") + extension)).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace QnlFuzz
