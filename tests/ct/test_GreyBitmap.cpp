// The grey bitmap file: header fields, grey palette, padded rows and the grey value scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "ct/CQNLGreyBitmap.h"
#include "tests/support/TestSupport.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, which the size check in the caller then reports.
std::vector<unsigned char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    // Little-endian, lowest byte first. The top byte is cast before the shift because a value of
    // 128 or more shifted by 24 does not fit a signed int. The caller must make sure that at + 3
    // lies inside the vector.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t U16(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

TEST(GreyBitmap, FileHasGreyPaletteAndRowsPaddedToFourBytes)
{
    const std::filesystem::path folder = TestTempDir("grey-bitmap");
    struct Case {
        int width, height, rowLength;
    };
    // Row lengths are the widths rounded up to a multiple of 4: 5 becomes 8, 1 becomes 4, and 8
    // needs no padding.
    for (const Case c : {Case{5, 3, 8}, Case{8, 2, 8}, Case{1, 1, 4}, Case{6, 4, 8}}) {
        SCOPED_TRACE(c.width);
        CQNLGreyBitmap bitmap(c.width, c.height);
        // Pixel (x, y) = index y x width + x; row 0 comes first in the file.
        bitmap.SetPixel(0, 1.0f);
        // In the 1 x 1 picture this is index 0 again, so 0.5 replaces the 1.0 set before.
        bitmap.SetPixel(c.width * c.height - 1, 0.5f);
        const std::filesystem::path path = folder / "slice.bmp";
        ASSERT_EQ(bitmap.Write(path), 1);
        const std::vector<unsigned char> b = ReadAll(path);
        // The pixels start after a 14-byte file header, a 40-byte info header and 256 palette
        // entries of 4 bytes: 14 + 40 + 1024 = 1078. The 5 x 3 picture is 1078 + 8 x 3 = 1102
        // bytes long.
        const size_t size = 1078 + static_cast<size_t>(c.rowLength) * c.height;
        // This must be an ASSERT, since the reads below use fixed offsets without checking the
        // length.
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(U16(b, 0), 0x4D42);
        EXPECT_EQ(U32(b, 2), size);
        EXPECT_EQ(U32(b, 10), 1078u);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(U32(b, 22), static_cast<uint32_t>(c.height));
        EXPECT_EQ(U16(b, 26), 1);
        EXPECT_EQ(U16(b, 28), 8);
        EXPECT_EQ(U32(b, 30), 0u);
        EXPECT_EQ(U32(b, 34), static_cast<uint32_t>(c.rowLength * c.height));
        // Samples entries 0, 51, ... 255. Blue, green and red are equal and the fourth byte is 0,
        // so entry 51 reads 0x00333333.
        for (int i = 0; i < 256; i += 51)
            EXPECT_EQ(U32(b, 54 + 4 * static_cast<size_t>(i)), static_cast<uint32_t>(i | (i << 8) | (i << 16)));
        const bool single = c.width * c.height == 1;
        EXPECT_EQ(b[1078], single ? 128 : 255) << "the first pixel is the first byte of row 0";
        // For 5 x 3 this is 1078 + 8 x 2 + 4 = 1098; the padding of the last row follows it.
        const size_t last = 1078 + static_cast<size_t>(c.rowLength) * (c.height - 1) + static_cast<size_t>(c.width - 1);
        EXPECT_EQ(b[last], 128);
        for (int pad = c.width; pad < c.rowLength; ++pad)
            EXPECT_EQ(b[1078 + static_cast<size_t>(pad)], 0) << "padding";
    }
}

TEST(GreyBitmap, GreyValuesScaleBy256AndClampAt255)
{
    CQNLGreyBitmap bitmap(6, 1);
    // 0.5 x 256 is 128 and 0.999 x 256 = 255.7 is cut to 255. 1.0 would give 256, which does not
    // fit a byte, so it is clamped.
    const float values[] = {0.5f, 0.999f, 1.0f, 0.0f, -0.3f, 2.0f};
    const unsigned char expected[] = {128, 255, 255, 0, 0, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.SetPixel(i, values[i]), 0);
    // The return value is 0 here as well, so it does not tell an ignored index from a stored one.
    EXPECT_EQ(bitmap.SetPixel(6, 1.0f), 0) << "an index outside the picture is ignored";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.GetPixels()[static_cast<size_t>(i)], expected[i]) << values[i];
}

TEST(GreyBitmap, WriteReportsAFileThatCannotBeCreated)
{
    CQNLGreyBitmap bitmap(4, 4);
    const std::filesystem::path folder = TestTempDir("grey-bitmap-unwritable");
    // The subfolder "missing" is not created by the test, so the file cannot be opened; 0 means
    // failure and 1 success.
    EXPECT_EQ(bitmap.Write(folder / "missing" / "layer_1_0000.bmp"), 0);
}
