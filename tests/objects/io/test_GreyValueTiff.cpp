// The grey-value TIFF reader against files built here byte by byte: both byte orders, strip
// layouts, the accepted and refused directory entries, and every truncation of a good file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "objects/io/C256GreyValueTiff.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Type codes are those of the TIFF standard: 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL. For types 2 and
// 5 the values stay empty, and MakeTiff reserves zero bytes for them outside the directory.
struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint32_t> values; // values of the entry (SHORT or LONG); RATIONALs get 8 bytes
};

// What a test file holds; the defaults describe a good 5 x 4 image in two strips.
struct TiffLayout {
    bool bigEndian = false;
    // The second mark counts only when the first is not 0. The override changes just the two mark
    // bytes; all numbers keep the order chosen by bigEndian.
    char mark1 = 0, mark2 = 0; // override of the byte-order mark (0: from bigEndian)
    uint16_t magic = 42;
    uint32_t width = 5, height = 4, rowsPerStrip = 2;
    uint16_t stripType = 4;      // type of both strip lists
    uint32_t bits = 8, compression = 1, photometric = 1, resolutionUnit = 2;
    bool resolutionTags = true;
    bool withRowsPerStrip = true, withWidth = true;
    // Extra entries repeat the last offset with a byte count of 0, so the sum of the counts stays
    // right and only the number of strips is wrong.
    int stripCountDelta = 0;     // extra (or missing) strip list entries
    int32_t lastCountDelta = 0;  // added to the last strip's byte count
    // 0 keeps the real offset of the last strip.
    uint32_t lastOffsetOverride = 0;
    bool unknownTags = true;
    bool repeatFirstStrip = false; // every strip entry names the first strip's bytes
};

// Pixel value of column c, row r.
unsigned char Pixel(uint32_t c, uint32_t r)
{
    // The cast keeps the low 8 bits, so large images wrap around. Neighbours differ by 3 along a
    // row and by 17 down a column, which exposes shifted or swapped coordinates: column 4, row 3
    // gives 51 + 12 + 1 = 64.
    return static_cast<unsigned char>(17 * r + 3 * c + 1);
}

// A growing byte buffer addressed by offsets, which stay valid when Append reallocates. U16 and
// U32 do not grow it, so the space must be appended before it is written.
class Writer {
public:
    explicit Writer(bool big) : m_Big(big) {}
    void U16(uint16_t v, size_t at) { Put(v, 2, at); }
    void U32(uint32_t v, size_t at) { Put(v, 4, at); }
    size_t Append(size_t bytes)
    {
        const size_t at = m_Bytes.size();
        // New bytes are zero; MakeTiff relies on this for the fields it does not write.
        m_Bytes.resize(at + bytes);
        return at;
    }
    std::vector<unsigned char> m_Bytes;

private:
    void Put(uint32_t v, int size, size_t at)
    {
        // The value 0x0102 is stored as 01 02 in big-endian order and as 02 01 in little-endian
        // order.
        for (int k = 0; k < size; ++k)
            m_Bytes[at + k] = static_cast<unsigned char>(v >> (8 * (m_Big ? size - 1 - k : k)));
    }
    bool m_Big;
};

// Lays the file out as 8 header bytes, pixels, directory, then the values too long for their
// entries. rowsPerStrip must not be 0, because the number of strips is found by dividing by it.
// The default layout puts 20 pixel bytes at 8 and the directory at 28.
std::vector<unsigned char> MakeTiff(const TiffLayout& s)
{
    Writer w(s.bigEndian);
    w.Append(8);
    w.m_Bytes[0] = w.m_Bytes[1] = s.bigEndian ? 0x4D : 0x49;
    if (s.mark1) {
        w.m_Bytes[0] = static_cast<unsigned char>(s.mark1);
        w.m_Bytes[1] = static_cast<unsigned char>(s.mark2);
    }
    w.U16(s.magic, 2);
    // Pixels first, one strip after the other.
    const uint32_t strips = (s.height + s.rowsPerStrip - 1) / s.rowsPerStrip;
    std::vector<uint32_t> offsets, counts;
    for (uint32_t k = 0; k < strips; ++k) {
        // The last strip holds only the remaining rows: height 5 with 2 rows per strip gives 2, 2
        // and 1. With 1000 rows per strip and height 3 there is one strip of 3 rows.
        const uint32_t rows = std::min(s.rowsPerStrip, s.height - k * s.rowsPerStrip);
        if (s.repeatFirstStrip && k > 0) {
            offsets.push_back(offsets.front());
            counts.push_back(counts.front());
            continue;
        }
        offsets.push_back(static_cast<uint32_t>(w.Append(rows * s.width)));
        counts.push_back(rows * s.width);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < s.width; ++c)
                w.m_Bytes[offsets.back() + r * s.width + c] = Pixel(c, k * s.rowsPerStrip + r);
    }
    // Only the declared count changes, the pixels are already written. In the default layout a
    // delta of 3 turns 10 into 13, so the strips claim 23 bytes for 20 pixels.
    counts.back() = static_cast<uint32_t>(static_cast<int32_t>(counts.back()) + s.lastCountDelta);
    if (s.lastOffsetOverride)
        offsets.back() = s.lastOffsetOverride;
    for (int k = 0; k < s.stripCountDelta; ++k) {
        offsets.push_back(offsets.back());
        counts.push_back(0);
    }
    for (int k = 0; k > s.stripCountDelta; --k) {
        offsets.pop_back();
        counts.pop_back();
    }
    std::vector<Entry> entries;
    if (s.withWidth)
        entries.push_back({256, 3, 1, {s.width}});
    entries.push_back({257, 4, 1, {s.height}});
    entries.push_back({258, 3, 1, {s.bits}});
    entries.push_back({259, 3, 1, {s.compression}});
    entries.push_back({262, 3, 1, {s.photometric}});
    entries.push_back({273, s.stripType, static_cast<uint32_t>(offsets.size()), offsets});
    if (s.unknownTags) {
        entries.push_back({277, 3, 1, {1}});                          // SamplesPerPixel
        // Count 20 with no values: 20 zero bytes are reserved for the text.
        entries.push_back({305, 2, 20, {}});                          // Software (ASCII at an offset)
    }
    if (s.withRowsPerStrip)
        entries.push_back({278, 4, 1, {s.rowsPerStrip}});
    entries.push_back({279, s.stripType, static_cast<uint32_t>(counts.size()), counts});
    if (s.resolutionTags) {
        entries.push_back({282, 5, 1, {}});
        entries.push_back({283, 5, 1, {}});
    }
    entries.push_back({296, 3, 1, {s.resolutionUnit}});

    // The entry count takes 2 bytes, each entry 12, and the offset of the next directory 4. That
    // last field stays 0, which marks the end of the directory chain. The position is known only
    // now, so the header field at byte 4 is filled in afterwards.
    const size_t directory = w.Append(2 + 12 * entries.size() + 4);
    w.U32(static_cast<uint32_t>(directory), 4);
    w.U16(static_cast<uint16_t>(entries.size()), directory);
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        const size_t at = directory + 2 + 12 * k;
        w.U16(e.tag, at);
        w.U16(e.type, at + 2);
        w.U32(e.count, at + 4);
        // Bytes per value, used only for SHORT and LONG; types 2 and 5 are handled by the first
        // branch.
        const size_t size = e.type == 3 ? 2 : 4;
        if (e.type == 5 || e.type == 2) {
            const size_t data = w.Append(e.type == 5 ? 8 : e.count);
            w.U32(static_cast<uint32_t>(data), at + 8);
        } else if (size * e.values.size() <= 4) {
            // Up to 4 bytes of values sit in the entry itself, starting at its first value byte in
            // both byte orders. Two SHORTs fit at 8 and 10; a single big-endian SHORT 8 reads 00
            // 08 00 00.
            for (size_t v = 0; v < e.values.size(); ++v)
                size == 2 ? w.U16(static_cast<uint16_t>(e.values[v]), at + 8 + 2 * v) : w.U32(e.values[v], at + 8);
        } else {
            // Longer lists go behind everything written so far, and the entry holds their offset.
            // Two LONGs already need this.
            const size_t data = w.Append(size * e.values.size());
            for (size_t v = 0; v < e.values.size(); ++v)
                size == 2 ? w.U16(static_cast<uint16_t>(e.values[v]), data + 2 * v) : w.U32(e.values[v], data + 4 * v);
            w.U32(static_cast<uint32_t>(data), at + 8);
        }
    }
    return w.m_Bytes;
}

class GreyValueTiff : public testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs the tests of this suite side by side.
        m_Dir = TestTempDir(std::string("GreyValueTiff_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Put returns a bare file name, so the reader depends on this folder to find the file.
        MeshTestApp().m_DataPath = m_Dir.string();
    }
    // The application object is shared, so the path must not leak into later tests.
    void TearDown() override { MeshTestApp().m_DataPath.clear(); }
    // Writes the bytes as "name" into the data folder.
    std::string Put(const std::vector<unsigned char>& bytes, const std::string& name = "image.tif")
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before Load opens it. A second call with the same name replaces the content.
        std::ofstream(m_Dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return name;
    }
    // A failed ASSERT leaves only this helper, not the calling test. Sizes and the pointer are
    // checked first because the loop reads width x height pixels, stored row by row without
    // padding.
    void ExpectImage(const C256GreyValueTiff& tiff, uint32_t width, uint32_t height)
    {
        ASSERT_EQ(tiff.GetWidth(), static_cast<int>(width));
        ASSERT_EQ(tiff.GetHeight(), static_cast<int>(height));
        ASSERT_NE(tiff.GetPixels(), nullptr);
        for (uint32_t r = 0; r < height; ++r)
            for (uint32_t c = 0; c < width; ++c)
                ASSERT_EQ(tiff.GetPixels()[c + r * width], Pixel(c, r)) << c << "," << r;
    }
    std::filesystem::path m_Dir;
};

} // namespace

TEST_F(GreyValueTiff, ReadsStripLayoutsInBothByteOrders)
{
    struct Case {
        const char* what;
        uint32_t width, height, rowsPerStrip;
        uint16_t stripType;
    };
    // The last case needs LONG lists: its single strip has 90000 bytes, which a SHORT cannot hold.
    const Case cases[] = {
        {"two strips, SHORT lists in the value field", 5, 4, 2, 3},
        {"three strips, LONG lists at an offset", 5, 5, 2, 4},
        {"rows per strip equal to the height: one strip", 6, 3, 3, 4},
        {"rows per strip above the height: one strip", 6, 3, 1000, 3},
        {"one strip longer than 65535 bytes", 300, 300, 300, 4},
    };
    for (const Case& c : cases)
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (big ? " (big-endian)" : " (little-endian)"));
            TiffLayout layout;
            layout.bigEndian = big;
            layout.width = c.width;
            layout.height = c.height;
            layout.rowsPerStrip = c.rowsPerStrip;
            layout.stripType = c.stripType;
            C256GreyValueTiff tiff;
            ASSERT_EQ(tiff.Load(Put(MakeTiff(layout))), 0);
            ExpectImage(tiff, c.width, c.height);
        }
}

TEST_F(GreyValueTiff, OptionalEntriesAndPhotometricZero)
{
    TiffLayout layout;
    layout.photometric = 0;
    layout.resolutionTags = false;
    layout.withRowsPerStrip = false; // the format's default: all rows in one strip
    // MakeTiff still splits by this value even when the entry is left out, so it must match the
    // default of a single strip, here 20 bytes.
    layout.rowsPerStrip = layout.height;
    C256GreyValueTiff tiff;
    ASSERT_EQ(tiff.Load(Put(MakeTiff(layout))), 0);
    EXPECT_EQ(tiff.GetPhotometricInterpretation(), 0);
    ExpectImage(tiff, layout.width, layout.height); // bytes delivered as stored, not inverted
}

TEST_F(GreyValueTiff, RefusesUnsupportedOrInconsistentFiles)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing. Each one spoils a
        // single property of the good default layout, so a refusal can be traced to it.
        void (*change)(TiffLayout&);
    };
    const Case cases[] = {
        {"mark 0x49 0x4D", [](TiffLayout& s) { s.mark1 = 0x49, s.mark2 = 0x4D; }},
        {"magic 43", [](TiffLayout& s) { s.magic = 43; }},
        {"16 bits per sample", [](TiffLayout& s) { s.bits = 16; }},
        {"LZW compression", [](TiffLayout& s) { s.compression = 5; }},
        {"RGB photometric interpretation", [](TiffLayout& s) { s.photometric = 2; }},
        {"resolution unit 4", [](TiffLayout& s) { s.resolutionUnit = 4; }},
        {"a strip too many", [](TiffLayout& s) { s.stripCountDelta = 1; }},
        {"a strip too few", [](TiffLayout& s) { s.stripCountDelta = -1; }},
        {"no image width", [](TiffLayout& s) { s.withWidth = false; }},
        {"strips longer than the image", [](TiffLayout& s) { s.lastCountDelta = 3; }},
        {"strips shorter than the image", [](TiffLayout& s) { s.lastCountDelta = -3; }},
        {"a strip beyond the end of the file", [](TiffLayout& s) { s.lastOffsetOverride = 0xFFFFFF00u; }},
        {"rows per strip 0", [](TiffLayout& s) { s.rowsPerStrip = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffLayout layout;
        c.change(layout);
        // MakeTiff would divide by zero with this value, so the finished file is patched instead.
        if (layout.rowsPerStrip == 0) {
            // Built with two rows per strip, then the stored value is set to 0.
            layout.rowsPerStrip = 2;
            std::vector<unsigned char> bytes = MakeTiff(layout);
            // The file is little-endian and its directory starts at byte 28, so the two low bytes
            // of the offset suffice. The search then steps through the 12-byte entries behind the
            // 2-byte count.
            const uint32_t dir = bytes[4] | (bytes[5] << 8);
            for (uint32_t at = dir + 2; at + 12 <= bytes.size(); at += 12)
                if (bytes[at] == (278 & 0xFF) && bytes[at + 1] == (278 >> 8)) {
                    // The stored LONG 2 is 02 00 00 00, so clearing its lowest byte makes it 0.
                    bytes[at + 8] = 0;
                    break;
                }
            C256GreyValueTiff tiff;
            EXPECT_EQ(tiff.Load(Put(bytes)), -1);
            continue;
        }
        C256GreyValueTiff tiff;
        EXPECT_EQ(tiff.Load(Put(MakeTiff(layout))), -1);
        // A refused file must leave neither pixels nor a size behind.
        EXPECT_EQ(tiff.GetPixels(), nullptr);
        EXPECT_EQ(tiff.GetWidth(), 0);
    }
    C256GreyValueTiff missing;
    EXPECT_EQ(missing.Load("no-such-file.tif"), -1);
}

// Strips that repeat one stretch of the file cannot make a small file a large image; a side
// above the caller's limit is refused from the directory. Neither allocates the pixels.
TEST_F(GreyValueTiff, RefusesRepeatedStripsAndSidesAboveTheLimit)
{
    // 1024 strips of 1024 bytes claim 1 MiB, while the file has about 9 KB, mostly the two strip
    // lists. Each strip by itself lies within the file; only their sum gives the repetition away.
    TiffLayout repeated;
    repeated.width = repeated.height = 1024;
    repeated.rowsPerStrip = 1;
    repeated.repeatFirstStrip = true;
    const std::vector<unsigned char> bytes = MakeTiff(repeated);
    ASSERT_LT(bytes.size(), 16384u);
    C256GreyValueTiff tiff;
    EXPECT_EQ(tiff.Load(Put(bytes)), -1);
    EXPECT_EQ(tiff.GetPixels(), nullptr);
    EXPECT_FALSE(tiff.IsTooLarge());
    EXPECT_EQ(tiff.GetError(), "the strips hold more bytes than the file");

    TiffLayout wide;
    wide.width = 20;
    const std::string path = Put(MakeTiff(wide));
    // The limit is inclusive: width 20 fails at 19 and passes at 20. The same reader is used
    // throughout, so a successful load must also clear the state left by the failed ones.
    EXPECT_EQ(tiff.Load(path, 19), -1);
    EXPECT_TRUE(tiff.IsTooLarge());
    EXPECT_EQ(tiff.GetError(), "the image of 20 x 4 pixels is too large");
    ASSERT_EQ(tiff.Load(path, 20), 0);
    EXPECT_FALSE(tiff.IsTooLarge());
    ExpectImage(tiff, 20, 4);
}

TEST_F(GreyValueTiff, EveryTruncationFailsCleanly)
{
    TiffLayout layout;
    layout.stripType = 4;
    // The file is 255 bytes long and ends with the 8 bytes of tag 283, so cutting even the last
    // byte must be noticed although all pixels and strip lists are complete. Length 0 covers the
    // empty file.
    layout.height = 5; // three strips, lists at an offset after the pixels
    const std::vector<unsigned char> good = MakeTiff(layout);
    for (size_t length = 0; length < good.size(); ++length) {
        C256GreyValueTiff tiff;
        ASSERT_EQ(tiff.Load(Put(std::vector<unsigned char>(good.begin(), good.begin() + length))), -1) << length;
        ASSERT_EQ(tiff.GetPixels(), nullptr) << length;
    }
    C256GreyValueTiff tiff;
    // The uncut file loads, which shows that the failures above come from the cuts alone.
    ASSERT_EQ(tiff.Load(Put(good)), 0);
    ExpectImage(tiff, layout.width, layout.height);
}
