// The shared-scan loading of the tests (tests/support/SharedScans.h) with the tooth finder: a
// test skips only where a scan it needs is absent; where the scan is there but cannot be read,
// or is read but holds no teeth, the test fails instead of passing as a skip.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/casting/JawTeeth.h"
#include "tests/support/ScopedDataFolder.h"
#include "tests/support/SharedScans.h"
#include "tests/support/TestSupport.h"

namespace {

// The shared folder moved to a test's own folder while the object lives.
class ScopedSharedFolder : public CScopedEnvironment {
public:
    explicit ScopedSharedFolder(const std::filesystem::path& folder) : CScopedEnvironment("QNL_SHARED_DATA", folder.string()) {}
};

// A shared folder whose "dental/upper_gap_16k.ply" holds the text given.
std::filesystem::path FolderWithScan(const std::string& name, const std::string& text)
{
    const std::filesystem::path folder = TestTempDir(name);
    std::filesystem::create_directories(folder / "dental");
    std::ofstream(folder / "dental" / "upper_gap_16k.ply") << text;
    return folder;
}

// As a test loads the jaw for the crown connector.
void LoadTheJaw()
{
    JawTeeth jaw;
    QNL_LOAD_SHARED_SCANS(FindJawTeeth("upper_gap_16k.ply", jaw), "dental/upper_gap_16k.ply");
}

} // namespace

TEST(SharedScansHelper, AScanThatCannotBeReadOrHoldsNoTeethFailsTheTest)
{
    {
        SCOPED_TRACE("a broken file");
        const ScopedSharedFolder folder(FolderWithScan("shared-scan-broken", "ply\nformat ascii 1.0\nelement vertex 9\n"));
        EXPECT_TRUE(AbsentSharedFile({"dental/upper_gap_16k.ply"}).empty());
        EXPECT_FATAL_FAILURE(LoadTheJaw(), "are there but could not be read or do not hold what the test needs");
    }
    {
        SCOPED_TRACE("a scan without teeth: one triangle");
        const ScopedSharedFolder folder(FolderWithScan(
            "shared-scan-no-teeth", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                    "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                    "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"));
        EXPECT_FATAL_FAILURE(LoadTheJaw(), "are there but could not be read or do not hold what the test needs");
    }
}

TEST(SharedScansHelper, OnlyAnAbsentScanIsAbsent)
{
    const ScopedSharedFolder folder(TestTempDir("shared-scan-absent"));
    EXPECT_EQ(AbsentSharedFile({"dental/upper_gap_16k.ply"}), SharedDataPath("dental/upper_gap_16k.ply"));
    EXPECT_EQ(AbsentSharedFile({}), "");
}
