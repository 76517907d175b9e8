// CT grey images: picture loading (bitmap and grey TIFF) with their size limit and broken
// files, raw slices, and the size checks and results of the computing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTImage.h"
#include "ct/CQNLRgbImage.h"
#include "platform/CFile.h"
#include "platform/QnlPaths.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/ct/CtTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace ct_test;

namespace {

// Points the program folder at a scratch folder and clears the recorded messages.
class CTImageLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log stays where it is when the program folder moves to the scratch folder.
        CQNLMonitor::GetInstance();
        // One folder per test: ctest runs the tests side by side.
        m_Folder = TestTempDir(std::string("ct_image_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetQnlProgramFolder(m_Folder);
        HeadlessUI().Reset();
    }
    void TearDown() override { SetQnlProgramFolder({}); }
    int LoadBmp(const Bytes& bytes, CQNLCTImage& image)
    {
        WriteFile(m_Folder / "pic.bmp", bytes);
        return image.LoadImageFile("pic.bmp", 0);
    }
    std::filesystem::path m_Folder;
};

uint32_t Gradient(int x, int y)
{
    return uint32_t((10 * x + 40 * y) & 0xFF) * 0x010101u;
}

} // namespace

TEST_F(CTImageLoad, WhiteAndRedPicturesGiveOneAndOneThird)
{
    for (const auto& [colour, expected] : {std::pair{0xFFFFFFu, 1.0f}, std::pair{0xFF0000u, 1.0f / 3.0f}}) {
        CQNLCTImage image;
        ASSERT_EQ(LoadBmp(MakeBmp(5, 3, 24, [c = colour](int, int) { return c; }), image), 0);
        int rows, columns;
        image.GetSize(rows, columns);
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(columns, 5);
        for (float v : image.m_Values)
            EXPECT_NEAR(v, expected, 1e-6f);
        EXPECT_EQ(image.m_Flags, std::vector<uint8_t>(15, 0));
    }
}

// Row 0 is the bottom row for bottom-up and top-down bitmaps and for 8-bit palette pictures.
TEST_F(CTImageLoad, RowZeroIsTheBottomRowInEveryLayout)
{
    for (const auto& [bits, topDown] : {std::pair{24, false}, std::pair{24, true}, std::pair{8, false}}) {
        CQNLCTImage image;
        ASSERT_EQ(LoadBmp(MakeBmp(3, 4, bits, Gradient, topDown), image), 0) << bits << topDown;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_NEAR(image.Value(x, y), (Gradient(x, y) & 0xFF) / 255.0f, 1e-6f) << x << "," << y;
    }
}

TEST_F(CTImageLoad, SidesUpTo2048LoadAndLargerAreRefused)
{
    const auto white = [](int, int) { return 0xFFFFFFu; };
    CQNLCTImage image;
    EXPECT_EQ(LoadBmp(MakeBmp(2048, 2048, 8, white), image), 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    for (const auto& [w, h] : {std::pair{2049, 4}, std::pair{4, 2049}}) {
        HeadlessUI().Reset();
        EXPECT_EQ(LoadBmp(MakeBmp(w, h, 8, white), image), -1);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Image too large!");
        EXPECT_TRUE(image.m_Values.empty());
    }
    // A header that claims a huge picture is refused before any pixel is read.
    Bytes header = MakeBmp(2, 2, 24, white);
    Put(header, 22, 0x80000000u, 4);
    header.resize(54);
    HeadlessUI().Reset();
    EXPECT_EQ(LoadBmp(header, image), -1);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Image too large!");
}

// Every truncation of a good bitmap and every broken header field is a reported failure
// that leaves the image empty.
TEST_F(CTImageLoad, BrokenBitmapsAreReportedAndLeaveTheImageEmpty)
{
    const Bytes good = MakeBmp(7, 5, 8, Gradient);
    std::vector<Bytes> broken;
    for (size_t n = 0; n < good.size(); n += 37)
        broken.emplace_back(good.begin(), good.begin() + n);
    broken.emplace_back(good.begin(), good.end() - 1);
    auto patched = [&](size_t at, uint32_t v, int size) {
        Bytes b = good;
        Put(b, at, v, size);
        return b;
    };
    broken.push_back(patched(0, 'X', 1));           // no "BM" mark
    broken.push_back(patched(10, 0xFFFFFFF0u, 4));  // pixels beyond the file
    broken.push_back(patched(14, 12, 4));           // header too small
    broken.push_back(patched(18, 0, 4));            // zero width
    broken.push_back(patched(18, 0x80000000u, 4));  // negative width
    broken.push_back(patched(22, 0, 4));            // zero height
    broken.push_back(patched(22, 2000, 4));         // rows the file does not hold
    broken.push_back(patched(26, 2, 2));            // two planes
    broken.push_back(patched(28, 16, 2));           // unsupported depth
    broken.push_back(patched(30, 1, 4));            // compressed
    broken.push_back(patched(46, 1000, 4));         // more palette entries than 8 bits index
    broken.push_back(patched(46, 4, 4));            // palette of 4, pixel indices above 3
    for (size_t k = 0; k < broken.size(); ++k) {
        HeadlessUI().Reset();
        CQNLCTImage image;
        image.Create(2, 2, 0.5f);
        EXPECT_EQ(LoadBmp(broken[k], image), -1) << "case " << k;
        EXPECT_TRUE(image.m_Values.empty()) << "case " << k;
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << "case " << k;
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Error reading file pic.bmp!");
    }
}

TEST_F(CTImageLoad, MissingFileAndUnknownKind)
{
    CQNLCTImage image;
    EXPECT_EQ(image.LoadImageFile("absent.bmp", 0), -1);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error reading file absent.bmp!");
    WriteFile(m_Folder / "pic.bmp", MakeBmp(2, 2, 24, Gradient));
    EXPECT_EQ(image.LoadImageFile("pic.bmp", 2), -1);
    EXPECT_TRUE(image.m_Values.empty());
}

// The grey TIFF's last file row becomes row 0; broken and oversized files are reported.
TEST_F(CTImageLoad, GreyTiffRowsAreFlippedAndFailuresReported)
{
    const auto grey = [](int x, int r) { return static_cast<unsigned char>(50 * r + 7 * x); };
    const std::filesystem::path path = m_Folder / "slice.tif";
    WriteFile(path, MakeGreyTiff(4, 3, grey));
    CQNLCTImage image;
    ASSERT_EQ(image.LoadImageFile(path.string(), 1), 0);
    for (int i = 0; i < 3; ++i)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(image.Value(x, i), grey(x, 2 - i) / 255.0f, 1e-6f);

    Bytes truncated = MakeGreyTiff(4, 3, grey);
    truncated.resize(truncated.size() - 20);
    WriteFile(path, truncated);
    EXPECT_EQ(image.LoadImageFile(path.string(), 1), -1);
    EXPECT_TRUE(image.m_Values.empty());
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error reading file " + path.string() + "!");

    HeadlessUI().Reset();
    WriteFile(path, MakeGreyTiff(2049, 1, grey));
    EXPECT_EQ(image.LoadImageFile(path.string(), 1), -1);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Image too large!");
}

TEST(CTImageRaw, SlicesOfOneAndTwoBytesAndSlicesBeyondTheEnd)
{
    // Header, then two 2 x 3 slices of 2 bytes: value of pixel k in slice s = 1000 s + 300 k.
    Bytes file(CQNLCTImage::kRawHeaderBytes + 2 * 6 * 2, 0xEE);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 6; ++k)
            Put(file, CQNLCTImage::kRawHeaderBytes + (s * 6 + k) * 2, 1000 * s + 300 * k, 2);
    const std::filesystem::path path = TestTempDir("ct_raw") / "raw.vol";
    WriteFile(path, file);
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CQNLCTImage image;
    ASSERT_EQ(image.ReadRawSlice(f, 2, 3, 2, 1), 0);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(image.m_Values[k], (1000 + 300 * k) / 65535.0f);
    // One byte per pixel: slice 3 of 2 x 3 bytes holds the second slice's last six bytes.
    ASSERT_EQ(image.ReadRawSlice(f, 2, 3, 1, 3), 0);
    EXPECT_FLOAT_EQ(image.m_Values[5], ((1000 + 300 * 5) >> 8) / 255.0f);
    EXPECT_EQ(image.m_Flags, std::vector<uint8_t>(6, 0));

    const std::initializer_list<std::tuple<int, int, int, int>> refused = {
        {2, 3, 2, 2}, {2, 3, 1, 4}, {2, 3, 3, 0}, {-2, 3, 1, 0}, {2, 3, 1, -1}, {65536, 65536, 2, 0}};
    for (const auto& [rows, cols, bytes, slice] : refused) {
        EXPECT_EQ(image.ReadRawSlice(f, rows, cols, bytes, slice), -1) << rows << " " << cols << " " << bytes << " " << slice;
        EXPECT_TRUE(image.m_Values.empty());
    }
}

TEST(CTImageCompute, CreateChecksItsSize)
{
    CQNLCTImage image;
    ASSERT_EQ(image.Create(3, 4, 0.25f), 0);
    EXPECT_EQ(image.m_Values, std::vector<float>(12, 0.25f));
    EXPECT_EQ(image.m_Flags, std::vector<uint8_t>(12, 1));
    EXPECT_EQ(image.Create(-1, 4, 0.0f), -1);
    EXPECT_EQ(image.Create(65536, 32768, 0.0f), -1);
    int rows, columns;
    image.GetSize(rows, columns);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_TRUE(image.m_Values.empty());
}

TEST(CTImageCompute, ResampleTwoByTwoOntoThreeByThree)
{
    CQNLCTImage source, target;
    source.Create(2, 2, 0.0f);
    source.m_Values = {0.0f, 1.0f, 2.0f, 4.0f}; // (0,0) (1,0) (0,1) (1,1)
    target.Create(3, 3, -1.0f);
    target.m_Flags.assign(9, 0);
    ASSERT_EQ(target.ResampleFrom(source), 0);
    const std::vector<float> expected = {0.0f, 0.5f, 1.0f, 1.0f, 1.75f, 2.5f, 2.0f, 3.0f, 4.0f};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(target.m_Values[k], expected[k], 1e-6f) << k;
    EXPECT_EQ(target.m_Flags, std::vector<uint8_t>(9, 1));

    // Blending a with b = a + 1 at t = 0.25 adds 0.25 everywhere; a larger target interpolates.
    CQNLCTImage other, blended;
    other.Create(2, 2, 0.0f);
    other.m_Values = {1.0f, 2.0f, 3.0f, 5.0f};
    blended.Create(3, 3, 0.0f);
    ASSERT_EQ(blended.ResampleBlend(source, other, 0.25f), 0);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(blended.m_Values[k], expected[k] + 0.25f, 1e-6f) << k;
}

// Images too small for bilinear cells, or inputs of different sizes, are refused unchanged.
TEST(CTImageCompute, ResamplingPreconditionsAreChecked)
{
    CQNLCTImage two, one, wide, target;
    two.Create(2, 2, 1.0f);
    one.Create(1, 5, 1.0f);
    wide.Create(2, 3, 1.0f);
    target.Create(3, 3, 0.5f);
    EXPECT_EQ(target.ResampleFrom(one), -1);
    EXPECT_EQ(one.ResampleFrom(two), -1);
    EXPECT_EQ(target.ResampleBlend(two, wide, 0.5f), -1);
    EXPECT_EQ(target.ResampleBlend(one, one, 0.5f), -1);
    EXPECT_EQ(target.m_Values, std::vector<float>(9, 0.5f));
}

TEST(CTImageCompute, SubsampleTakesEveryStepthPixelAndChecksTheSource)
{
    CQNLCTImage source, target;
    source.Create(5, 7, 0.0f);
    for (int k = 0; k < 35; ++k)
        source.m_Values[k] = float(k);
    target.SetSizeLike(source);
    EXPECT_EQ(target.m_Flags, std::vector<uint8_t>(35, 0));
    target.Create(3, 4, 0.0f);
    ASSERT_EQ(target.Subsample(source, 2), 0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(target.Value(i, j), source.Value(2 * i, 2 * j));
    const std::vector<float> before = target.m_Values;
    EXPECT_EQ(target.Subsample(source, 3), -1); // column 9 of 7
    EXPECT_EQ(target.Subsample(source, 0), -1);
    EXPECT_EQ(target.m_Values, before);

    CQNLCTImage copy;
    copy.Create(3, 4, 9.0f);
    ASSERT_EQ(copy.CopyFrom(target), 0);
    EXPECT_EQ(copy.m_Values, before);
    EXPECT_EQ(copy.CopyFrom(source), -1);
    EXPECT_EQ(copy.m_Values, before);
}

// The bit-packed and 32-bit layouts: 1 bit per pixel with a two-colour palette (most
// significant bit first) and BGRA quadruples.
TEST(RgbImage, OneBitAndThirtyTwoBitPixels)
{
    auto header = [](int width, int bits, uint32_t paletteBytes, size_t pixelBytes) {
        Bytes b(54 + paletteBytes + pixelBytes, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put(b, 10, 54 + paletteBytes, 4);
        Put(b, 14, 40, 4);
        Put(b, 18, static_cast<uint32_t>(width), 4);
        Put(b, 22, 1, 4);
        Put(b, 26, 1, 2);
        Put(b, 28, static_cast<uint32_t>(bits), 2);
        return b;
    };
    Bytes mono = header(10, 1, 8, 4);
    Put(mono, 54, 0x000000, 4);
    Put(mono, 58, 0x3366FF, 4); // blue 0xFF, green 0x66, red 0x33
    mono[62] = 0xA0;             // pixels 0 and 2 set
    mono[63] = 0xC0;             // pixels 8 and 9 set
    CMemFile file;
    file.Write(mono.data(), mono.size());
    CQNLRgbImage image;
    ASSERT_EQ(image.Read(file), CQNLRgbImage::Status::Ok);
    ASSERT_EQ(image.GetWidth(), 10);
    for (int x = 0; x < 10; ++x) {
        const bool set = x == 0 || x == 2 || x == 8 || x == 9;
        EXPECT_EQ(image.GetData()[3 * x], set ? 0x33 : 0) << x;
        EXPECT_EQ(image.GetData()[3 * x + 2], set ? 0xFF : 0) << x;
    }

    Bytes quad = header(2, 32, 0, 8);
    const unsigned char pixels[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    std::copy(pixels, pixels + 8, quad.begin() + 54);
    CMemFile file32;
    file32.Write(quad.data(), quad.size());
    ASSERT_EQ(image.Read(file32), CQNLRgbImage::Status::Ok);
    EXPECT_EQ(image.GetData(), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
}
