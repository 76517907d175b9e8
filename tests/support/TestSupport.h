#pragma once
// Helpers shared by the test executables.

#include <filesystem>
#include <string>

// The shared scan folder: QNL_SHARED_DATA in the environment when set, else the build's
// (../shared/data beside the project), so that a built test runs on another folder holding
// the same file names.
std::string SharedDataFolder();
// Path of a file in the shared scan folder.
std::string SharedDataPath(const std::string& relative);
// False when the shared scan folder is absent; tests that need it skip with a message.
bool SharedDataAvailable();
// A fresh, empty scratch folder for one test.
std::filesystem::path TestTempDir(const std::string& name);

#define QNL_REQUIRE_SHARED_DATA()                                                      \
    do {                                                                               \
        if (!SharedDataAvailable())                                                    \
            GTEST_SKIP() << "shared scan folder ../shared/data is absent";             \
    } while (0)
