// CT voxel volumes: allocation size checks, offset tables, reading 1- and 2-byte slices,
// copying slices and whole volumes, and the failures that must leave the voxels untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTVolume.h"
#include "platform/CFile.h"
#include "tests/ct/CtTestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

using namespace ct_test;

namespace {

// A 3 x 2 x 4 volume whose filled slices hold 100 z + 10 y + x.
void FillNumbered(CQNLCTVolume& v, int slices)
{
    // A failed ASSERT here returns only from this helper, so the calling test runs on with
    // whatever the volume then holds.
    ASSERT_EQ(v.Allocate(3, 2, 4, 2), 0);
    // One slice is 3 x 2 = 6 voxels of 2 bytes, so two slices take 24 bytes.
    Bytes bytes(size_t(slices) * 6 * 2);
    for (int z = 0; z < slices; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                Put(bytes, 2 * (x + 3 * y + 6 * z), 100 * z + 10 * y + x, 2);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the file position behind the last byte, and ReadSlices starts at the current
    // position, so the file has to be rewound first.
    file.Seek(0, CFile::begin);
    ASSERT_EQ(v.ReadSlices(file, 0, slices), 0);
}

} // namespace

TEST(CTVolume, AllocateBuildsTablesAndRefusesSizesThatDoNotFit)
{
    CQNLCTVolume v;
    EXPECT_EQ(v.GetBytesPerVoxel(), 2);
    ASSERT_EQ(v.Allocate(4, 3, 5, 1), 0);
    // Both tables have one entry more than there are slices or rows, the last being the end. A
    // slice is 4 x 3 = 12 voxels, so slice 4 starts at 48 and 60 closes the array.
    EXPECT_EQ(v.GetSliceOffsets(), (std::vector<int>{0, 12, 24, 36, 48, 60}));
    EXPECT_EQ(v.GetRowOffsets(), (std::vector<int>{0, 4, 8, 12}));
    EXPECT_EQ(v.GetFilledSlices(), 0);

    // Refused sizes change nothing.
    for (const auto& [w, h, c, b] : std::initializer_list<std::tuple<int, int, int, int>>{
             {4, 3, 5, 3}, {4, 3, 5, 0}, {-4, 3, 5, 2}, {4, 3, -1, 2}, {2048, 2048, 512, 2}, {65536, 65536, 1, 1}}) {
        // The first four cases have a bad voxel size or a negative dimension. 2048 x 2048 x 512 is
        // 2^31 voxels, one more than a 32-bit int can hold, and 65536 x 65536 is 2^32, which would
        // wrap to 0 in 32 bits and look like a harmless size.
        EXPECT_EQ(v.Allocate(w, h, c, b), -1) << w << " " << h << " " << c << " " << b;
        EXPECT_EQ(v.GetWidth(), 4);
        EXPECT_EQ(v.GetCapacity(), 5);
        EXPECT_EQ(v.GetBytesPerVoxel(), 1);
        EXPECT_TRUE(v.HasVoxels());
    }
}

TEST(CTVolume, OneByteVoxelsWidenInOrderAtTheGivenSlice)
{
    CQNLCTVolume v;
    ASSERT_EQ(v.Allocate(16, 8, 3, 1), 0);
    // A slice is 16 x 8 = 128 voxels, so 256 bytes fill exactly two slices and each byte value
    // occurs once.
    Bytes bytes(256);
    for (int k = 0; k < 256; ++k)
        bytes[k] = static_cast<unsigned char>(k);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.Seek(0, CFile::begin);
    ASSERT_EQ(v.ReadSlices(file, 1, 2), 0);
    // The filled count is the end of the range read, 1 + 2 = 3, although slice 0 was never read
    // and still holds zeros.
    EXPECT_EQ(v.GetFilledSlices(), 3);
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(v.GetVoxels()[k], 0);
    // Values from 128 up must stay positive: byte 200 becomes 200, not -56 as a signed byte would.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(v.GetVoxels()[128 + k], k);
}

TEST(CTVolume, ReadSlicesRefusesSlicesOutsideTheArrayAndShortFiles)
{
    CMonitorLogCapture log;
    CQNLCTVolume v;
    FillNumbered(v, 2);
    EXPECT_EQ(v.Voxel(2, 1, 1), 112);
    CMemFile file;
    Bytes bytes(6 * 2 * 2, 0xFF);
    file.Write(bytes.data(), bytes.size());
    // The volume has room for 4 slices: 3 + 2 ends at 5, and 4 is already past the last slice. The
    // other two pairs have a negative start and a negative count.
    for (const auto& [first, count] : {std::pair{3, 2}, std::pair{-1, 1}, std::pair{0, -1}, std::pair{4, 1}}) {
        file.Seek(0, CFile::begin);
        EXPECT_EQ(v.ReadSlices(file, first, count), -1);
    }
    EXPECT_NE(log.Text().find("Cannot read file: array too small\n"), std::string::npos);
    file.Seek(2, CFile::begin); // two slices wanted, one slice and a bit available
    // Slices 2 and 3 fit the array, so only the file can fail here: 22 bytes are left and 24 are
    // needed. The filled count must stay 2, even though one whole slice was available.
    EXPECT_EQ(v.ReadSlices(file, 2, 2), -1);
    EXPECT_NE(log.Text().find("Reading file failed\n"), std::string::npos);
    EXPECT_EQ(v.GetFilledSlices(), 2);

    CQNLCTVolume empty;
    file.Seek(0, CFile::begin);
    EXPECT_EQ(empty.ReadSlices(file, 0, 1), -1);
}

TEST(CTVolume, CopySlicesChecksBothVolumesAndChangesNothingOnFailure)
{
    CMonitorLogCapture log;
    CQNLCTVolume source, target;
    FillNumbered(source, 3);
    ASSERT_EQ(target.Allocate(3, 2, 4, 2), 0);
    // The arguments are first source slice, count and first target slice: source slices 1 and 2
    // land in 2 and 3. Target voxel (1, 1, 2) is therefore source voxel (1, 1, 1) = 111.
    ASSERT_EQ(target.CopySlices(source, 1, 2, 2), 0);
    EXPECT_EQ(target.GetFilledSlices(), 4);
    EXPECT_EQ(target.Voxel(1, 1, 2), 111);
    EXPECT_EQ(target.Voxel(2, 0, 3), 202);
    EXPECT_EQ(target.Voxel(2, 0, 1), 0);

    const std::vector<int16_t> before(target.GetVoxels(), target.GetVoxels() + 24);
    EXPECT_EQ(target.CopySlices(source, 2, 2, 0), -1); // source has 3 filled slices
    EXPECT_NE(log.Text().find("Cannot copy slices: array in too small\n"), std::string::npos);
    // Slices 3 and 4 would be written, but the target ends at slice 3.
    EXPECT_EQ(target.CopySlices(source, 0, 2, 3), -1); // target full
    EXPECT_NE(log.Text().find("Cannot copy slices: array out too small\n"), std::string::npos);
    EXPECT_EQ(target.CopySlices(source, -1, 1, 0), -1);
    CQNLCTVolume narrow;
    // Eight slices leave plenty of room, so the refusal can only come from the slice size, 4
    // voxels against 6.
    ASSERT_EQ(narrow.Allocate(2, 2, 8, 2), 0);
    EXPECT_EQ(narrow.CopySlices(source, 0, 1, 0), -1); // different slice size
    EXPECT_EQ(narrow.GetFilledSlices(), 0);
    EXPECT_EQ(std::vector<int16_t>(target.GetVoxels(), target.GetVoxels() + 24), before);
    EXPECT_EQ(target.GetFilledSlices(), 4);
}

TEST(CTVolume, CopyFromAndCornerOffsets)
{
    CQNLCTVolume source;
    FillNumbered(source, 3);
    std::array<std::array<int, 3>, 8> corners{};
    for (int i = 0; i < 8; ++i)
        corners[i] = {i & 1, (i >> 1) & 1, -((i >> 2) & 1)};
    // Bits 0, 1 and 2 of the corner number select +x, +y and -z. An offset is x + 3 y + 6 z in
    // voxels, so corner 7 at (1, 1, -1) gives 1 + 3 - 6 = -2.
    ASSERT_TRUE(source.SetCornerOffsets(corners));
    EXPECT_EQ(source.GetCornerOffsets(), (std::array<int, 8>{0, 1, 3, 4, -6, -5, -3, -2}));
    // 2^30 slices of 6 voxels exceed the int range, so the new table is refused as a whole and the
    // old one stays in use.
    corners[7] = {0, 0, 1 << 30};
    EXPECT_FALSE(source.SetCornerOffsets(corners));
    EXPECT_EQ(source.GetCornerOffsets()[7], -2);

    CQNLCTVolume copy;
    CQNLCTVolume& result = copy.CopyFrom(source);
    EXPECT_EQ(&result, &copy);
    EXPECT_EQ(copy.GetFilledSlices(), 3);
    // The copy takes over the capacity of 4, not just the 3 filled slices.
    EXPECT_EQ(copy.GetCapacity(), 4);
    EXPECT_EQ(copy.GetCornerOffsets(), source.GetCornerOffsets());
    for (int z = 0; z < 3; ++z)
        EXPECT_EQ(copy.Voxel(2, 1, z), source.Voxel(2, 1, z));
}

TEST(CTVolume, SlicesSetFromFileBytesEqualSlicesReadFromTheFile)
{
    for (int bytesPerVoxel : {1, 2}) {
        Bytes bytes(size_t(2) * 6 * size_t(bytesPerVoxel));
        // Bytes 4 and 5 are 159 and 196, both above 127, so the data covers large 1-byte values as
        // well as a 2-byte voxel with its top bit set.
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<unsigned char>(37 * k + 11);
        CQNLCTVolume read, set;
        ASSERT_EQ(read.Allocate(3, 2, 4, bytesPerVoxel), 0);
        ASSERT_EQ(set.Allocate(3, 2, 4, bytesPerVoxel), 0);
        CMemFile file;
        file.Write(bytes.data(), bytes.size());
        file.Seek(0, CFile::begin);
        ASSERT_EQ(read.ReadSlices(file, 1, 2), 0);
        ASSERT_EQ(set.SetSlicesFromBytes(bytes.data(), 1, 2), 0);
        EXPECT_EQ(set.GetFilledSlices(), 3);
        // All 24 voxels are compared, including slices 0 and 3, which neither call was asked to
        // fill.
        EXPECT_TRUE(std::equal(read.GetVoxels(), read.GetVoxels() + 24, set.GetVoxels())) << bytesPerVoxel << " byte(s)";
    }
    CMonitorLogCapture log;
    CQNLCTVolume v;
    FillNumbered(v, 2);
    const Bytes bytes(6 * 2 * 2, 0xFF);
    for (const auto& [first, count] : {std::pair{3, 2}, std::pair{-1, 1}, std::pair{0, -1}})
        EXPECT_EQ(v.SetSlicesFromBytes(bytes.data(), first, count), -1);
    EXPECT_TRUE(log.Has("Cannot set slices: array too small\n"));
    EXPECT_EQ(v.Voxel(2, 1, 1), 112);
    EXPECT_EQ(v.GetFilledSlices(), 2);
}
