// CT image stacks over ".rek" voxel models and bitmap series: navigation, slice production at
// the source and other geometries, the caches, cell corners, grey values, the automatic level
// and the subvoxel refinement of slices.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "ct/CQNLCTImageStack.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/ct/CtTestFiles.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace ct_volume;

namespace {

fs::path TempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("qnl_stack_" + std::to_string(::getpid()) + "_" + name);
}

// A stack over a ".rek" written from the volume; the file is removed with the fixture.
class StackFile {
public:
    StackFile(const Volume& v, const std::string& name) : m_Path(TempPath(name + ".rek"))
    {
        WriteBytes(m_Path, RekBytes(v, 100, 200));
        EXPECT_EQ(stack.OpenVoxelFile(m_Path), 0);
    }
    ~StackFile() { fs::remove(m_Path); }
    const fs::path& Path() const { return m_Path; }
    CQNLCTImageStack stack;

private:
    fs::path m_Path;
};

// Voxel value 10 k + r + c / 10 of full scale 255 (distinct per voxel).
Volume Numbered(int w, int h, int n)
{
    return MakeVolume(w, h, n, 8, [](int c, int r, int k) { return (10 * k + r + c / 10.0f) / 255.0f; });
}

// An all-zero header-only file claiming w x h x n 8-bit voxels, made sparse.
fs::path SparseModel(const std::string& name, int w, int h, int n)
{
    const fs::path path = TempPath(name);
    Volume header{w, h, 0, 8, {}};
    std::vector<unsigned char> bytes = RekBytes(header, 100, 100);
    PutLE(bytes, 6, uint32_t(n), 2);
    WriteBytes(path, bytes);
    fs::resize_file(path, 2048 + uint64_t(w) * h * n);
    return path;
}

} // namespace

TEST(CTImageStack, NavigationStopsAtBothEnds)
{
    StackFile f(Numbered(3, 2, 4), "nav");
    CQNLCTImageStack& s = f.stack;
    EXPECT_EQ(s.PreviousImage(), -1);
    EXPECT_EQ(s.GetCurrentIndex(), 0);
    EXPECT_EQ(s.NextImage(), 1);
    EXPECT_EQ(s.GotoSlice(4), 0);
    EXPECT_EQ(s.NextImage(), -1);
    EXPECT_EQ(s.GetCurrentIndex(), 3);
    EXPECT_EQ(s.GotoSlice(0), -1);
    EXPECT_EQ(s.GotoSlice(5), -1);
    EXPECT_EQ(s.GetCurrentIndex(), 3);
    EXPECT_EQ(s.GotoSlice(1), 0);
    EXPECT_EQ(s.GetCurrentIndex(), 0);
}

TEST(CTImageStack, SlicesBeforeTheFirstAreBlackAndBeyondTheLastFail)
{
    StackFile f(Numbered(3, 2, 4), "ends");
    CQNLCTImage image;
    EXPECT_EQ(f.stack.GetSliceImage(image, -1), 0);
    EXPECT_EQ(image.m_Values, std::vector<float>(6, 0.0f));
    EXPECT_EQ(f.stack.GetSliceImage(image, 4), -1);
    EXPECT_EQ(image.m_Values, std::vector<float>(6, 0.0f));
    ASSERT_EQ(f.stack.GetSliceImage(image, 2), 0);
    EXPECT_NEAR(image.Value(2, 1), 21.2f / 255.0f, 1e-3);
}

TEST(CTImageStack, AFailedSliceIsReportedAndNotCachedAsBlack)
{
    StackFile f(Numbered(3, 2, 4), "truncated");
    fs::resize_file(f.Path(), 2048 + 6 * 2);  // slices 2 and 3 are gone
    CQNLCTImage image;
    EXPECT_EQ(f.stack.CopySliceImage(image, 1, 0), 0);
    EXPECT_EQ(f.stack.CopySliceImage(image, 3, 0), -1);
    EXPECT_EQ(f.stack.CachedSlices(), std::vector<int>{1});
}

TEST(CTImageStack, ASliceReadOnceIsTheCopiedSliceAndLeavesTheCacheAsItWas)
{
    StackFile f(Numbered(3, 2, 4), "readonce");
    fs::resize_file(f.Path(), 2048 + 6 * 3);  // slice 3 is gone
    CQNLCTImage read, copied;
    // Slices the cache does not hold, the empty slice before the first and a failed read.
    for (int k : {2, 0, -1, 3}) {
        const std::vector<int> before = f.stack.CachedSlices();
        const int result = f.stack.ReadSliceImage(read, k, 0);
        EXPECT_EQ(f.stack.CachedSlices(), before) << k;
        EXPECT_EQ(result, f.stack.CopySliceImage(copied, k, 0)) << k;
        EXPECT_EQ(read.m_Values, copied.m_Values) << k;
        EXPECT_EQ(read.m_Values.size(), 6u) << k;
    }
    // A cached slice.
    ASSERT_EQ(f.stack.CopySliceImage(copied, 1, 0), 0);
    ASSERT_EQ(f.stack.ReadSliceImage(read, 1, 0), 0);
    EXPECT_EQ(read.m_Values, copied.m_Values);
    EXPECT_EQ(read.Value(2, 1), 11.0f / 255.0f);  // grey 11.2 stored as 11
    // A refined slice is the refined one (and the unrefined one on request).
    const float grey[8] = {0.2f, 0.4f, 0.6f, 0.4f, 0.4f, 0.4f, 0.6f, 0.4f};
    StackFile cell(MakeVolume(2, 2, 2, 8, [&](int c, int r, int k) { return grey[4 * k + 2 * r + c]; }), "readrefined");
    cell.stack.SetIsoLevel(0.3f);
    cell.stack.SetSubvoxeling(1, 1.0f);
    for (int unrefined : {0, 1}) {
        ASSERT_EQ(cell.stack.ReadSliceImage(read, 0, unrefined), 0);
        ASSERT_EQ(cell.stack.CopySliceImage(copied, 0, unrefined), 0);
        EXPECT_EQ(read.m_Values, copied.m_Values) << unrefined;
    }
    EXPECT_NEAR(read.Value(1, 0), 0.4f, 1e-5);
    ASSERT_EQ(cell.stack.ReadSliceImage(read, 0, 0), 0);
    EXPECT_NEAR(read.Value(1, 0), (0.4f + 0.3f) / 2, 1e-5);
}

TEST(CTImageStack, AutomaticSubsamplingKeepsTheVolumeInTheMemoryBudget)
{
    // 3,000,000,000 bytes fit; the next larger model (one slice more) needs steps of 2.
    struct Case { int slices; int step; int mode; };
    for (Case c : {Case{3000, 1, 0}, Case{3001, 2, -1}}) {
        const fs::path path = SparseModel("budget", 1000, 1000, c.slices);
        CQNLCTImageStack s;
        ASSERT_EQ(s.OpenVoxelFile(path), 0);
        s.SetSubsampling(0, 0);
        int xy, z;
        s.GetSteps(xy, z);
        EXPECT_EQ(xy, c.step);
        EXPECT_EQ(z, c.step);
        EXPECT_EQ(s.GetGeometryMode(), c.mode);
        fs::remove(path);
    }
}

TEST(CTImageStack, GeometryModesOfResamplingAndSubsampling)
{
    StackFile f(Numbered(5, 4, 6), "geometry");
    CQNLCTImageStack& s = f.stack;
    s.SetResampling(5, 4, 6);
    EXPECT_EQ(s.GetGeometryMode(), 0);
    s.SetResampling(5, 4, 11);
    EXPECT_EQ(s.GetGeometryMode(), 2);
    s.SetResampling(9, 7, 6);
    EXPECT_EQ(s.GetGeometryMode(), 1);
    CQNLCTImage image;
    ASSERT_EQ(s.CopySliceImage(image, 0, 0), 0);
    EXPECT_NEAR(image.Value(8, 6), 3.0f / 255.0f, 1e-4);  // corner pixels coincide (3.4 stored as 3)
    // Back to steps of 1 after a resampling: the source geometry, no size mismatch.
    HeadlessUI().m_Messages.clear();
    s.SetSubsampling(1, 1);
    int c, r, n;
    s.GetSize(c, r, n);
    EXPECT_EQ(c * 100 + r * 10 + n, 546);
    EXPECT_EQ(s.GetGeometryMode(), 0);
    ASSERT_EQ(s.CopySliceImage(image, 1, 0), 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    s.SetSubsampling(2, 3);
    s.GetSize(c, r, n);
    EXPECT_EQ(c * 100 + r * 10 + n, 322);
    ASSERT_EQ(s.CopySliceImage(image, 1, 0), 0);
    EXPECT_NEAR(image.Value(1, 1), (30 + 2 + 0.2f) / 255.0f, 1e-3);  // source (2, 2, 3)
}

TEST(CTImageStack, CellCornersNeverLieOnTheLevel)
{
    StackFile f(Numbered(2, 2, 2), "corners");
    CQNLCTImage a, b;
    a.Create(2, 2, 0.5f);
    b.Create(2, 2, 0.501f);
    float v[8];
    struct Case { float level; int column; float first, last; };
    for (Case c : {Case{0.5f, 0, -0.003f, 0.003f}, Case{0.4f, 1, 0.1f, -0.4f}, Case{0.002f, 1, 0.498f, -0.003f}}) {
        f.stack.SetIsoLevel(c.level);
        f.stack.GetCellCorners(a, b, c.column, 0, v);
        EXPECT_NEAR(v[0], c.first, 1e-6) << c.level;
        EXPECT_NEAR(v[6], c.last, 1e-6) << c.level;  // (column + 1, 1) of slice 1
    }
}

TEST(CTImageStack, GreyValuesAsIntegersOfFullScale)
{
    for (int bits : {8, 16}) {
        const Volume v = MakeVolume(2, 1, 1, bits, [](int c, int, int) { return c == 0 ? 1.0f : 0.5f; });
        StackFile f(v, "grey" + std::to_string(bits));
        EXPECT_EQ(f.stack.GetGreyValueInt(0, 0), bits == 8 ? 255 : 65535);
        EXPECT_EQ(f.stack.GetGreyValueInt(1, 0), bits == 8 ? 128 : 32768);
        EXPECT_EQ(f.stack.GetGreyValueInt(2, 0), -1);
    }
}

TEST(CTImageStack, CacheCapacityFollowsTheNeighbourhood)
{
    StackFile f(Numbered(3, 2, 10), "cache");
    CQNLCTImage image;
    for (int k : {0, 1, 0})
        f.stack.CopySliceImage(image, k, 1);
    EXPECT_EQ(f.stack.CachedSlices(), std::vector<int>{0});
    f.stack.SetSubvoxeling(2, 1.0f);
    EXPECT_EQ(f.stack.GetCacheCapacity(), 7);
    for (int k = 0; k < 9; ++k)
        f.stack.CopySliceImage(image, k, 1);
    EXPECT_EQ(f.stack.CachedSlices(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST(CTImageStack, AutomaticLevelSamplesEveryFortiethSlice)
{
    // Sampled slices 0, 40, 80 hold 0.2 and 0.4; all others 0.7 and 0.9.
    const Volume v = MakeVolume(4, 4, 81, 8, [](int c, int, int k) {
        const bool sampled = k % 40 == 0;
        return (sampled ? 0.2f : 0.7f) + (c < 2 ? 0.0f : 0.2f);
    });
    StackFile f(v, "otsu");
    EXPECT_NEAR(f.stack.GetIsoLevel(), 0.3f, 0.02f);
    EXPECT_LT(f.stack.GetStoredIsoLevel(), 0.0f);
    const float saved = f.stack.SaveGeometry();
    EXPECT_NEAR(saved, 0.3f, 0.02f);
    f.stack.RestoreGeometry();
    EXPECT_EQ(f.stack.GetStoredIsoLevel(), saved);
}

TEST(CTImageStack, BitmapSeriesGivesTheSameSlicesAsTheVoxelModel)
{
    const Volume v = Numbered(4, 3, 3);
    const fs::path folder = TempPath("bmp_series");
    fs::create_directories(folder);
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k) {
        names.push_back("layer_1_" + std::to_string(k) + ".bmp");
        ct_test::WriteFile(folder / names.back(), ct_test::MakeBmp(4, 3, 24, [&](int x, int y) {
                               const uint32_t g = v.At(x, y, k);
                               return g | (g << 8) | (g << 16);
                           }));
    }
    CQNLCTImageStack pictures;
    ASSERT_EQ(pictures.SetPictureFiles(folder, names, CQNLCTImageStack::kBitmaps, 0.1f, 0.2f), 0);
    StackFile model(v, "bmp_model");
    CQNLCTImage a, b;
    ASSERT_EQ(pictures.CopySliceImage(a, 2, 0), 0);
    ASSERT_EQ(model.stack.CopySliceImage(b, 2, 0), 0);
    for (size_t i = 0; i < a.m_Values.size(); ++i)
        EXPECT_NEAR(a.m_Values[i], b.m_Values[i], 1e-6) << i;
    fs::remove_all(folder);
}

TEST(CTImageStack, RefinementMovesTheLocalMidpointOntoTheLevel)
{
    // One cell (2 x 2 x 2) with minimum 0.2 and maximum 0.6 at level 0.3: with R = 1 its box is
    // its own eight corners, so every voxel gets one contribution M and becomes (p + M) / 2.
    const float grey[8] = {0.2f, 0.4f, 0.6f, 0.4f, 0.4f, 0.4f, 0.6f, 0.4f};
    const Volume v = MakeVolume(2, 2, 2, 8, [&](int c, int r, int k) { return grey[4 * k + 2 * r + c]; });
    struct Case { float g; float at04, at06; };
    for (Case c : {Case{1.0f, 0.3f, 0.5f}, Case{4.0f, 1.0f, 1.0f}}) {
        StackFile f(v, "refine");
        f.stack.SetIsoLevel(0.3f);
        f.stack.SetSubvoxeling(1, c.g);
        CQNLCTImage image;
        ASSERT_EQ(f.stack.CopySliceImage(image, 0, 0), 0);
        EXPECT_NEAR(image.Value(1, 0), (0.4f + c.at04) / 2, 1e-5) << c.g;
        EXPECT_NEAR(image.Value(0, 1), (0.6f + c.at06) / 2, 1e-5) << c.g;
        ASSERT_EQ(f.stack.CopySliceImage(image, 0, 1), 0);
        EXPECT_NEAR(image.Value(1, 0), 0.4f, 1e-5);  // the unrefined slice on request
    }
}

TEST(CTImageStack, TwoLayersAverageTheirContributions)
{
    // Slice 1 of three lies in layers 0 and 1: (2 x first + second) / 3.
    const Volume v = MakeVolume(2, 2, 3, 8, [](int c, int r, int k) { return k == 1 ? 0.4f : (c + r == 0 ? 0.2f : 0.6f); });
    StackFile f(v, "layers");
    f.stack.SetIsoLevel(0.3f);
    f.stack.SetSubvoxeling(1, 1.0f);
    CQNLCTImage image;
    ASSERT_EQ(f.stack.CopySliceImage(image, 1, 0), 0);
    const float M = 0.4f - 0.4f + 0.3f;  // both cells: minimum 0.2, maximum 0.6
    const float first = (0.4f + M) / 2;
    EXPECT_NEAR(image.Value(1, 1), (2 * first + M) / 3, 1e-5);
    // A cell entirely above the level changes nothing.
    StackFile bright(MakeVolume(2, 2, 2, 8, [](int, int, int) { return 0.8f; }), "bright");
    bright.stack.SetIsoLevel(0.3f);
    bright.stack.SetSubvoxeling(1, 1.0f);
    ASSERT_EQ(bright.stack.CopySliceImage(image, 0, 0), 0);
    EXPECT_NEAR(image.Value(0, 0), 0.8f, 1e-5);
}

TEST(CTImageStack, RecordKeepsSourceGeometryLevelAndIndexAndKeepsTheRecordOfAMissingSource)
{
    std::vector<unsigned char> record;
    {
        StackFile f(Numbered(5, 4, 6), "record");
        f.stack.SetSubsampling(2, 1);
        f.stack.SetIsoLevel(0.25f);
        f.stack.GotoSlice(3);
        CMemFile out;
        ASSERT_TRUE(f.stack.Write(out));
        record = out.GetBytes();
        CMemFile in(record);
        CQNLCTImageStack copy;
        ASSERT_TRUE(copy.Read(in));
        int c, r, n;
        copy.GetSize(c, r, n);
        EXPECT_EQ(c * 100 + r * 10 + n, 326);
        EXPECT_EQ(copy.GetGeometryMode(), -1);
        EXPECT_EQ(copy.GetSourceKind(), CQNLCTImageStack::kVoxelModel);
        EXPECT_EQ(copy.GetStoredIsoLevel(), 0.25f);
        EXPECT_EQ(copy.GetCurrentIndex(), 2);
        EXPECT_EQ(copy.GetVolumePath(), f.Path());
    }
    // The model file is gone now: the user is told which file is missing, the stack has no
    // slices, and writing it again gives the record as it was (a later read finds the file).
    CMonitorLogCapture log;
    HeadlessUI().m_Messages.clear();
    record.push_back(0x5A); // what follows the record stays unread
    CMemFile followed(record);
    CQNLCTImageStack orphan;
    ASSERT_TRUE(orphan.Read(followed));
    EXPECT_EQ(followed.BytesLeft(), 1u);
    record.pop_back();
    EXPECT_TRUE(log.Has("CT source missing or unreadable: "));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("qnl_stack_"), std::string::npos);
    int c, r, n;
    orphan.GetSize(c, r, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(orphan.GetCurrentImage(0), nullptr);
    CMemFile again;
    ASSERT_TRUE(orphan.Write(again));
    EXPECT_EQ(again.GetBytes(), record);
    // A truncated record is refused before any source is looked for.
    record.resize(record.size() - 3);
    CMonitorLogCapture cutLog;
    CMemFile cut(record);
    CQNLCTImageStack other;
    EXPECT_FALSE(other.Read(cut));
    EXPECT_FALSE(cutLog.Has("CT source missing"));
}

// The profile walks the pixels the segment crosses in order; points are given in pixel units
// from the volume box's lower corner (the profile's cells start there).
TEST(CTImageStack, ProfileWalksThePixelsTheSegmentCrosses)
{
    StackFile f(Numbered(5, 4, 6), "profile");
    ASSERT_EQ(f.stack.GotoSlice(2), 0);
    const float* box = f.stack.GetVolumeBox();
    struct Case {
        const char* name;
        float p[2], q[2];
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {"along a row", {0.5f, 0.5f}, {3.5f, 0.5f}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"backwards", {3.5f, 2.5f}, {0.5f, 2.5f}, {{3, 2}, {2, 2}, {1, 2}, {0, 2}}},
        {"diagonal", {0.5f, 0.5f}, {2.5f, 1.7f}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
        {"up a column", {4.5f, 0.2f}, {4.5f, 3.9f}, {{4, 0}, {4, 1}, {4, 2}, {4, 3}}},
        {"starting left of the slice", {-2.5f, 0.5f}, {1.5f, 0.5f}, {{0, 0}, {1, 0}}},
        {"beside the slice", {-3.0f, -3.0f}, {-2.0f, -3.0f}, {}},
        {"no length", {1.5f, 1.5f}, {1.5f, 1.5f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float z = f.stack.CurrentSliceZ();
        const float p[3] = {box[0] + 0.1f * c.p[0], box[2] + 0.1f * c.p[1], z};
        const float q[3] = {box[0] + 0.1f * c.q[0], box[2] + 0.1f * c.q[1], z};
        std::vector<float> values;
        f.stack.SampleProfile(p, q, values);
        std::vector<float> expected;
        for (auto [column, row] : c.pixels)
            expected.push_back(f.stack.GetGreyValue(column, row));
        EXPECT_EQ(values, expected);
    }
}

// A source path that names a pipe (as a record or a picture list may) is refused at once
// instead of blocking on the open.
TEST(CTImageStack, APipeAsSourceIsRefusedWithoutWaiting)
{
    const fs::path pipe = TempPath("pipe.rek");
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CQNLCTImageStack stack;
    EXPECT_EQ(stack.OpenVoxelFile(pipe), -1);
    EXPECT_EQ(stack.SetPictureFiles(pipe.parent_path(), {pipe.filename().string()}, CQNLCTImageStack::kBitmaps, 0.1f,
                                    0.1f),
              -1);
    fs::remove(pipe);
}
