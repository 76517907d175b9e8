#pragma once
// Files written by the file-format tests. Every folder belongs to one test of one process: the
// process id is part of its name, so that test runs in parallel (ctest -j, the same test binary
// run from several builds or work trees at once) never empty or overwrite each other's files.
// The folders a process made are removed when it ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TestSupport.h"

// A fresh, empty folder of this process for the name.
inline std::filesystem::path ProcessTempDir(const std::string& name)
{
    struct CMadeFolders {
        std::vector<std::filesystem::path> folders;
        ~CMadeFolders()
        {
            std::error_code ignored;
            for (const std::filesystem::path& f : folders)
                std::filesystem::remove_all(f, ignored);
        }
    };
    static CMadeFolders made;
    const std::filesystem::path dir = TestTempDir(name + "-" + std::to_string(static_cast<long>(getpid())));
    made.folders.push_back(dir);
    return dir;
}

// The folder of the running test, emptied once when the test first asks for it.
inline std::filesystem::path FormatTestDir()
{
    static std::string current;
    static std::filesystem::path dir;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    if (name != current) {
        current = name;
        dir = ProcessTempDir(name);
    }
    return dir;
}

// Writes the bytes to a file of that name in the test's folder and returns its path.
inline std::string WriteFormatTestFile(const std::string& name, const std::string& content)
{
    const std::string path = (FormatTestDir() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}
