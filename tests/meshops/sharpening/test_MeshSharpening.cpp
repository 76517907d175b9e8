// Sharpening and normal filtering: a rounded noisy box sharpened towards the true box, a smooth
// mesh without features, the exact minimum feature size, normal filtering of flat meshes and
// with no iterations, fixed points, the in-place filtering without status texts and with the
// same result on any thread count, real scans filtered and sharpened, and bad input.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "meshops/sharpening/CQNLMeshSharpening.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/meshops/sharpening/SharpeningFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Mean distance to the true box of the points within 0.3 of two of its faces (the rounded edges).
float EdgeZoneError(const CObjTriMesh& mesh)
{
    double sum = 0.0;
    int count = 0;
    for (const CQNLPt& p : mesh.m_Points) {
        const int near = (std::fabs(p.x) > 0.7f) + (std::fabs(p.y) > 0.7f) + (std::fabs(p.z) > 0.7f);
        if (near < 2)
            continue;
        sum += BoxDistance(p);
        ++count;
    }
    return count ? static_cast<float>(sum / count) : -1.0f;
}

// Largest distance of a result point from the source point it came from (colours hold the
// source indices).
float LargestMove(const CObjTriMesh& source, const CObjTriMesh& result)
{
    float largest = 0.0f;
    for (const CQNLPt& p : result.m_Points) {
        const CQNLPt& q = source.m_Points[static_cast<size_t>(p.colour)];
        largest = std::max(largest, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
    }
    return largest;
}

void NumberPoints(CObjTriMesh& mesh)
{
    for (size_t i = 0; i < mesh.m_Points.size(); ++i)
        mesh.m_Points[i].colour = static_cast<int>(i);
}

TEST(MeshSharpening, ARoundedNoisyBoxGetsSharperEdgesOnAnyThreadCount)
{
    CObjTriMesh box;
    MakeRoundedBox(box, 24, 0.2f, 0.004f);
    const float before = EdgeZoneError(box);
    CObjTriMesh work;
    work = box;
    CQNLMeshSharpening sharpening;
    ASSERT_EQ(sharpening.SharpenMesh(&work, CQNLMeshSharpening::SharpenParameters{}), 0);
    const float after = EdgeZoneError(work);
    EXPECT_LT(after, 0.7f * before) << before << " -> " << after;
    ExpectSoundMesh(work);
    EXPECT_EQ(CountEdges(work).open, 0) << "the box stays closed";
    // The detection and the neighbourhoods are built by threads: one thread gives the same.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    CObjTriMesh single;
    single = box;
    ASSERT_EQ(CQNLMeshSharpening().SharpenMesh(&single, CQNLMeshSharpening::SharpenParameters{}), 0);
    omp_set_num_threads(threads);
    EXPECT_TRUE(SameMesh(single, work));
    // The flat middles of the faces do not move.
    for (const CQNLPt& p : work.m_Points) {
        const CQNLPt& q = box.m_Points[static_cast<size_t>(p.colour)];
        if (std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)}) > 0.99f &&
            (std::fabs(q.x) < 0.5f) + (std::fabs(q.y) < 0.5f) + (std::fabs(q.z) < 0.5f) == 2)
            EXPECT_EQ(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.0f);
    }
}

TEST(MeshSharpening, ASmoothMeshHasNoFeatureAndKeepsEveryVertex)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 5, 2.0f);
    NumberPoints(sphere);
    CObjTriMesh work;
    work = sphere;
    CMonitorLogCapture log;
    CQNLMeshSharpening sharpening;
    ASSERT_EQ(sharpening.SharpenMesh(&work, CQNLMeshSharpening::SharpenParameters{}), 0);
    EXPECT_TRUE(log.Has("0/10242 absolute feature points, 0/20480 feature triangles\n")) << log.Text();
    ASSERT_EQ(work.GetNumPoints(), sphere.GetNumPoints());
    EXPECT_EQ(LargestMove(sphere, work), 0.0f);
}

TEST(MeshSharpening, AFeaturePartOfExactlyMinSizeStays)
{
    CObjTriMesh box;
    MakeRoundedBox(box, 16, 0.25f, 0.0f);
    const float radius = 1.5f * box.GetAverageEdgeLength();
    const float angle = 30.0f * 0.017453292f;
    CQNLMeshSharpening sharpening;
    ASSERT_EQ(sharpening.CalcFeatureFaces(&box, radius, angle, 0), 0);
    // The size of the one feature part, counted in list entries as the detection counts it.
    for (CQNLMeshTri& t : box.m_Triangles)
        t.flag = 0;
    std::vector<int> stack, component, sizes;
    for (int i = 0; i < box.GetNumTriangles(); ++i) {
        sharpening.CollectFeatureComponent(&box, i, stack, component);
        if (!component.empty())
            sizes.push_back(static_cast<int>(component.size()));
    }
    ASSERT_EQ(sizes.size(), 1u) << "the rounded edges and corners form one part";
    const auto features = [&](int minSize) {
        CQNLMeshSharpening s;
        s.CalcFeatureFaces(&box, radius, angle, minSize);
        return std::count(s.m_vFeature.begin(), s.m_vFeature.end(), 1);
    };
    const long all = features(0);
    EXPECT_GT(all, 0);
    EXPECT_EQ(features(sizes[0]), all);
    EXPECT_EQ(features(sizes[0] + 1), 0);
    // Point classes: inside the part 2, at its rim 1, elsewhere 0.
    sharpening.CalcFeatureFaces(&box, radius, angle, 0);
    int rim = 0, inner = 0;
    for (const CQNLPt& p : box.m_Points) {
        rim += p.state == 1;
        inner += p.state == 2;
    }
    EXPECT_GT(rim, 0);
    EXPECT_GT(inner, 0);
}

TEST(MeshSharpening, NormalFilteringKeepsFlatNormalsAndNoIterationChangesNothing)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 0.5f);
    CQNLMeshSharpening sharpening;
    ASSERT_EQ(sharpening.FilterNormalsByNeighbours(&sheet, 0.87266463f, 5), 0);
    for (const CQNLMeshTri& t : sheet.m_Triangles) {
        EXPECT_NEAR(t.nx, 0.0f, 1e-6f);
        EXPECT_NEAR(t.ny, 0.0f, 1e-6f);
        EXPECT_NEAR(t.nz, 1.0f, 1e-6f);
    }
    // Every triangle's neighbourhood holds the triangle itself, each neighbour once.
    for (int f = 0; f < sheet.GetNumTriangles(); ++f) {
        std::vector<int> list(sharpening.m_vNeighbours.begin() + sharpening.m_vNbStart[f],
                              sharpening.m_vNeighbours.begin() + sharpening.m_vNbEnd[f]);
        EXPECT_NE(std::find(list.begin(), list.end(), f), list.end());
        std::sort(list.begin(), list.end());
        EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    }
    CObjTriMesh box;
    MakeRoundedBox(box, 8, 0.3f, 0.01f);
    const CObjTriMesh before(box);
    ASSERT_EQ(sharpening.FilterNormalsByNeighbours(&box, 0.87266463f, 0), 0);
    for (size_t t = 0; t < box.m_Triangles.size(); ++t) {
        EXPECT_EQ(box.m_Triangles[t].nx, before.m_Triangles[t].nx);
        EXPECT_EQ(box.m_Triangles[t].nz, before.m_Triangles[t].nz);
    }
}

TEST(MeshSharpening, PointsOfStateZeroNeverMove)
{
    CObjTriMesh box;
    MakeRoundedBox(box, 10, 0.3f, 0.02f);
    CQNLMeshSharpening sharpening;
    ASSERT_EQ(sharpening.FilterNormalsByNeighbours(&box, 0.87266463f, 3), 0);
    for (CQNLPt& p : box.m_Points)
        p.state = p.z > 0.0f ? 1 : 0;
    const CObjTriMesh source(box);
    ASSERT_EQ(sharpening.UpdateVertices(&box, 4), 0);
    int moved = 0;
    for (const CQNLPt& p : box.m_Points) {
        const CQNLPt& q = source.m_Points[static_cast<size_t>(p.colour)];
        const float d = std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
        if (q.state == 0)
            EXPECT_EQ(d, 0.0f);
        else
            moved += d > 0.0f;
    }
    EXPECT_GT(moved, 0);
}

// A vertex pushed through its neighbours folds triangles over: no edge flip mends that, the
// fold-over pass moves the vertex back among its neighbours.
TEST(MeshSharpening, FilteringMendsAVertexPushedThroughItsNeighbours)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 8, 8, 1.0f);
    NumberPoints(sheet);
    sheet.m_Points[40].x += 1.4f; // (4, 4) beyond (5, 4)
    sheet.CalcNormals();
    ASSERT_GT(CountFoldOvers(sheet), 0);
    CObjTriMesh filtered;
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLMeshSharpening().FilterMesh(&sheet, 0.87266463f, 10, 5, &filtered), 0);
    ExpectSoundMesh(filtered);
    EXPECT_TRUE(log.Has("  removed 1 fold-overs\n")) << log.Text();
    for (const CQNLPt& p : filtered.m_Points) {
        EXPECT_EQ(p.z, 0.0f);
        if (p.colour != 40)
            EXPECT_EQ(p.x, sheet.m_Points[static_cast<size_t>(p.colour)].x);
    }
}

TEST(MeshSharpening, FilterMeshInPlaceShowsNothingLogsItsPassesAndIgnoresTheThreadCount)
{
    CObjTriMesh box;
    MakeRoundedBox(box, 16, 0.2f, 0.01f);
    HeadlessUI().Reset();
    CMonitorLogCapture log;
    CObjTriMesh once(box), many(box);
    CQNLMeshSharpening sharpening;
    sharpening.m_bShowProgress = false;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(sharpening.FilterMesh(&once, 0.87266463f, 10, 5, &once), 0);
    omp_set_num_threads(std::max(threads, 3));
    ASSERT_EQ(sharpening.FilterMesh(&many, 0.87266463f, 10, 5, &many), 0);
    omp_set_num_threads(threads);
    EXPECT_TRUE(SameMesh(once, many));
    for (const std::string& text : HeadlessUI().m_StatusText)
        EXPECT_EQ(text, "");
    EXPECT_TRUE(HeadlessUI().m_Progress.empty());
    for (const char* line : {"iter = 0\n", "iter = 4\n", "  removed 0 needles\n", "  removed 0 caps\n",
                             "  removed 0 fold-overs\n"})
        EXPECT_TRUE(log.Has(line)) << line;
    ExpectSoundMesh(once);
    EXPECT_LT(LargestMove(box, once), 0.05f);
    EXPECT_FALSE(SameMesh(once, box));
}

TEST(MeshSharpening, BadInputFailsAndLeavesTheSource)
{
    CQNLMeshSharpening sharpening;
    CObjTriMesh empty, out;
    EXPECT_EQ(sharpening.FilterMesh(&empty, 0.87266463f, 10, 5, &out), -1);
    EXPECT_EQ(sharpening.SharpenMesh(&empty, CQNLMeshSharpening::SharpenParameters{}), -1);
    CObjTriMesh box;
    MakeRoundedBox(box, 4, 0.3f, 0.0f);
    box.m_Points[5].y = std::nanf("");
    const CObjTriMesh source(box);
    EXPECT_EQ(sharpening.FilterMesh(&box, 0.87266463f, 10, 5, &out), -1);
    EXPECT_EQ(sharpening.SharpenMesh(&box, CQNLMeshSharpening::SharpenParameters{}), -1);
    EXPECT_EQ(box.m_Points[6].x, source.m_Points[6].x);
}

// Real scans, filtered with the offset module's values and sharpened with the command's
// defaults (most triangles of these coarse scans count as features). The results pass the mesh
// checks: no multi-edge, every edge run both ways, no fold-over (the intraoral scan arrives with
// 25). Moves stay below the bounds in average edge lengths (the largest ones are border corners
// with two triangles, which move like any other vertex).
TEST(MeshSharpening, RealScansFilteredAndSharpened)
{
    QNL_REQUIRE_SHARED_DATA();
    struct Case {
        const char* file;
        float filterBound;  // largest move in average edge lengths
        float sharpenBound;
    };
    for (const Case& c : {Case{"dental/lower_full_16k.stl", 1.0f, 4.0f}, Case{"dental/upper_ios_100k.stl", 2.0f, 3.0f}}) {
        SCOPED_TRACE(c.file);
        CObjTriMesh scan;
        ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath(c.file), &scan), 0);
        NumberPoints(scan);
        const float length = scan.GetAverageEdgeLength();
        CObjTriMesh filtered;
        CQNLMeshSharpening sharpening;
        ASSERT_EQ(sharpening.FilterMesh(&scan, 0.87266463f, 10, 5, &filtered), 0);
        ExpectSoundMesh(filtered);
        // The repair of the intraoral scan's bad edges sorts by threads: one thread gives the same.
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        CObjTriMesh single;
        ASSERT_EQ(CQNLMeshSharpening().FilterMesh(&scan, 0.87266463f, 10, 5, &single), 0);
        omp_set_num_threads(threads);
        EXPECT_TRUE(SameMesh(single, filtered));
        const float filterMove = LargestMove(scan, filtered);
        EXPECT_LT(filterMove, c.filterBound * length);
        CObjTriMesh sharpened;
        sharpened = scan;
        ASSERT_EQ(sharpening.SharpenMesh(&sharpened, CQNLMeshSharpening::SharpenParameters{}), 0);
        ExpectSoundMesh(sharpened);
        const float sharpenMove = LargestMove(scan, sharpened);
        EXPECT_LT(sharpenMove, c.sharpenBound * length);
        std::printf("%s: average edge %.3f mm; largest move: filter %.3f mm, sharpen %.3f mm\n", c.file, length,
                    filterMove, sharpenMove);
    }
}

} // namespace
