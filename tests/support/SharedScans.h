#pragma once
// Loading shared scans in a test: the test skips only when a scan it needs is absent from the
// shared folder. A scan that is there but cannot be read, or does not hold what the test needs
// (teeth the finder cannot find, too few labels), fails the test, so that a fault of the reader
// or of the tooth finder is never taken for a missing folder.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/support/TestSupport.h"

// The first of the files (paths in the shared folder, e.g. "dental/upper_gap_16k.ply") that is
// not there as a regular file; empty when all of them are.
inline std::string AbsentSharedFile(std::initializer_list<std::string> files)
{
    for (const std::string& file : files)
        if (!std::filesystem::is_regular_file(SharedDataPath(file)))
            return SharedDataPath(file);
    return {};
}

// All the files named: as one line for a message.
inline std::string SharedFileList(std::initializer_list<std::string> files)
{
    std::string list;
    for (const std::string& file : files)
        list += (list.empty() ? "" : ", ") + file;
    return list;
}

// In a test body: skips when one of the named shared files is absent, else runs `load` (an
// expression true when the scans were read and hold what the test needs) and fails the test
// when it is false.
#define QNL_LOAD_SHARED_SCANS(load, ...)                                                          \
    do {                                                                                          \
        const std::string qnlAbsentScan = AbsentSharedFile({__VA_ARGS__});                        \
        if (!qnlAbsentScan.empty())                                                               \
            GTEST_SKIP() << "shared scans absent: " << qnlAbsentScan;                             \
        ASSERT_TRUE(load) << "the shared scans " << SharedFileList({__VA_ARGS__})                 \
                          << " are there but could not be read or do not hold what the test needs"; \
    } while (0)
