// Block-parallel meshing of ".rek" voxel models: the block plan, local thresholds, subvoxel
// refinement of a block, equality with slice-wise marching cubes at depth 0 whatever the
// thread count, welded seams, and the refused files.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <utility>
#include <unistd.h>

#include "ct/CQNLCTImageStack.h"
#include "meshing/ct/CQNLCTMeshing.h"
#include "meshing/ct/CQNLMeshCT.h"
#include "meshing/ct/CellMasks.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"

namespace fs = std::filesystem;
using namespace ct_volume;
using Range = CQNLCTMeshing::Range;

namespace {

fs::path WriteModel(const Volume& v, const std::string& name)
{
    const fs::path path = fs::temp_directory_path() / ("qnl_ctmesh_" + std::to_string(::getpid()) + "_" + name + ".rek");
    WriteBytes(path, RekBytes(v, 1000, 1000));
    return path;
}

// A capsule along z through most of the slices: it crosses every block.
Volume Capsule(int side, int slices, int bits)
{
    const float c = (side - 1) / 2.0f;
    return MakeVolume(side, side, slices, bits, [&](int i, int j, int k) {
        const float z = std::clamp(float(k), 8.0f, float(slices - 9));
        return RampGrey(SphereDistance(i, j, k, c, c, z, 5.5f));
    });
}

// Triangles as sorted corner triples rounded to 1e-4 mm, independent of numbering.
std::multiset<std::array<long, 9>> TriangleSet(const CObjTriMesh& mesh)
{
    std::multiset<std::array<long, 9>> set;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        std::array<std::array<long, 3>, 3> c;
        for (int i = 0; i < 3; ++i) {
            const CQNLPt& p = mesh.m_Points[size_t(t.v[i])];
            c[i] = {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
        }
        std::sort(c.begin(), c.end());
        set.insert({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]});
    }
    return set;
}

int MeshModel(const fs::path& path, CObjTriMesh& mesh, int depth = 0)
{
    CQNLCTMeshing meshing;
    meshing.m_nSubvoxelDepth = depth;
    return meshing.MeshVoxelModel(path, 0.5f, 0, 0, 0, mesh);
}

} // namespace

TEST(CTMeshing, BlockPlansOverlapByTwiceTheReadingMarginPlusOne)
{
    CQNLCTMeshing m;
    std::vector<Range> reading, meshing;
    ASSERT_EQ(m.PlanBlocks(4, 100, 1000, reading, meshing), 48);
    EXPECT_EQ(meshing[0], Range(0, 2));
    EXPECT_EQ(meshing[1], Range(1, 4));
    EXPECT_EQ(meshing[2], Range(3, 6));
    EXPECT_EQ(meshing[47], Range(93, 100));
    EXPECT_EQ(reading, meshing);
    EXPECT_EQ(reading[0].second - reading[1].first, 1);
    // 95 slices: one slice per block; block 0 meshes no cell.
    ASSERT_EQ(m.PlanBlocks(4, 95, 1000, reading, meshing), 48);
    EXPECT_EQ(meshing[0], Range(0, 1));
    EXPECT_EQ(meshing[5], Range(4, 6));
    EXPECT_EQ(meshing[47], Range(46, 95));
    EXPECT_EQ(m.PlanBlocks(4, 47, 1000, reading, meshing), 1);
    EXPECT_EQ(meshing[0], Range(0, 47));
    // Depth 2: 3 slices read beyond each meshing range, 7 shared between blocks; fewer than
    // 48 x 7 slices make one block.
    m.m_nSubvoxelDepth = 2;
    EXPECT_EQ(m.PlanBlocks(4, 100, 1000, reading, meshing), 1);
    ASSERT_EQ(m.PlanBlocks(4, 400, 1000, reading, meshing), 48);
    EXPECT_EQ(reading[0], Range(0, 11));
    EXPECT_EQ(meshing[3], Range(23, 32));
    EXPECT_EQ(reading[3], Range(20, 35));
    EXPECT_EQ(reading[3].second - reading[4].first, 7);
    EXPECT_EQ(reading[47].second, 400);
}

TEST(CTMeshing, LocalThresholdIsTheMidpointOfDarkAndBrightMeans)
{
    struct Case { std::vector<float> samples; int dark, bright; float expected; };
    const Case cases[] = {
        {{}, 1, 1, -1.0f},
        {{4, 1, 6, 2}, 1, 1, 3.5f},
        {{6, 5, 4, 3, 2, 1}, 2, 2, 3.5f},   // (1.5 + 5.5) / 2
        {{6, 5, 4, 3, 2, 1}, 5, 2, 3.5f},   // dark count lowered to (6 - 1) / 2 = 2
        {{6, 5, 4, 3, 2, 1}, 0, 3, 2.75f},  // no dark samples: 0; bright lowered to 2
    };
    for (Case c : cases)
        EXPECT_FLOAT_EQ(CQNLCTMeshing::CCTMeshBlock::LocalThreshold(c.samples, c.dark, c.bright), c.expected);
}

TEST(CTMeshing, DepthOneShiftsTheCellsVoxelsByTheirLocalMidpoint)
{
    // One 2 x 2 x 2 cell, 8-bit grey from 40 to 200: midpoint 120, threshold 0.5.
    const uint16_t raw[8] = {40, 80, 120, 160, 200, 60, 90, 100};
    CQNLCTMeshing::CCTMeshBlock block;
    ASSERT_EQ(block.m_Volume.Allocate(2, 2, 2, 1), 0);
    std::vector<unsigned char> bytes(raw, raw + 8);
    CMemFile file(bytes);
    ASSERT_EQ(block.m_Volume.ReadSlices(file, 0, 2), 0);
    block.m_nMeshingStart = 0;
    block.m_nMeshingEnd = 2;
    block.m_fThreshold = 0.5f;
    block.m_bVerbose = 0;
    CObjTriMesh mesh;
    block.MeshBlock(1, 1.0f, 1, 1, mesh);
    ASSERT_EQ(block.m_Records.size(), 8u);
    for (const auto& r : block.m_Records) {
        const int g = raw[r.column + 2 * r.row + 4 * r.slice];
        EXPECT_NEAR(r.value, 0.5f + (g - 120) / 255.0f, 1e-6);
        EXPECT_EQ(r.count, 1u);
    }
    EXPECT_GT(mesh.GetNumTriangles(), 0);
    // A block without an active cell gives nothing.
    CQNLCTMeshing::CCTMeshBlock flat;
    ASSERT_EQ(flat.m_Volume.Allocate(2, 2, 2, 1), 0);
    CMemFile zeros(std::vector<unsigned char>(8, 10));
    ASSERT_EQ(flat.m_Volume.ReadSlices(zeros, 0, 2), 0);
    flat.m_nMeshingEnd = 2;
    flat.m_bVerbose = 0;
    CObjTriMesh none;
    flat.MeshBlock(2, 1.0f, 1, 1, none);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(CTMeshing, ByteSidesOfTheLevelFollowTheGreyLevelRule)
{
    // Every grey level in rows of 37 (two sixteen-voxel steps and a rest), for levels inside,
    // on the bounds of and outside the bytes' range.
    std::vector<unsigned char> grey(37 * 7);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>((i * 73) % 256);
    std::vector<uint8_t> sides(37);
    for (float level : {-5.0f, -0.5f, 0.0f, 0.5f, 1.0f, 127.5f, 128.0f, 254.0f, 254.5f, 255.0f, 255.5f, 300.0f}) {
        const CGreyLevelSides rule(level);
        for (size_t row = 0; row < 7; ++row) {
            LevelSidesOfRow(grey.data() + 37 * row, 37, rule, sides.data());
            for (size_t i = 0; i < 37; ++i) {
                const unsigned g = grey[37 * row + i];
                ASSERT_EQ(sides[i], uint8_t(int(float(g) > level) | int(float(g) < level) << 4)) << level << " " << g;
            }
        }
    }
}

TEST(CTMeshing, DepthZeroEqualsSliceWiseMarchingCubesOnAnyThreadCount)
{
    for (int bits : {8, 16}) {
        const Volume v = Capsule(18, 100, bits);
        const fs::path path = WriteModel(v, "capsule" + std::to_string(bits));
        CQNLCTImageStack stack;
        ASSERT_EQ(stack.OpenVoxelFile(path), 0);
        stack.SetIsoLevel(0.5f);
        CObjTriMesh reference;
        CQNLMeshCT slicewise;
        slicewise.Init(&stack, &reference, 0, 99, 0, 0, 0, 1, 1, 1, 0, 0);
        ASSERT_EQ(slicewise.BuildMesh(), 0);
        const int threads = omp_get_max_threads();
        for (int t : {1, 4}) {
            omp_set_num_threads(t);
            CObjTriMesh blocks;
            ASSERT_EQ(MeshModel(path, blocks), 0);
            const SurfaceReport report = InspectSurface(blocks);
            EXPECT_EQ(report.duplicates, 0) << bits << " bits, " << t << " threads";  // seams welded
            EXPECT_EQ(report.edges.open, 0);
            EXPECT_EQ(report.edges.inconsistent, 0);
            EXPECT_EQ(report.euler, 2);
            EXPECT_EQ(blocks.GetNumPoints(), reference.GetNumPoints());
            EXPECT_TRUE(TriangleSet(blocks) == TriangleSet(reference)) << bits << " bits, " << t << " threads";
        }
        omp_set_num_threads(threads);
        fs::remove(path);
    }
}

TEST(CTMeshing, DepthZeroPiecesJoinIntoTheMeshOfTheWholeBlock)
{
    // One block of 8-bit voxels meshed from its file bytes whole and cut into pieces of one
    // to several cell layers: the same vertices and triangles in the same order, also with
    // the first piece meshed straight behind an earlier block's mesh in the thread's arrays.
    const Volume v = Capsule(18, 30, 8);
    auto mesh = [&](int pieces, bool inPlace) {
        CQNLCTMeshing::CCTMeshBlock block;
        block.m_FileBytes.assign(v.raw.begin(), v.raw.end());
        block.m_nMeshingStart = 0;
        block.m_nMeshingEnd = v.slices;
        block.PlanPieces(v.slices, pieces);
        constexpr size_t kEarlier = 5;  // an earlier block's vertices and triangles
        std::vector<CQNLCTMeshing::CCTMeshBlock::CCellVertex> points(kEarlier);
        std::vector<CQNLCTMeshing::CCTMeshBlock::CCellTriangle> triangles(kEarlier);
        if (inPlace)
            block.MeshFirstFilePieceInto(v.width, v.height, points, triangles);
        for (int p = inPlace ? 1 : 0; p < int(block.m_Pieces.size()); ++p) {
            CQNLCTMeshing::CCTMeshBlock::CCellScratch scratch;
            block.MeshFilePiece(p, v.width, v.height, p % 2 == 0 ? block.m_Scratch : scratch);
        }
        CObjTriMesh result;
        if (!inPlace) {
            block.JoinPieces(v.width, v.height, result);
            return result;
        }
        block.JoinPieces(v.width, v.height, points, triangles, points.size() - kEarlier);
        for (size_t i = kEarlier; i < points.size(); ++i)
            result.m_Points.push_back(points[i].Point());
        for (size_t t = kEarlier; t < triangles.size(); ++t)
            result.m_Triangles.push_back(triangles[t].Triangle());
        return result;
    };
    const CObjTriMesh whole = mesh(1, false);
    ASSERT_GT(whole.GetNumTriangles(), 100);
    const std::pair<int, bool> cases[] = {{2, false}, {7, false}, {29, false}, {100, false},
                                          {1, true},  {2, true},  {7, true},  {29, true}};
    for (const auto& [pieces, inPlace] : cases) {
        const CObjTriMesh cut = mesh(pieces, inPlace);
        ASSERT_EQ(cut.GetNumPoints(), whole.GetNumPoints()) << pieces;
        ASSERT_EQ(cut.GetNumTriangles(), whole.GetNumTriangles()) << pieces;
        for (int i = 0; i < whole.GetNumPoints(); ++i) {
            const CQNLPt &a = cut.m_Points[size_t(i)], &b = whole.m_Points[size_t(i)];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << pieces << " pieces, vertex " << i;
        }
        for (int t = 0; t < whole.GetNumTriangles(); ++t)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(cut.m_Triangles[size_t(t)].v[c], whole.m_Triangles[size_t(t)].v[c]) << pieces << " pieces";
    }
}

TEST(CTMeshing, RefinedBlocksStayClosedAcrossSeams)
{
    const Volume v = Capsule(18, 400, 8);
    const fs::path path = WriteModel(v, "capsule_depth2");
    CObjTriMesh mesh;
    ASSERT_EQ(MeshModel(path, mesh, 2), 0);
    const SurfaceReport report = InspectSurface(mesh);
    EXPECT_EQ(report.duplicates, 0);
    EXPECT_EQ(report.edges.open, 0);
    EXPECT_EQ(report.euler, 2);
    fs::remove(path);
}

TEST(CTMeshing, RefusedModelsAndTheSmallestMeshedOne)
{
    CMonitorLogCapture log;
    CObjTriMesh mesh;
    EXPECT_EQ(MeshModel(fs::temp_directory_path() / "qnl_no_such.rek", mesh), -1);
    EXPECT_TRUE(log.Has("Opening file failed!\n"));
    const Volume v = MakeSphere(6, 8, 2.0f);
    const fs::path shortFile = WriteModel(v, "short");
    fs::resize_file(shortFile, fs::file_size(shortFile) - 1);
    EXPECT_EQ(MeshModel(shortFile, mesh), -1);
    EXPECT_TRUE(log.Has("Invalid file size!\n"));
    const fs::path one = WriteModel(MakeVolume(3, 3, 1, 8, [](int, int, int) { return 1.0f; }), "one");
    EXPECT_EQ(MeshModel(one, mesh), -1);
    const fs::path two = WriteModel(MakeVolume(3, 3, 2, 8, [](int c, int, int) { return c == 1 ? 1.0f : 0.0f; }), "two");
    EXPECT_EQ(MeshModel(two, mesh), 0);
    EXPECT_GT(mesh.GetNumTriangles(), 0);
    // 47 slices of 4000 x 4000 voxels (96 MB each) are one block beyond the 4000 MB maximum:
    // refused before anything is allocated (a sparse file: its voxels are never read).
    Volume header{4000, 4000, 0, 8, {}};
    std::vector<unsigned char> bytes = RekBytes(header, 100, 100);
    PutLE(bytes, 6, 47, 2);
    const fs::path huge = WriteModel(Volume{1, 1, 1, 8, {0}}, "huge");
    WriteBytes(huge, bytes);
    fs::resize_file(huge, 2048 + uint64_t(4000) * 4000 * 47);
    EXPECT_EQ(MeshModel(huge, mesh), -1);
    EXPECT_TRUE(log.Has("more than the memory maximum of 41\n"));
    for (const fs::path& p : {shortFile, one, two, huge})
        fs::remove(p);
}

TEST(CTMeshing, TheBarShowsTheBlocksBegunWaveByWaveAndEscStopsTheRunBeforeTheNextWave)
{
    const fs::path path = WriteModel(Capsule(18, 100, 8), "capsule_progress");  // 48 blocks
    const int threads = omp_get_max_threads();
    omp_set_num_threads(4);
    {
        CScriptedEsc none(-1);
        CObjTriMesh mesh;
        ASSERT_EQ(MeshModel(path, mesh), 0);
        // One value a wave of eight blocks (two per thread), then the emptied bar.
        const std::vector<int>& shown = none.m_UI.m_Progress;
        ASSERT_EQ(shown.size(), 7u);
        EXPECT_EQ(shown.front(), 1);
        EXPECT_EQ(shown[1], 1000 * 8 / 48);
        EXPECT_EQ(shown[5], 1000 * 40 / 48);
        EXPECT_EQ(shown.back(), 0);
    }
    // ESC at the third wave: the run ends before it with the bar emptied and the output as it
    // was.
    CScriptedEsc esc(3);
    CObjTriMesh mesh;
    mesh.AddPoint(CQNLPt(1, 2, 3));
    EXPECT_THROW(MeshModel(path, mesh), CQNLCTMeshing::CCancelCalculationException);
    EXPECT_EQ(esc.m_UI.m_Progress, (std::vector<int>{1, 1000 * 8 / 48, 1000 * 16 / 48, 0}));
    EXPECT_EQ(mesh.GetNumPoints(), 1);
    EXPECT_EQ(mesh.GetNumTriangles(), 0);
    omp_set_num_threads(threads);
    fs::remove(path);
}
