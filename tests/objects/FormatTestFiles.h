#pragma once
// Files written by the file-format tests: each test writes into a folder of its own (tests run
// in parallel processes), emptied once when the test first asks for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestSupport.h"

inline std::filesystem::path FormatTestDir()
{
    static std::string current;
    static std::filesystem::path dir;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    if (name != current) {
        current = name;
        dir = TestTempDir(name);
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
