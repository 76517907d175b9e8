// ".rek" voxel model headers: the size check against the file length, the placement of the grid
// in model coordinates and the log lines of a successful read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ct/CQNLCTVoxelFile.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace ct_volume;

namespace {

// A header of the given sizes followed by 'dataBytes' voxel bytes (0).
std::vector<unsigned char> Header(int w, int h, int bits, int slices, float pixel, float slice, size_t dataBytes)
{
    Volume v{w, h, 0, bits, {}};
    std::vector<unsigned char> b = RekBytes(v, pixel, slice);
    PutLE(b, 6, uint32_t(slices), 2);
    b.resize(2048 + dataBytes, 0);
    return b;
}

fs::path Write(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const fs::path path = fs::temp_directory_path() / ("qnl_rek_" + std::to_string(::getpid()) + "_" + name);
    WriteBytes(path, bytes);
    return path;
}

} // namespace

TEST(CTVoxelFile, FileLengthMustMatchTheHeaderExactly)
{
    const size_t exact = 4 * 3 * 2 * 5;  // 16-bit 4 x 3 x 5
    struct Case { const char* name; size_t data; int result; };
    for (const Case& c : {Case{"exact", exact, 0}, Case{"long", exact + 1, -1}, Case{"short", exact - 1, -1}}) {
        CMonitorLogCapture log;
        const fs::path path = Write(c.name, Header(4, 3, 16, 5, 80, 80, c.data));
        CQNLCTVoxelFile file;
        EXPECT_EQ(file.ReadHeader(path), c.result) << c.name;
        EXPECT_EQ(log.Has("Invalid file size!\n"), c.result != 0) << c.name;
        EXPECT_TRUE(file.m_File.IsOpen());
        fs::remove(path);
    }
}

TEST(CTVoxelFile, ShortHeadersHugeClaimsAndMissingFilesAreRefused)
{
    CMonitorLogCapture log;
    std::vector<unsigned char> shortHeader = Header(4, 3, 8, 5, 80, 80, 0);
    shortHeader.resize(2047);
    const fs::path a = Write("short_header", shortHeader);
    CQNLCTVoxelFile file;
    EXPECT_EQ(file.ReadHeader(a), -1);
    EXPECT_FALSE(log.Has("Width="));
    // 65535^3 16-bit voxels on a file of a few bytes: the 64-bit size check refuses it.
    const fs::path b = Write("huge", Header(65535, 65535, 16, 65535, 80, 80, 10));
    EXPECT_EQ(file.ReadHeader(b), -1);
    EXPECT_TRUE(log.Has("Invalid file size!\n"));
    EXPECT_EQ(file.ReadHeader(fs::temp_directory_path() / "qnl_no_such_model.rek"), -1);
    EXPECT_TRUE(log.Has("Creating file failed!\n"));
    fs::remove(a);
    fs::remove(b);
}

// A voxel spacing that is not finite and positive (in micrometres in the file) is refused with
// the header's own error, before any box is made of it.
TEST(CTVoxelFile, SpacingMustBeFiniteAndPositive)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case { const char* name; float pixel, slice; int result; };
    const Case cases[] = {
        {"80 um", 80, 80, 0},       {"zero pixel", 0, 80, -1},      {"negative slice", 80, -80, -1},
        {"NaN pixel", nan, 80, -1}, {"infinite slice", 80, inf, -1}, {"beyond a metre", 2e6f, 80, -1},
        {"so small it is 0 mm", 1e-44f, 80, -1},
    };
    for (const Case& c : cases) {
        CMonitorLogCapture log;
        const fs::path path = Write("spacing", Header(4, 3, 8, 2, c.pixel, c.slice, 4 * 3 * 2));
        CQNLCTVoxelFile file;
        EXPECT_EQ(file.ReadHeader(path), c.result) << c.name;
        EXPECT_EQ(log.Has("Invalid voxel spacing!\n"), c.result != 0) << c.name;
        fs::remove(path);
    }
}

TEST(CTVoxelFile, GridIsPlacedInACentredPowerOfTwoGrid)
{
    CQNLCTVoxelHeader h;
    h.width = h.height = 512;
    h.slices = 300;
    h.pixelSize = h.sliceDistance = 0.08f;
    h.ComputeBox();
    const float expected[6] = {-20.44f, 20.44f, -20.44f, 20.44f, -11.96f, 11.96f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(h.box[i], expected[i], 1e-4) << i;
    h.width = 500;
    h.pixelSize = 0.1f;
    h.ComputeBox();
    EXPECT_NEAR(h.box[0], -25.55f, 1e-4);
    EXPECT_NEAR(h.box[1], 24.35f, 1e-4);
    struct Side { int n, p; };
    for (Side s : {Side{1, 2}, Side{2, 2}, Side{3, 4}, Side{500, 512}, Side{1024, 1024}, Side{1025, 2048},
                   Side{1500, 2048}, Side{3000, 2048}})
        EXPECT_EQ(CQNLCTVoxelFile::PlacementSide(s.n), s.p) << s.n;
}

TEST(CTVoxelFile, SuccessfulReadLogsTheFieldsAndStopsAtTheFirstVoxel)
{
    CMonitorLogCapture log;
    // 12 bits per voxel count as one byte for the size check.
    const fs::path path = Write("twelve", Header(4, 3, 12, 2, 80, 50, 4 * 3 * 2));
    CQNLCTVoxelFile file;
    ASSERT_EQ(file.ReadHeader(path), 0);
    EXPECT_EQ(file.m_Header.bytesPerVoxel, 1);
    EXPECT_NEAR(file.m_Header.sliceDistance, 0.05f, 1e-6);
    EXPECT_EQ(file.m_File.GetPosition(), 2048u);
    for (const char* line : {"Read file=", "Width=4\n", "Height=3\n", "Bytes per value=1\n", "NumSlices=2\n",
                             "Pixel size = 0.080000\n", "Slice distance = 0.050000\n", "xMin = ",
                             "Processing header succeeded\n"})
        EXPECT_TRUE(log.Has(line)) << line;
    fs::remove(path);
}
