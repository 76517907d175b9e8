// Order and library archives whose entries inflate or claim to inflate far beyond what such an
// entry holds: refused with the usual read error, before the inflated data is allocated. Each
// read runs in a child process whose address space is capped a little above what the test
// process already uses, so an allocation of the bomb's size ends the child instead of passing.
#include <gtest/gtest.h>

#include <omp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "casting/archive/CCastIO.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLZipArchive.h"
#include "platform/QnlPaths.h"
#include "tests/casting/OrderFixture.h"
#include "tests/support/ZipBombs.h"

namespace {

using QnlZipBombs::Entry;
using ArchiveBombs = OrderFixture;

// The address space the process holds now, in bytes.
rlim_t AddressSpaceNow()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Runs the read in a child process allowed 128 MB more address space than this one holds: 0
// when it returned -1 (refused), 1 when it returned 0 (accepted), -1 when the child died.
int ReadInCappedChild(const std::function<int()>& read)
{
    const rlim_t cap = AddressSpaceNow() + (128u << 20);
    const pid_t child = fork();
    if (child == 0) {
        omp_set_num_threads(1);
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        _exit(read() == 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(ArchiveBombs, OrderArchiveEntriesBeyondTheirBoundsAreRefusedWithoutInflating)
{
    struct Case {
        const char* what;
        Entry entry;
    } const cases[] = {
        {"an object of 400 MB zeros, a thousand to one", {"37Object0", 400u << 20, 0, false}},
        {"an object declared 3 GiB over 64 KB of data", {"37Object0", 64u << 10, 3ull << 30, false}},
        {"a zip64 object declared 5 GiB", {"37Object0", 64u << 10, 5ull << 30, true}},
        {"an order record of 3 MB zeros", {"Info", 3u << 20, 0, false}},
        {"a zip64 order record declared 6 GiB", {"Info", 1000, 6ull << 30, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = InFolder("1700000002.zvc");
        ASSERT_TRUE(QnlZipBombs::WriteArchive(path, {c.entry}));
        EXPECT_LT(std::filesystem::file_size(path), 1u << 20) << "a small file";
        EXPECT_EQ(ReadInCappedChild([&] {
                      std::string ofn;
                      return CCastIO().OpenOrderArchive(path, ofn);
                  }),
                  0);
        // The usual read error in the program, the document left empty.
        HeadlessUI().Reset();
        EXPECT_EQ(CCastIO().OpenOrderFile("1700000002.zvc"), -1);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Error reading order!\nThe order archive \"1700000002.zvc\" holds an entry \"" +
                                                  std::string(c.entry.name) + "\" larger than such an entry may be.");
    }
    // A small order of zeros within the bounds is no bomb: read, and refused only as the damaged
    // object entry it is.
    const std::string path = InFolder("1700000003.zvc");
    ASSERT_TRUE(QnlZipBombs::WriteArchive(path, {{"37Object0", 200u << 10, 0, false}}));
    CQNLZipReader zip;
    ASSERT_TRUE(zip.Open(path, ""));
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(zip.Extract(0, bytes, CCastIO::kMaxOrderObjectBytes));
    EXPECT_EQ(bytes.size(), 200u << 10);
}

TEST_F(ArchiveBombs, LibraryArchiveBombIsRefused)
{
    const std::filesystem::path folder = m_Root / "program";
    std::filesystem::create_directories(folder);
    const std::filesystem::path programFolder = QnlProgramFolder();
    SetQnlProgramFolder(folder);
    for (const Entry& entry : {Entry{"A6-U23E-36-V01.lit", 300u << 20, 0, false},
                               Entry{"A6-U23E-36-V01.lit", 4096, 2ull << 30, false},
                               Entry{"A6-U23E-36-V01.lit", 4096, 5ull << 30, true}}) {
        SCOPED_TRACE(entry.declared);
        ASSERT_TRUE(QnlZipBombs::WriteArchive(CCastIO::LibraryArchivePath(), {entry}));
        EXPECT_EQ(ReadInCappedChild([] {
                      CObjTriMesh mesh;
                      return CCastIO().LoadLibraryPart("A6-U23E-36-V01.lit", &mesh);
                  }),
                  0);
    }
    SetQnlProgramFolder(programFolder);
}

TEST_F(ArchiveBombs, RealOrderStaysWithinTheRatio)
{
    // What real data compress to: a saved order of the scan inflates far less than the bound.
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = CQNLImportData().ImportSTLFile(SharedDataPath("dental/upper_ios_100k.stl"), "WorkModel");
    ASSERT_NE(scan, nullptr);
    Doc().AddObject(nullptr, scan, 0);
    Doc().m_Order.m_JobId = "1";
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    CQNLZipReader zip;
    ASSERT_TRUE(zip.Open(InFolder(Doc().m_Order.m_ArchiveFileName), CCastIO::kDefaultOrderPassword));
    for (const CQNLZipReader::Entry& e : zip.Entries()) {
        std::printf("%s: %llu -> %llu bytes\n", e.name.c_str(), static_cast<unsigned long long>(e.size),
                    static_cast<unsigned long long>(e.stored));
        if (e.size > CQNLZipReader::kRatioFreeSize)
            EXPECT_LT(e.size, e.stored * 10) << e.name;
    }
}
