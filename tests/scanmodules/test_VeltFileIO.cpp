// The Velt grid scan files: the ".3d" pose conversion, pixel order, skipped pixels and record
// length; a header that does not fit its file; the ".3dv" lines and the grid size from the
// module options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "scanmodules/velt/CVeltFileIO.h"
#include "scanmodules/velt/CVeltMain.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanFiles.h"

using namespace velt_files;

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

class VeltFileIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        m_Dir = TestTempDir(std::string("velt-files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { SetQnlVeltOptions(nullptr); }
    std::string Path(const char* name) const { return (m_Dir / name).string(); }

    std::filesystem::path m_Dir;
};

// Pixel (column i, row j) of a W x H grid with K floats: x = i, y = j, z = 10 + i + j, extra
// floats 99; the pixels in `empty` get the z given there.
std::vector<float> Records(int W, int H, int K, const std::vector<std::pair<int, float>>& empty = {})
{
    std::vector<float> out;
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            float z = 10.0f + static_cast<float>(i + j);
            for (const auto& [pixel, value] : empty)
                if (pixel == i * H + j)
                    z = value;
            out.insert(out.end(), {static_cast<float>(i), static_cast<float>(j), z});
            for (int k = 3; k < K; ++k)
                out.push_back(99.0f);
        }
    return out;
}

} // namespace

// Identity matrix, T = (a, b, c): R = I and t = (-a, b, c); points (x, -y, -z) in pixel order
// with the state column + 65536 row; the pixels with z 0 and -1 are skipped without shifting
// the later states; five floats per pixel are consumed.
TEST_F(VeltFileIO, BinaryScanPoseMirrorsAndPixelStates)
{
    const double T[3] = {1.5, -2.0, 3.25};
    // Pixels 1 (column 0, row 1) and 3 (column 1, row 0) are empty.
    WriteScan(Path("a.3d"), kIdentity, T, 2, 3, 5, Records(2, 3, 5, {{1, 0.0f}, {3, -1.0f}}));
    CObjPtCloud cloud;
    float t[3], R[9];
    ASSERT_EQ(CVeltFileIO().ReadBinaryScan(Path("a.3d"), &cloud, t, R), 0);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(R[k], k % 4 == 0 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(t[0], -1.5f);
    EXPECT_EQ(t[1], -2.0f);
    EXPECT_EQ(t[2], 3.25f);
    EXPECT_EQ(cloud.m_nScanId, 3 * 65536 + 2);
    ASSERT_EQ(cloud.GetNumPoints(), 4);
    const int states[4] = {0, 2 * 65536, 65536 + 1, 2 * 65536 + 1};
    for (int p = 0; p < 4; ++p) {
        const CQNLPt& q = cloud.m_Points[p];
        const int i = states[p] & 0xFFFF, j = states[p] >> 16;
        EXPECT_EQ(q.state, states[p]) << p;
        EXPECT_EQ(q.x, static_cast<float>(i));
        EXPECT_EQ(q.y, -static_cast<float>(j));
        EXPECT_EQ(q.z, -(10.0f + static_cast<float>(i + j)));
        EXPECT_EQ(q.nx, 1.0f);
        EXPECT_EQ(q.colour, 0xC0C0C0);
    }
    float box[6];
    cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_FLOAT_EQ(box[5], -10.0f) << "the box is recomputed";
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Loading data...");
}

// A general pose: R = D M^T D, t = D M^T T with D = diag(-1, 1, 1); without both outputs no
// pose is written.
TEST_F(VeltFileIO, BinaryScanPoseIsTheTransposedMatrixMirroredInX)
{
    const double c = std::cos(0.4), s = std::sin(0.4);
    // A rotation about the axis (1, 1, 0)/sqrt(2) would do as well; this one mixes all axes.
    const double M[9] = {c, -s, 0.1, s, c, 0.2, -0.1, 0.3, 1.0};
    const double T[3] = {2.0, -1.0, 4.0};
    WriteScan(Path("b.3d"), M, T, 1, 1, 3, {0.5f, 0.5f, 5.0f});
    CObjPtCloud cloud;
    float t[3], R[9];
    ASSERT_EQ(CVeltFileIO().ReadBinaryScan(Path("b.3d"), &cloud, t, R), 0);
    for (int r = 0; r < 3; ++r) {
        double mt = 0.0;
        for (int k = 0; k < 3; ++k)
            mt += M[3 * k + r] * T[k];
        EXPECT_FLOAT_EQ(t[r], static_cast<float>(r == 0 ? -mt : mt)) << r;
        for (int col = 0; col < 3; ++col) {
            const double sign = (r == 0) != (col == 0) ? -1.0 : 1.0;
            EXPECT_FLOAT_EQ(R[3 * r + col], static_cast<float>(sign * M[3 * col + r])) << r << col;
        }
    }
    float untouched[3] = {42, 42, 42};
    CObjPtCloud again;
    ASSERT_EQ(CVeltFileIO().ReadBinaryScan(Path("b.3d"), &again, untouched, nullptr), 0);
    EXPECT_EQ(untouched[0], 42.0f);
    EXPECT_EQ(again.GetNumPoints(), 1);
}

// A header that does not fit the file is refused with a message naming the reason; the cloud
// keeps what it held.
TEST_F(VeltFileIO, BinaryScanRefusesHeadersThatDoNotFitTheFile)
{
    struct Case {
        const char* name;
        int W, H, K;
        size_t records; // floats written
        const char* why;
    };
    const char* const negative = "its grid size is negative";
    const char* const record = "a pixel record holds fewer than 3 or more than 64 values";
    const char* const scanId = "its grid is larger than a scan id holds (65535 x 32767 pixels)";
    const Case cases[] = {
        {"negative width", -1, 2, 3, 0, negative},
        {"negative height", 2, -2, 3, 0, negative},
        {"two floats per pixel", 2, 2, 2, 8, record},
        {"truncated records", 2, 2, 3, 11, "the file holds fewer pixel records than its header announces"},
        {"huge grid", 65535, 65535, 1000, 12, scanId},
        // A 132-byte header that sized the pixel record by K alone (8 GiB).
        {"zero width, 2^31-1 values per pixel", 0, 5, 2147483647, 0, record},
        {"more values per pixel than a record holds", 1, 1, CVeltFileIO::kMaxFloatsPerPixel + 1,
         CVeltFileIO::kMaxFloatsPerPixel + 1, record},
        // 2^30 x 2^30 x 16 x 4 bytes wraps to 0 in 64 bits.
        {"size past 64 bits", 1 << 30, 1 << 30, 16, 12, scanId},
    };
    for (const Case& c : cases) {
        HeadlessUI().Reset();
        WriteScan(Path("bad.3d"), kIdentity, kIdentity, c.W, c.H, c.K, std::vector<float>(c.records, 1.0f));
        CObjPtCloud cloud;
        cloud.AddPoint(CQNLPt());
        EXPECT_EQ(CVeltFileIO().ReadBinaryScan(Path("bad.3d"), &cloud, nullptr, nullptr), -1) << c.name;
        EXPECT_EQ(cloud.GetNumPoints(), 1) << c.name;
        EXPECT_EQ(HeadlessUI().m_Messages,
                  std::vector<std::string>{"Error reading scan file " + Path("bad.3d") + ": " + c.why})
            << c.name;
    }
    // Shorter than the header itself.
    WriteLines(Path("short.3d"), {"abc"});
    CObjPtCloud cloud;
    EXPECT_EQ(CVeltFileIO().ReadBinaryScan(Path("short.3d"), &cloud, nullptr, nullptr), -1);
    // A missing file fails without a message.
    HeadlessUI().Reset();
    EXPECT_EQ(CVeltFileIO().ReadBinaryScan(Path("missing.3d"), &cloud, nullptr, nullptr), -1);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(cloud.GetNumPoints(), 0);
}

// The scan id (height x 65536 + width) is a positive int: the highest grid it holds is read,
// one row more (or a wider grid) is refused instead of getting a negative id.
TEST_F(VeltFileIO, BinaryScanRefusesGridsTheScanIdCannotHold)
{
    const int H = CVeltFileIO::kMaxGridHeight;
    std::vector<float> records(3 * (H + 1), 0.0f);
    records[3 * (H - 1) + 2] = 1.0f; // only the last pixel of the highest grid is measured
    WriteScan(Path("tall.3d"), kIdentity, kIdentity, 1, H, 3, records);
    CObjPtCloud cloud;
    ASSERT_EQ(CVeltFileIO().ReadBinaryScan(Path("tall.3d"), &cloud, nullptr, nullptr), 0);
    ASSERT_EQ(cloud.GetNumPoints(), 1);
    EXPECT_EQ(cloud.m_Points[0].state, 65536 * (H - 1));
    EXPECT_EQ(cloud.m_nScanId, 65536 * H + 1);

    for (const auto& [W, H2] : {std::pair{1, H + 1}, std::pair{CVeltFileIO::kMaxGridWidth + 1, 0}}) {
        HeadlessUI().Reset();
        WriteScan(Path("big.3d"), kIdentity, kIdentity, W, H2, 3, records);
        CObjPtCloud big;
        EXPECT_EQ(CVeltFileIO().ReadBinaryScan(Path("big.3d"), &big, nullptr, nullptr), -1) << W << " x " << H2;
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_NE(HeadlessUI().m_Messages[0].find("larger than a scan id holds"), std::string::npos);
    }
}

// A pose that is not a finite number is refused with the reader's message and its reason in the
// message and the log, and the import stops before the pose becomes the scan's position.
TEST_F(VeltFileIO, BinaryScanRefusesPosesThatAreNoNumbers)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        const char* what;
        int entry; // of M (0..8) or T (9..11), replaced by value
        double value;
    };
    const Case cases[] = {
        {"NaN in the matrix", 4, nan},
        {"NaN in the translation", 11, nan},
        {"infinite translation", 10, -inf},
        {"a matrix entry beyond float", 0, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUI().Reset();
        double M[9], T[3] = {0, 0, 0};
        std::copy(kIdentity, kIdentity + 9, M);
        (c.entry < 9 ? M[c.entry] : T[c.entry - 9]) = c.value;
        WriteScan(Path("bad.3d"), M, T, 1, 1, 3, {1, 2, 3});
        CMonitorLogCapture log;
        CObjPtCloud cloud;
        float t[3], R[9];
        EXPECT_EQ(CVeltFileIO().ReadBinaryScan(Path("bad.3d"), &cloud, t, R), -1);
        EXPECT_EQ(cloud.GetNumPoints(), 0);
        const std::string why = Path("bad.3d") + ": its pose holds values that are not finite numbers";
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error reading scan file " + why});
        EXPECT_TRUE(log.Has("Error reading scan " + why + "\n")) << log.Text();
        CObjPtCloud imported;
        EXPECT_EQ(CVeltMain().ImportScan(Path("bad.3d"), "bad", &imported, 1), -1);
    }
}

// A pixel holding a value that is not a finite number is skipped as an empty pixel is (the later
// pixels keep their states), in both formats, and the log counts those pixels; the scan reads.
TEST_F(VeltFileIO, PixelsThatAreNoNumbersAreSkippedAndCounted)
{
    const float nan = std::nanf(""), inf = HUGE_VALF;
    // A 2 x 3 grid: pixel 1 z NaN, pixel 2 x NaN, pixel 3 z infinite, pixel 4 empty with NaN x.
    const std::vector<float> records = {0, 0, 10, 0, 1, nan, nan, 2, 12, 1, 0, inf, nan, 1, 0, 1, 2, 13};
    WriteScan(Path("nan.3d"), kIdentity, kIdentity, 2, 3, 3, records);
    VeltOptions options;
    options.ScanWidth = 2;
    options.ScanHeight = 3;
    SetQnlVeltOptions(&options);
    WriteLines(Path("nan.3dv"), {"0 0 10 1,", "0 1 nan 1,", "nan 2 12", "1 0 1e999 1,", "nan 1 0,", "1 2 13 1,"});
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? ".3d" : ".3dv");
        HeadlessUI().Reset();
        const std::string path = Path(binary ? "nan.3d" : "nan.3dv");
        CMonitorLogCapture log;
        CObjPtCloud cloud;
        float t[3], R[9];
        ASSERT_EQ(binary ? CVeltFileIO().ReadBinaryScan(path, &cloud, t, R) : CVeltFileIO().ReadTextScan(path, &cloud), 0);
        ASSERT_EQ(cloud.GetNumPoints(), 2);
        EXPECT_EQ(cloud.m_Points[0].state, 0);
        EXPECT_EQ(cloud.m_Points[1].state, 2 * 65536 + 1) << "the last pixel keeps its place";
        EXPECT_EQ(cloud.m_Points[1].z, -13.0f);
        EXPECT_EQ(cloud.m_nScanId, 3 * 65536 + 2);
        float box[6];
        cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        for (float v : box)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        EXPECT_TRUE(log.Has("Scan " + path + ": 3 pixels hold values that are not numbers and are skipped\n"))
            << log.Text();
    }
    // The import goes on with the points the scan holds.
    CObjPtCloud imported;
    CMonitorLogCapture log;
    CVeltMain().ImportScan(Path("nan.3d"), "nan", &imported, 1);
    EXPECT_TRUE(log.Has("Cloud contains 2 points\n")) << log.Text();
}

// The text scan takes its grid size from the options: "%f %f %f %f," lines, three numbers
// pass, an empty pixel keeps the later states in place.
TEST_F(VeltFileIO, TextScanLinesInPixelOrder)
{
    VeltOptions options;
    options.ScanWidth = 2;
    options.ScanHeight = 2;
    SetQnlVeltOptions(&options);
    WriteLines(Path("a.3dv"), {"1 2 3 0.5,", "4 5 0 1,", "7 8 9", "1.5 2.5 3.5 1", "ignored after the grid"});
    CObjPtCloud cloud;
    ASSERT_EQ(CVeltFileIO().ReadTextScan(Path("a.3dv"), &cloud), 0);
    EXPECT_EQ(cloud.m_nScanId, 2 * 65536 + 2);
    ASSERT_EQ(cloud.GetNumPoints(), 3);
    EXPECT_EQ(cloud.m_Points[0].state, 0);
    EXPECT_EQ(cloud.m_Points[1].state, 1);
    EXPECT_EQ(cloud.m_Points[2].state, 65537);
    EXPECT_EQ(cloud.m_Points[1].x, 7.0f);
    EXPECT_EQ(cloud.m_Points[1].y, -8.0f);
    EXPECT_EQ(cloud.m_Points[1].z, -9.0f);
    EXPECT_EQ(cloud.m_Points[2].x, 1.5f);

    // Two numbers on a line, or too few lines, fail the read with the line in the log; the cloud
    // keeps only what it held before, not the points read up to the line.
    WriteLines(Path("two.3dv"), {"1 2 3 1,", "1 2,", "1 2 3", "1 2 3"});
    WriteLines(Path("short.3dv"), {"1 2 3 1,", "1 2 3 1,", "1 2 3 1,"});
    for (const auto& [name, why] : {std::pair{"two.3dv", "no three numbers on line 2 (column 0, row 1)"},
                                    std::pair{"short.3dv", "no line left for pixel 4 (column 1, row 1)"}}) {
        CMonitorLogCapture log;
        CObjPtCloud cloud;
        cloud.AddPoint(CQNLPt());
        EXPECT_EQ(CVeltFileIO().ReadTextScan(Path(name), &cloud), -1) << name;
        EXPECT_EQ(cloud.GetNumPoints(), 1) << name;
        EXPECT_TRUE(log.Has("Error reading scan " + Path(name) + ": " + why + "\n")) << log.Text();
    }
    CObjPtCloud none;
    EXPECT_EQ(CVeltFileIO().ReadTextScan(Path("missing.3dv"), &none), -1);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "the text reader shows no message";
}

// With the options never confirmed the grid is 0 x 0: no line is read.
TEST_F(VeltFileIO, TextScanWithTheStartOptionsIsEmpty)
{
    WriteLines(Path("a.3dv"), {"1 2 3 1,"});
    CObjPtCloud cloud;
    ASSERT_EQ(CVeltFileIO().ReadTextScan(Path("a.3dv"), &cloud), 0);
    EXPECT_EQ(cloud.GetNumPoints(), 0);
    EXPECT_EQ(cloud.m_nScanId, 0);
}
