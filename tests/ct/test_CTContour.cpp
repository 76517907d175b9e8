// Contour optimisation against a CT voxel model: the slab plan and the single front-to-back read
// of the file, face interpolation and ray sampling on a linear volume, merging close samples,
// the two edge methods on profiles with known answers, and whole runs on a sphere volume whose
// mesh starts 0.3 voxel too large.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTContour.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace ct_volume;

class CTContour : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("qnl_ctcontour_" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    fs::path Write(const std::string& name, const Volume& v, float pixelMicrons, float sliceMicrons)
    {
        const fs::path path = m_Dir / name;
        WriteBytes(path, RekBytes(v, pixelMicrons, sliceMicrons));
        return path;
    }
    // Opens the model and loads its first slab of the given slices (line half length h).
    void OpenWithSlab(CQNLCTContour& c, const fs::path& path, float h, int bufferSlices)
    {
        ASSERT_EQ(c.ReadHeader(path), 0);
        c.m_fLineHalfLength = h;
        ASSERT_TRUE(c.PlanSlabs(bufferSlices));
        ASSERT_EQ(c.m_Slab.Allocate(c.m_nWidth, c.m_nHeight, c.m_nBufferSlices, c.m_nBytesPerVoxel), 0);
        ASSERT_EQ(c.m_Overlap.Allocate(c.m_nWidth, c.m_nHeight, c.m_nOverlap, c.m_nBytesPerVoxel), 0);
        ASSERT_EQ(c.LoadNextSlab(0, 0), 0);
    }

    fs::path m_Dir;
};

// A sphere of the radius (voxels) in an n^3 volume of 16 bits, bright inside, with a logistic
// edge of the width (voxels): the steepest descent and the grey value 0.5 lie on the surface.
Volume SmoothSphere(int n, float radius, float width = 1.2f)
{
    const float c = (n - 1) / 2.0f;
    return MakeVolume(n, n, n, 16, [&](int i, int j, int k) {
        return 1.0f / (1.0f + std::exp(SphereDistance(i, j, k, c, c, c, radius) / width));
    });
}

// Distance of every vertex from the sphere's centre minus the radius (mm): the worst deviation.
float WorstRadiusError(const CObjTriMesh& mesh, const float* centre, float radius)
{
    float worst = 0;
    for (const CQNLPt& p : mesh.m_Points) {
        const float d = std::sqrt((p.x - centre[0]) * (p.x - centre[0]) + (p.y - centre[1]) * (p.y - centre[1]) +
                                  (p.z - centre[2]) * (p.z - centre[2]));
        worst = std::max(worst, std::fabs(d - radius));
    }
    return worst;
}

} // namespace

TEST_F(CTContour, SlabSizeAndPlanFollowTheBufferAndTheLine)
{
    CQNLCTContour c;
    c.m_nWidth = c.m_nHeight = 512;
    c.m_nSlices = 2000;
    EXPECT_EQ(c.CalcSlabSlices(20), 40) << "0.5 MB a slice";
    EXPECT_EQ(c.CalcSlabSlices(-1), 1000) << "a negative maximum stands for 500 MB";
    c.m_nSlices = 300;
    EXPECT_EQ(c.CalcSlabSlices(-1), 300) << "never more than the model's slices";

    c.m_fPixelSize = c.m_fSliceDistance = 0.1f;
    c.m_fLineHalfLength = 0.1f * 2.5f;
    ASSERT_TRUE(c.PlanSlabs(40));
    EXPECT_EQ(c.m_nDepth, 3);
    EXPECT_EQ(c.m_nOverlap, 7);
    std::vector<int> firsts;
    for (c.m_nSlab = 0; c.m_nSlab < 3; ++c.m_nSlab)
        firsts.push_back(c.SlabFirst());
    EXPECT_EQ(firsts, std::vector<int>({0, 33, 66}));
    c.m_nSlab = 0;
    EXPECT_TRUE(c.CanHandle(35));
    EXPECT_FALSE(c.CanHandle(36));
    c.m_nSlab = 1;
    EXPECT_EQ(c.SlabLast(), 72);
    EXPECT_TRUE(c.CanHandle(36));
    EXPECT_FALSE(c.PlanSlabs(7)) << "a buffer no larger than the overlap cannot walk the model";
    c.m_nSlices = 7;
    EXPECT_TRUE(c.PlanSlabs(7)) << "unless the whole model fits";
}

TEST_F(CTContour, SlabsReadTheFileOnceFrontToBackAndKeepTheOverlap)
{
    // 3 x 2 voxels a slice, 20 slices, voxel value 100 k + 10 j + i.
    const fs::path path = Write("numbered.rek", MakeVolume(3, 2, 20, 16, [](int i, int j, int k) {
        return (100.0f * k + 10.0f * j + i) / 65535.0f;
    }), 100, 100);
    CMonitorLogCapture log;
    CQNLCTContour c;
    OpenWithSlab(c, path, 0.1f, 8);  // depth 1, overlap 3: slabs 0..7, 5..12, 10..17, 15..19
    std::vector<int> firsts;
    for (;;) {
        firsts.push_back(c.m_nFirstSlabSlice);
        for (int pos = 0; pos < c.m_Slab.GetFilledSlices(); ++pos)
            ASSERT_EQ(uint16_t(c.m_Slab.Voxel(2, 1, pos)), 100 * (c.m_nFirstSlabSlice + pos) + 12) << pos;
        if (c.SlabLast() == c.m_nSlices - 1)
            break;
        ASSERT_EQ(c.LoadNextSlab(9, 14), 0);
    }
    EXPECT_EQ(firsts, std::vector<int>({0, 5, 10, 15}));
    EXPECT_EQ(c.m_Slab.GetFilledSlices(), 5);
    EXPECT_EQ(c.m_VoxelFile.m_File.BytesLeft(), 0u) << "every slice read exactly once";
    EXPECT_TRUE(log.Has("i = 9, cur slice = 14, slices = 15...19, valid slices = 5, imported: 2\n"));
    EXPECT_EQ(c.LoadNextSlab(9, 30), -1) << "no slab beyond the model's last";
    EXPECT_EQ(c.Release(-1), -1);
    EXPECT_FALSE(c.m_VoxelFile.m_File.IsOpen());
    EXPECT_FALSE(c.m_Slab.HasVoxels());
}

TEST_F(CTContour, RaySamplesLieOnVoxelPlanesWithTheLinearVolumesValues)
{
    // Grey value 1000 + 100 i + 10 j + 1000 k is linear, so every face interpolation is exact.
    const int n = 12;
    const fs::path path = Write("linear.rek", MakeVolume(n, n, n, 16, [](int i, int j, int k) {
        return (1000.0f + 100.0f * i + 10.0f * j + 1000.0f * k) / 65535.0f;
    }), 500, 250);
    CQNLCTContour c;
    OpenWithSlab(c, path, 1.0f, n);
    auto expected = [&](const float* P) {
        const float i = (P[0] - c.m_fXMin) / c.m_fPixelSize, j = (P[1] - c.m_fYMin) / c.m_fPixelSize,
                    k = (P[2] - c.m_fZMin) / c.m_fSliceDistance;
        return 1000.0f + 100.0f * i + 10.0f * j + 1000.0f * k;
    };
    auto onPlane = [](float coordinate, float origin, float step) {
        const float u = (coordinate - origin) / step;
        return std::fabs(u - std::round(u)) < 1e-3f;
    };

    // Inside the volume, slanted: samples on x, y or z planes, in order along the line.
    const float start[3] = {c.m_fXMin + 4.3f * 0.5f, c.m_fYMin + 5.6f * 0.5f, c.m_fZMin + 4.2f * 0.25f};
    float dir[3] = {0.6f, -0.3f, 0.5f};
    const float len = std::sqrt(0.36f + 0.09f + 0.25f);
    for (float& d : dir)
        d /= len;
    std::vector<float> positions, values;
    c.SampleRay(start, dir, positions, values);
    ASSERT_EQ(positions.size(), 3 * values.size());
    // Length 2: about 2.4 x planes, 1.2 y planes and 4 z planes are crossed.
    ASSERT_GE(values.size(), 6u);
    float last = -1;
    for (size_t s = 0; s < values.size(); ++s) {
        const float* P = &positions[3 * s];
        const float t = (P[0] - start[0]) / dir[0];
        EXPECT_GT(t, last);
        EXPECT_LE(t, 2.0f + 1e-4f);
        last = t;
        EXPECT_TRUE(onPlane(P[0], c.m_fXMin, 0.5f) || onPlane(P[1], c.m_fYMin, 0.5f) || onPlane(P[2], c.m_fZMin, 0.25f))
            << s;
        EXPECT_NEAR(values[s], expected(P), 0.5f) << s;
    }

    // From outside through the x-max face: the entry point comes first, valued on that face.
    const float outside[3] = {c.m_fXMax + 0.4f, c.m_fYMin + 3.25f * 0.5f, c.m_fZMin + 6.5f * 0.25f};
    const float left[3] = {-1, 0, 0};
    positions.clear();
    values.clear();
    c.SampleRay(outside, left, positions, values);
    ASSERT_GE(values.size(), 2u);
    EXPECT_FLOAT_EQ(positions[0], c.m_fXMax);
    EXPECT_NEAR(values[0], expected(&positions[0]), 0.5f);

    // A line that meets the box farther away than its length gets no samples.
    const float far[3] = {c.m_fXMax + 2.5f, outside[1], outside[2]};
    positions.clear();
    values.clear();
    c.SampleRay(far, left, positions, values);
    EXPECT_TRUE(values.empty());
}

TEST_F(CTContour, CloseSamplesMergeIntoTheAnchorUpToTheMinimumDistance)
{
    CQNLCTContour c;
    c.m_fMinSampleDistance = 0.5f;
    // x: 0, 0.25, 0.5 (exactly the distance: merged), 0.75 (farther: ends the run), 2, 2.25.
    std::vector<float> positions = {0, 0, 0, 0.25f, 0, 0, 0.5f, 0, 0, 0.75f, 0, 0, 2, 0, 0, 2.25f, 0, 0};
    std::vector<float> values = {3, 6, 9, 1, 4, 8};
    EXPECT_EQ(c.MergeCloseSamples(positions, values), 3);
    EXPECT_EQ(values, std::vector<float>({6, 1, 6}));
    EXPECT_EQ(positions, std::vector<float>({0.25f, 0, 0, 0.75f, 0, 0, 2.125f, 0, 0}));
}

TEST_F(CTContour, MaxGradientPlacesTheEdgeByTheCalibration)
{
    CQNLCTContour c;
    c.m_fThreshold[0] = c.m_fThreshold[1] = 0.01f;
    c.m_fThreshold[2] = 0.5f;
    // g = (t - 2)^2 - 1 at t = 0, 0.5, ..., 4: minimum -1 at t = 2; the level -0.5 is crossed at
    // 2 -+ sqrt(0.5).
    std::vector<float> t, g;
    for (int k = 0; k <= 8; ++k) {
        t.push_back(0.5f * k);
        g.push_back((t.back() - 2) * (t.back() - 2) - 1);
    }
    const float r = std::sqrt(0.5f);
    const struct {
        float calibration, edge;
    } cases[] = {{1, 2}, {0, 2 - r}, {2, 2 + r}, {0.5f, 2 - r / 2}};
    for (const auto& cs : cases) {
        c.m_fCalibration = cs.calibration;
        float edge = -1;
        int run = 0;
        ASSERT_EQ(c.MaxGradient(t, g, 4, edge, run), CQNLCTContour::kOk) << cs.calibration;
        EXPECT_NEAR(edge, cs.edge, 1e-3f) << cs.calibration;
        EXPECT_EQ(run, 5) << "entries 2..6: between the two entries above S2 = -0.01";
    }
    c.m_fThreshold[2] = 2;
    float edge = 0;
    int run = 0;
    EXPECT_EQ(c.MaxGradient(t, g, 4, edge, run), CQNLCTContour::kCalibrationError) << "the level lies below the minimum";

    // Opening downwards around the seed's run: "QR invalid".
    std::vector<float> down(g.size());
    for (size_t k = 0; k < g.size(); ++k)
        down[k] = -g[k];
    EXPECT_EQ(c.MaxGradient(t, down, 4, edge, run), CQNLCTContour::kQRInvalid);
    // No entry at or below S1: "segmentation error".
    EXPECT_EQ(c.MaxGradient(t, std::vector<float>(9, 1.0f), 4, edge, run), CQNLCTContour::kSegmentationError);
    // A run of two: the edge lies between them, nearer the entry farther from S1 = -0.005.
    EXPECT_EQ(c.MaxGradient({1, 2}, {1, -2}, 1, edge, run), CQNLCTContour::kOk);
    EXPECT_EQ(run, 2);
    EXPECT_NEAR(edge, (1.005f * 1 + 1.995f * 2) / 3.0f, 1e-4f);
}

TEST_F(CTContour, LocalThresholdFindsTheLevelCrossingBetweenTheBracketsValues)
{
    CQNLCTContour c;
    c.m_fThreshold[0] = 0.01f;
    c.m_fCalibration = 1;
    std::vector<float> positions;
    for (int k = 0; k < 8; ++k)
        positions.insert(positions.end(), {float(k), 0, 0});
    const std::vector<float> falling = {1, 1, 1, 0.8f, 0.2f, 0, 0, 0};
    float point[3] = {-1, -1, -1};
    ASSERT_EQ(c.LocalThreshold(positions, falling, 4, point), 0);
    EXPECT_NEAR(point[0], 3.5f, 1e-5f) << "level 0.5 between v(1) = 1 and v(5) = 0";
    c.m_fCalibration = 0.6f;  // level 0.7 x v(1) + 0.3 x v(5) = 0.7, between samples 3 and 4
    ASSERT_EQ(c.LocalThreshold(positions, falling, 4, point), 0);
    EXPECT_NEAR(point[0], 3.0f + 0.1f / 0.6f, 1e-5f);
    EXPECT_EQ(c.LocalThreshold(positions, falling, 0, point), -1) << "seed at the line's start";
    EXPECT_EQ(c.LocalThreshold(positions, falling, 7, point), -1) << "seed at the line's end";
    EXPECT_EQ(c.LocalThreshold(positions, std::vector<float>(8, 0.5f), 4, point), CQNLCTContour::kSegmentationError)
        << "no crossing: the vertex keeps its place";
}

TEST_F(CTContour, BothMethodsMoveATooLargeSphereOntoTheMaterialEdge)
{
    // Radius 12 voxels of 0.1 mm; the mesh starts 0.3 voxel outside. The parabola fits want a
    // wide edge; the level crossing wants a sharp one (its level comes from the line's ends).
    const fs::path paths[2] = {Write("wide.rek", SmoothSphere(40, 12.0f, 1.2f), 100, 100),
                               Write("sharp.rek", SmoothSphere(40, 12.0f, 0.4f), 100, 100)};
    const float s = 0.1f;
    const float xMin = s / 2 - 64 * s / 2;
    const float centre[3] = {xMin + 19.5f * s, xMin + 19.5f * s, 0};
    CObjTriMesh source;
    MakeIcosphere(source, 3, 12.3f * s, {centre[0], centre[1], centre[2]});
    source.CalcBoundingBox();
    const std::vector<CQNLPt> before = source.m_Points;
    for (int method : {0, 1}) {
        // The max gradient method fits its parabolas where the gradient is below half its
        // mean and its minimum; the local threshold takes the presets.
        const float f = method == 0 ? 0.5f : 0.01f;
        for (float buffer : {20.0f, 0.031f}) {  // one slab, or slabs of 10 slices
            CMonitorLogCapture log;
            CQNLCTContour c;
            CObjTriMesh result;
            ASSERT_EQ(c.Optimize(source, method, 3, 3, 0.01f, f, f, f, 1, buffer, paths[method], result), 0);
            EXPECT_LT(WorstRadiusError(result, centre, 12.0f * s), 0.1f * s) << method << " " << buffer;
            const std::string changed = std::to_string(result.GetNumPoints()) + "/" +
                                        std::to_string(result.GetNumPoints()) + " vertices changed, 0 unchanged\n";
            EXPECT_TRUE(log.Has(changed)) << log.Text();
            if (method == 0) {
                EXPECT_TRUE(log.Has("QR failed: 0, QR invalid: 0, segmentation error: 0, calibration error: 0, ok: " +
                                    std::to_string(result.GetNumPoints()) + "\n"))
                    << log.Text();
            }
            EXPECT_EQ(buffer < 1 ? log.Has("numVolSlices = 10\n") : log.Has("numVolSlices = 40\n"), true);
            EXPECT_FALSE(c.m_VoxelFile.m_File.IsOpen());
        }
    }
    for (size_t v = 0; v < before.size(); ++v)
        ASSERT_EQ(source.m_Points[v].x, before[v].x) << "the source is left as it was";
}

TEST_F(CTContour, TheResultIsTheSameOnOneAndOnManyThreads)
{
    const fs::path path = Write("sphere.rek", SmoothSphere(32, 9.0f), 100, 100);
    const float xMin = 0.05f - 32 * 0.05f;
    CObjTriMesh source;
    MakeIcosphere(source, 3, 0.93f, {xMin + 15.5f * 0.1f, xMin + 15.5f * 0.1f, 0.05f});
    source.CalcBoundingBox();
    std::vector<CQNLPt> points[2];
    const int threads[2] = {1, 4};
    const int saved = omp_get_max_threads();
    for (int r = 0; r < 2; ++r) {
        omp_set_num_threads(threads[r]);
        CQNLCTContour c;
        CObjTriMesh result;
        ASSERT_EQ(c.Optimize(source, 0, 3, 3, 0.01f, 0.01f, 0.01f, 0.01f, 1, 0.02f, path, result), 0);
        points[r] = result.m_Points;
    }
    omp_set_num_threads(saved);
    ASSERT_EQ(points[0].size(), points[1].size());
    for (size_t v = 0; v < points[0].size(); ++v) {
        ASSERT_EQ(points[0][v].x, points[1][v].x) << v;
        ASSERT_EQ(points[0][v].y, points[1][v].y) << v;
        ASSERT_EQ(points[0][v].z, points[1][v].z) << v;
    }
}

TEST_F(CTContour, RunsThatCannotWorkFailBeforeAnyVertexMoves)
{
    const fs::path path = Write("sphere.rek", SmoothSphere(40, 12.0f), 100, 100);
    CObjTriMesh inside, outside;
    MakeIcosphere(inside, 1, 1.2f, {-1.2f, -1.2f, 0});
    MakeIcosphere(outside, 1, 1.0f, {20, 0, 0});
    inside.CalcBoundingBox();
    outside.CalcBoundingBox();
    struct Case {
        const char* what;
        CObjTriMesh* mesh;
        float buffer;
        fs::path file;
    } cases[] = {
        {"mesh outside the model", &outside, 20, path},
        {"buffer of 7 slices for an overlap of 7", &inside, 7 * 0.0030518f + 1e-6f, path},
        {"no such file", &inside, 20, m_Dir / "missing.rek"},
    };
    for (const Case& cs : cases) {
        CQNLCTContour c;
        CObjTriMesh result;
        EXPECT_EQ(c.Optimize(*cs.mesh, 0, 3, 3, 0.01f, 0.01f, 0.01f, 0.01f, 1, cs.buffer, cs.file, result), -1)
            << cs.what;
        EXPECT_EQ(result.GetNumPoints(), 0) << cs.what;
        EXPECT_FALSE(c.m_VoxelFile.m_File.IsOpen()) << cs.what;
    }
}

TEST_F(CTContour, TheLastVertexInZOrderIsProcessedWithASlabThatHoldsItsLine)
{
    // A material edge at x = voxel 20.25 (bright below), the same on every slice, and a
    // vertical strip 0.3 voxel beyond it at slices 5 to 8 whose last vertex reaches up to
    // slice 30 alone. Slabs of 10 slices: that vertex needs a slab of its own.
    const float s = 0.1f;
    const fs::path path = Write("edge.rek", MakeVolume(40, 40, 40, 16, [](int i, int, int) {
        return 1.0f / (1.0f + std::exp((float(i) - 20.25f) / 0.4f));
    }), 100, 100);
    const float xMin = s / 2 - 64 * s / 2, yMin = xMin, zMin = -39 * s / 2;
    const float x = xMin + 20.55f * s;
    CObjTriMesh strip;
    auto at = [&](float y, float z) {
        strip.AddPoint({x, yMin + y * s, zMin + z * s});
        return strip.GetNumPoints() - 1;
    };
    auto tri = [&](int a, int b, int c) {  // corners in y, then z order: the normal is +x
        CQNLMeshTri t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        strip.AddTriangle(t);
    };
    int grid[5][4];
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            grid[i][k] = at(15.0f + 2 * i, 5.5f + k);
    for (int i = 0; i + 1 < 5; ++i)
        for (int k = 0; k + 1 < 4; ++k) {
            tri(grid[i][k], grid[i + 1][k], grid[i + 1][k + 1]);
            tri(grid[i][k], grid[i + 1][k + 1], grid[i][k + 1]);
        }
    const int top = at(20.0f, 30.5f);
    tri(grid[2][3], grid[3][3], top);
    strip.CalcBoundingBox();

    CMonitorLogCapture log;
    CQNLCTContour c;
    CObjTriMesh result;
    ASSERT_EQ(c.Optimize(strip, 1, 3, 3, 0.01f, 0.01f, 0.01f, 0.01f, 1, 10 * 0.0030518f + 1e-6f, path, result), 0);
    EXPECT_TRUE(log.Has("numVolSlices = 10\n"));
    EXPECT_TRUE(log.Has("i = 20, cur slice = 30, slices = 27...36"));
    for (int v = 0; v < result.GetNumPoints(); ++v)
        EXPECT_NEAR((result.m_Points[size_t(v)].x - xMin) / s, 20.25f, 0.1f) << v;
    EXPECT_NEAR((result.m_Points[size_t(top)].x - xMin) / s, 20.25f, 0.1f) << "the last vertex moved too";
}
