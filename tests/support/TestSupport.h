#pragma once
// Helpers shared by the test executables.

#include <filesystem>
#include <string>

// Path of a file in the shared scan folder (../shared/data beside the project).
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
