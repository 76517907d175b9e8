// Construction of the mesh grid: box, cube counts, cube size rules, and the cube contents
// against a serial reference built from the triangle-box overlap test.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include <omp.h>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/QnlCubeHash.h"
#include "geometry/grids/QnlTriBoxLanes.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"
#include "tests/support/LogCapture.h"

using namespace meshgrid_test;

namespace {

// Every cube with its triangles in the order a serial build over the triangles creates them.
struct ReferenceGrid {
    std::vector<std::tuple<int, int, int>> order;
    std::map<std::tuple<int, int, int>, std::vector<int>> triangles;
};

ReferenceGrid BuildReference(const CObjTriMesh& mesh, const CQNLMeshGrid& grid)
{
    CQNLMathCore math;
    float box[6];
    grid.GetGridBox(box);
    int n[3];
    grid.GetCubeCounts(n[0], n[1], n[2]);
    const float size = grid.GetCubeSize();
    const float sizes[3] = {size, size, size};
    ReferenceGrid ref;
    for (size_t t = 0; t < mesh.m_Triangles.size(); ++t) {
        const CQNLMeshTri& T = mesh.m_Triangles[t];
        int lo[3], hi[3];
        bool finite = true;
        for (int a = 0; a < 3; ++a) {
            float mn = Pos(mesh, T, 0)[a], mx = mn;
            for (int k = 1; k < 3; ++k) {
                mn = std::min(mn, Pos(mesh, T, k)[a]);
                mx = std::max(mx, Pos(mesh, T, k)[a]);
            }
            finite = finite && std::isfinite(mn) && std::isfinite(mx);
            lo[a] = std::max(0, static_cast<int>(std::floor((mn - box[2 * a]) / size)));
            hi[a] = std::min(n[a] - 1, static_cast<int>(std::floor((mx - box[2 * a]) / size)));
        }
        if (!finite)
            continue; // left out
        for (int i = lo[0]; i <= hi[0]; ++i)
            for (int j = lo[1]; j <= hi[1]; ++j)
                for (int k = lo[2]; k <= hi[2]; ++k) {
                    const float corner[3] = {box[0] + i * size, box[2] + j * size, box[4] + k * size};
                    if (!math.TriangleBoxOverlap(corner, sizes, Pos(mesh, T, 0), Pos(mesh, T, 1),
                                                 Pos(mesh, T, 2)))
                        continue;
                    const auto key = std::make_tuple(i, j, k);
                    auto& list = ref.triangles[key];
                    if (list.empty())
                        ref.order.push_back(key);
                    list.push_back(static_cast<int>(t));
                }
    }
    return ref;
}

// The first `count` triangles of a wavy sheet (999 builds serially, 1000 in parallel).
std::unique_ptr<CObjTriMesh> SheetOfTriangles(int count)
{
    std::unique_ptr<CObjTriMesh> mesh = WavySheet(23, 0.5f, 1.5f);
    mesh->m_Triangles.resize(count);
    mesh->CalcBoundingBox();
    return mesh;
}

// Two copies of the 20480-triangle sphere far apart: a grid of far more cubes than overlaps.
std::unique_ptr<CObjTriMesh> TwoSpheresApart()
{
    const std::unique_ptr<CObjTriMesh> sphere = IcoSphere(10.0f, 5);
    std::vector<std::vector<float>> soup;
    for (const float shift : {0.0f, 60.0f})
        for (const CQNLMeshTri& T : sphere->m_Triangles) {
            std::vector<float> t;
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& P = sphere->m_Points[T.v[k]];
                t.insert(t.end(), {P.x + shift, P.y + shift, P.z + shift});
            }
            soup.push_back(t);
        }
    return SoupMesh(soup);
}

} // namespace

// The cubes, their creation order and their triangle lists equal the serial reference, on
// both sides of the 1000-triangle threshold of the parallel build, with the cubes created
// over a table of the grid's cubes (in one pass on one or two threads for the small meshes, by
// several threads for the largest sphere) and, for a grid of far more cubes than overlaps, by
// the workers' parts of the hash buckets (the two spheres apart). The smallest cube size gives more than 64
// cubes along an axis (cubes chained in one hash bucket) and more cubes than the first
// reservation, so the cube storage moves while chains point into it.
TEST(MeshGridBuild, CubesMatchSerialReference)
{
    std::vector<std::unique_ptr<CObjTriMesh>> meshes;
    meshes.push_back(SheetOfTriangles(999));
    meshes.push_back(SheetOfTriangles(1000));
    meshes.push_back(IcoSphere(10.0f, 4));
    meshes.push_back(IcoSphere(10.0f, 5));
    meshes.push_back(TwoSpheresApart());
    for (const auto& mesh : meshes) {
        for (float factor : {0.7f, 3.0f, 0.15f}) {
            if (factor < 0.5f && mesh->GetNumTriangles() > 10000)
                continue; // the smaller meshes cover the smallest cubes; the reference is slow here
            SCOPED_TRACE(testing::Message() << mesh->GetNumTriangles() << " triangles, cube "
                                            << factor << " x edge");
            CQNLMeshGrid grid(mesh.get(), factor * AverageEdge(*mesh));
            const ReferenceGrid ref = BuildReference(*mesh, grid);
            ASSERT_EQ(grid.GetNumCubes(), static_cast<int>(ref.order.size()));
            int first = 0;
            for (const auto& key : ref.order) {
                const CMeshGridCube* cube = grid.FindCube(std::get<0>(key), std::get<1>(key), std::get<2>(key));
                ASSERT_NE(cube, nullptr);
                const std::vector<int>& expected = ref.triangles.at(key);
                EXPECT_EQ(cube->first, first); // cube storage follows creation order
                ASSERT_EQ(cube->count, static_cast<int>(expected.size()));
                EXPECT_EQ(std::vector<int>(grid.GetCubeTriangles(*cube),
                                           grid.GetCubeTriangles(*cube) + cube->count),
                          expected);
                first += cube->count;
            }
        }
    }
}

TEST(MeshGridBuild, BoxAndCubeCounts)
{
    std::unique_ptr<CObjTriMesh> mesh = SoupMesh({{0, 0, 0, 10, 0, 0, 0, 4.5f, 2}});
    float mb[6];
    mesh->GetBoundingBox(mb[0], mb[1], mb[2], mb[3], mb[4], mb[5]);
    const float nan = std::nanf("");
    // cube size given -> cube size used
    const std::vector<std::pair<float, float>> sizes = {
        {2.0f, 2.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {-3.0f, 1.0f}, {nan, 1.0f}};
    for (const auto& [given, used] : sizes) {
        SCOPED_TRACE(given);
        CQNLMeshGrid grid(mesh.get(), given);
        EXPECT_EQ(grid.GetCubeSize(), used);
        float box[6];
        grid.GetGridBox(box);
        int n[3];
        grid.GetCubeCounts(n[0], n[1], n[2]);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(box[2 * a], mb[2 * a] - 0.001f * used);
            EXPECT_EQ(box[2 * a + 1], mb[2 * a + 1] + 0.001f * used);
            EXPECT_EQ(n[a], static_cast<int>(std::ceil((box[2 * a + 1] - box[2 * a]) / used)));
        }
        EXPECT_GT(grid.GetNumCubes(), 0);
    }
}

// A mesh without triangles gives a grid without cubes on which every query finds nothing.
TEST(MeshGridBuild, EmptyMeshAnswersNothing)
{
    CObjTriMesh mesh;
    mesh.CalcBoundingBox();
    CQNLMeshGrid grid(&mesh, 1.0f);
    EXPECT_EQ(grid.GetNumCubes(), 0);
    const float P[3] = {0, 0, 0}, d[3] = {1, 0, 0}, E[3] = {0.5f, 0, 0};
    float s, t, dist, hit[3];
    int code, tri = 5;
    EXPECT_EQ(grid.FindClosestTriangle(P, 100.0f, s, t, dist, code, 0), nullptr);
    grid.FirstHitOnRay(P, d, tri, hit);
    EXPECT_EQ(tri, -1);
    EXPECT_EQ(grid.FirstHitOnSegment(P, E, tri, hit), -1);
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    grid.GetTrianglesOnLine(P, d, tris, codes, pts);
    EXPECT_TRUE(tris.empty());
}

// A triangle outside a stale stored box overlaps no cube: it is reported in the log and no
// query finds it, while the others still are found.
TEST(MeshGridBuild, TriangleOutsideStaleBoxIsReportedAndInvisible)
{
    std::unique_ptr<CObjTriMesh> mesh =
        SoupMesh({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {50, 50, 0, 51, 50, 0, 50, 51, 0}});
    mesh->SetBoundingBox(0, 1, 0, 1, -0.5f, 0.5f);
    CQNLMonitor::GetInstance()->m_bEnabled = true;
    CMonitorLogCapture log;
    CQNLMeshGrid grid(mesh.get(), 0.5f);
    EXPECT_TRUE(log.Has("Grid insertion: 1 triangles not inserted !\n"));
    const float near0[3] = {0.2f, 0.2f, 0.1f}, near1[3] = {50.2f, 50.2f, 0.1f};
    float s, t, dist;
    int code;
    EXPECT_EQ(grid.FindClosestTriangle(near0, 1.0f, s, t, dist, code, 0), &mesh->m_Triangles[0]);
    // Only the inserted triangle, 70 away, is found next to the invisible one.
    EXPECT_EQ(grid.FindClosestTriangle(near1, 100.0f, s, t, dist, code, 0), &mesh->m_Triangles[0]);
    // Nor does a ray from inside the box find it, before or after the ray tree is built (the
    // tree holds only the triangles the cubes list).
    const float from[3] = {0.9f, 0.9f, 0.2f}, along[3] = {49.3f, 49.3f, -0.2f};
    for (int prepared = 0; prepared < 2; ++prepared) {
        if (prepared)
            grid.PrepareRays();
        int tri = 0;
        float hit[3];
        grid.FirstHitOnRay(from, along, tri, hit);
        EXPECT_EQ(tri, -1) << "prepared " << prepared;
        EXPECT_FALSE(grid.HitsOnRay(from, along)) << "prepared " << prepared;
    }
}

// Corners that are not numbers or not finite, and triangles hanging over the edges of a stale
// box: each triangle's cube range follows the one-by-one minimum and maximum (a corner that is
// not a number after the first is passed over, a first one leaves the triangle out) and is
// clamped to the grid, as the serial reference finds it, and the left-out ones are reported.
TEST(MeshGridBuild, OddCornersAndStaleBoxMatchSerialReference)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::unique_ptr<CObjTriMesh> mesh = SoupMesh({
        {0.5f, 0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 0.5f, 1.5f, 0.5f},  // inside
        {nan, 0.5f, 0.5f, 2.5f, 0.5f, 0.5f, 0.5f, 2.5f, 0.5f},   // first corner not a number: out
        {0.5f, 0.5f, 0.5f, nan, 0.5f, 0.5f, 2.5f, 2.5f, 0.5f},   // second: passed over
        {0.5f, 0.5f, 1.5f, 2.5f, 0.5f, 1.5f, 0.5f, nan, 1.5f},   // third: passed over
        {0.5f, 0.5f, 2.5f, inf, 0.5f, 2.5f, 0.5f, 2.5f, 2.5f},   // not finite: out
        {-3.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.5f, 0.5f}, // over the low face
        {3.5f, 3.5f, 3.5f, 9.0f, 3.5f, 3.5f, 3.5f, 9.0f, 3.5f},  // over the high faces
        {-2.5f, -2.5f, 0.5f, 1.5f, 0.5f, 0.5f, 0.5f, 1.5f, 0.5f},  // over the low edge
        {-2.5f, -2.5f, 0.5f, -1.5f, 0.5f, 0.5f, 0.5f, -1.5f, 0.5f}, // beside the box: out
    });
    mesh->SetBoundingBox(0, 4, 0, 4, 0, 4);
    CQNLMonitor::GetInstance()->m_bEnabled = true;
    CMonitorLogCapture log;
    CQNLMeshGrid grid(mesh.get(), 1.0f);
    EXPECT_TRUE(log.Has("Grid insertion: 5 triangles not inserted !\n")) << log.Text();
    const ReferenceGrid ref = BuildReference(*mesh, grid);
    ASSERT_EQ(grid.GetNumCubes(), static_cast<int>(ref.order.size()));
    for (const auto& key : ref.order) {
        const CMeshGridCube* cube = grid.FindCube(std::get<0>(key), std::get<1>(key), std::get<2>(key));
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(std::vector<int>(grid.GetCubeTriangles(*cube), grid.GetCubeTriangles(*cube) + cube->count),
                  ref.triangles.at(key));
    }
}

// A grid whose box holds far more cubes than are occupied, yet few enough for the cube table
// (over a million overlaps in one cube): its dense index stays empty, so cubes are found
// through the hash chains, which the table builds link. Five cubes share one bucket; each is
// found with its own triangle, on one thread and on all.
TEST(MeshGridBuild, SparseTableGridFindsCubesSharingABucket)
{
    constexpr int kFiller = 1100000;
    constexpr float kSide = 162.0f;
    auto mesh = std::make_unique<CObjTriMesh>();
    // A tiny triangle's corners inside cube (i, j, k) of unit cubes from the grid box's low
    // corner (about the origin until the box is known).
    float box[6] = {0, 0, 0, 0, 0, 0};
    auto addIn = [&](int i, int j, int k) {
        const float x = box[0] + i, y = box[2] + j, z = box[4] + k;
        const int a = AddTestPoint(*mesh, x + 0.3f, y + 0.3f, z + 0.5f);
        AddTestPoint(*mesh, x + 0.7f, y + 0.3f, z + 0.5f);
        AddTestPoint(*mesh, x + 0.3f, y + 0.7f, z + 0.5f);
        return a;
    };
    const int a = addIn(0, 0, 0);
    AddTestTriangle(*mesh, a, a + 1, a + 2);
    mesh->SetBoundingBox(0, kSide, 0, kSide, 0, kSide);
    int n[3];
    {
        CQNLMeshGrid probe(mesh.get(), 1.0f);
        probe.GetGridBox(box);
        probe.GetCubeCounts(n[0], n[1], n[2]);
        ASSERT_NE(probe.FindCube(0, 0, 0), nullptr);
    }
    mesh->m_Triangles.reserve(kFiller + 8);
    for (int t = 1; t < kFiller; ++t)
        AddTestTriangle(*mesh, a, a + 1, a + 2);
    const size_t gridCubes = static_cast<size_t>(n[0]) * n[1] * n[2];
    constexpr int kShared = 5;
    const size_t total = kFiller + kShared;
    // The fixture's premises: more than 64 k blocks of 4 x 4 x 4 cubes, and at most four grid
    // cubes per overlap (and 64 k more).
    ASSERT_GT((n[0] + 3) / 4 * ((n[1] + 3) / 4) * ((n[2] + 3) / 4), 65536);
    ASSERT_LE(gridCubes, 4 * total + 65536);
    // The first bucket that kShared cubes (other than the filler's) fall into.
    const int bits = QnlCubeHash::BitsFor(static_cast<long long>(total));
    std::vector<int> inBucket(size_t{1} << bits, 0);
    std::vector<std::array<int, 3>> shared;
    int bucket = -1;
    for (int i = 0; i < n[0] && bucket < 0; ++i)
        for (int j = 0; j < n[1] && bucket < 0; ++j)
            for (int k = 1; k < n[2] && bucket < 0; ++k) {
                const int b = QnlCubeHash::Of(i, j, k, bits);
                if (++inBucket[static_cast<size_t>(b)] == kShared)
                    bucket = b;
            }
    ASSERT_GE(bucket, 0);
    for (int i = 0; i < n[0] && static_cast<int>(shared.size()) < kShared; ++i)
        for (int j = 0; j < n[1]; ++j)
            for (int k = 1; k < n[2]; ++k)
                if (QnlCubeHash::Of(i, j, k, bits) == bucket && static_cast<int>(shared.size()) < kShared)
                    shared.push_back({i, j, k});
    for (const auto& c : shared) {
        const int p = addIn(c[0], c[1], c[2]);
        AddTestTriangle(*mesh, p, p + 1, p + 2);
    }
    const int threadsBefore = omp_get_max_threads();
    for (int threads : {1, threadsBefore}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        omp_set_num_threads(threads);
        CQNLMeshGrid grid(mesh.get(), 1.0f);
        omp_set_num_threads(threadsBefore);
        ASSERT_EQ(grid.GetNumCubes(), 1 + kShared);
        const CMeshGridCube* filler = grid.FindCube(0, 0, 0);
        ASSERT_NE(filler, nullptr);
        EXPECT_EQ(filler->count, kFiller);
        for (int s = 0; s < kShared; ++s) {
            const CMeshGridCube* cube = grid.FindCube(shared[s][0], shared[s][1], shared[s][2]);
            ASSERT_NE(cube, nullptr) << "cube " << s;
            ASSERT_EQ(cube->count, 1);
            EXPECT_EQ(*grid.GetCubeTriangles(*cube), kFiller + s);
        }
    }
}

// The four-lane triangle-box test answers as the scalar one for every cube and lane, on cubes
// of an exact and an inexact size about an inexact origin: triangles lying in cube faces,
// edges along cube edges and faces, vertices on corners, a hair (one ulp) in or out of a face,
// degenerate triangles (a segment, a point, two vertices alike), slivers, planes through cube
// corners, coordinates whose products overflow, and lattice triangles of half and whole cube
// steps with and without a one-ulp nudge. Each triangle meets the 27 cubes about its first
// vertex's cube and the cube two steps off, in four rotations so that every cube goes through
// every lane.
TEST(TriBoxLanes, AnswersAsTheScalarTestLaneByLane)
{
    CQNLMathCore math;
    int accepted = 0, rejected = 0;
    for (const float s : {1.0f, 0.3f}) {
        const float o[3] = {-10.1f, 3.7f, 0.05f};
        const auto at = [&](int a, float steps) { return o[a] + steps * s; };
        const auto up = [](float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); };
        const auto down = [](float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); };
        using Tri = std::array<std::array<float, 3>, 3>;
        std::vector<Tri> tris = {
            // In the face plane z = 1 of cube (0, 0, 0) and just above and below it.
            {{{at(0, 0.2f), at(1, 0.2f), at(2, 1)}, {at(0, 0.8f), at(1, 0.3f), at(2, 1)}, {at(0, 0.5f), at(1, 0.9f), at(2, 1)}}},
            {{{at(0, 0.2f), at(1, 0.2f), up(at(2, 1))}, {at(0, 0.8f), at(1, 0.3f), up(at(2, 1))}, {at(0, 0.5f), at(1, 0.9f), up(at(2, 1))}}},
            {{{at(0, 0.2f), at(1, 0.2f), down(at(2, 1))}, {at(0, 0.8f), at(1, 0.3f), down(at(2, 1))}, {at(0, 0.5f), at(1, 0.9f), down(at(2, 1))}}},
            // An edge along a cube edge, the rest leaning away.
            {{{at(0, 1), at(1, 0), at(2, 1)}, {at(0, 1), at(1, 1), at(2, 1)}, {at(0, 1.7f), at(1, 0.4f), at(2, 1.6f)}}},
            // An edge lying in a face, the triangle standing off it.
            {{{at(0, 0.3f), at(1, 0.5f), at(2, 0)}, {at(0, 0.7f), at(1, 0.5f), at(2, 0)}, {at(0, 0.5f), at(1, 0.5f), at(2, -0.8f)}}},
            // One vertex on a cube corner.
            {{{at(0, 1), at(1, 1), at(2, 1)}, {at(0, 1.9f), at(1, 1.2f), at(2, 1.4f)}, {at(0, 1.3f), at(1, 1.8f), at(2, 1.9f)}}},
            {{{up(at(0, 1)), up(at(1, 1)), up(at(2, 1))}, {at(0, 1.9f), at(1, 1.2f), at(2, 1.4f)}, {at(0, 1.3f), at(1, 1.8f), at(2, 1.9f)}}},
            // The plane x + y + z = 2 steps through cube corners.
            {{{at(0, 2), at(1, 0), at(2, 0)}, {at(0, 0), at(1, 2), at(2, 0)}, {at(0, 0), at(1, 0), at(2, 2)}}},
            // Degenerate: a segment along a cube edge, a point on a corner, a point inside, two alike.
            {{{at(0, 0), at(1, 1), at(2, 1)}, {at(0, 0.5f), at(1, 1), at(2, 1)}, {at(0, 1), at(1, 1), at(2, 1)}}},
            {{{at(0, 1), at(1, 1), at(2, 0)}, {at(0, 1), at(1, 1), at(2, 0)}, {at(0, 1), at(1, 1), at(2, 0)}}},
            {{{at(0, 0.5f), at(1, 0.5f), at(2, 0.5f)}, {at(0, 0.5f), at(1, 0.5f), at(2, 0.5f)}, {at(0, 0.5f), at(1, 0.5f), at(2, 0.5f)}}},
            {{{at(0, 0.1f), at(1, 1), at(2, 0.2f)}, {at(0, 0.1f), at(1, 1), at(2, 0.2f)}, {at(0, 0.9f), at(1, 1.5f), at(2, 0.2f)}}},
            // Slivers nearly along an axis, across a face.
            {{{at(0, -0.5f), at(1, 0.5f), at(2, 1)}, {at(0, 1.5f), at(1, 0.5f), up(at(2, 1))}, {at(0, 1.5f), up(at(1, 0.5f)), at(2, 1)}}},
            {{{at(0, 0.5f), at(1, 1), at(2, -0.5f)}, {at(0, 0.5f), at(1, 1), at(2, 1.5f)}, {up(at(0, 0.5f)), down(at(1, 1)), at(2, 0.5f)}}},
            // Products that overflow: a far vertex.
            {{{at(0, 0.5f), at(1, 0.5f), at(2, 0.5f)}, {3e38f, at(1, 0.5f), at(2, 0.5f)}, {at(0, 0.5f), -3e38f, 3e38f}}},
        };
        // Lattice triangles of half steps, some nudged by an ulp.
        std::mt19937 rng(115);
        std::uniform_int_distribution<int> half(-2, 4), nudge(-1, 1);
        for (int r = 0; r < 600; ++r) {
            Tri T;
            for (auto& V : T)
                for (int a = 0; a < 3; ++a) {
                    V[a] = at(a, 0.5f * static_cast<float>(half(rng)));
                    const int d = r % 2 ? nudge(rng) : 0;
                    V[a] = d > 0 ? up(V[a]) : d < 0 ? down(V[a]) : V[a];
                }
            tris.push_back(T);
        }
        for (size_t t = 0; t < tris.size(); ++t) {
            const float* A = tris[t][0].data();
            const float* B = tris[t][1].data();
            const float* C = tris[t][2].data();
            std::vector<std::array<int, 3>> cubes;
            const int c[3] = {static_cast<int>(std::floor((A[0] - o[0]) / s)), static_cast<int>(std::floor((A[1] - o[1]) / s)),
                              static_cast<int>(std::floor((A[2] - o[2]) / s))};
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    for (int k = -1; k <= 1; ++k)
                        cubes.push_back({c[0] + i, c[1] + j, c[2] + k});
            cubes.push_back({c[0] + 2, c[1], c[2]});
            const float sizes[3] = {s, s, s};
            for (int rot = 0; rot < 4; ++rot)
                for (size_t b = 0; b < cubes.size(); b += 4) {
                    float x[4], y[4], z[4];
                    for (int l = 0; l < 4; ++l) {
                        const std::array<int, 3>& q = cubes[(b + static_cast<size_t>((l + rot) % 4)) % cubes.size()];
                        x[l] = o[0] + q[0] * s;
                        y[l] = o[1] + q[1] * s;
                        z[l] = o[2] + q[2] * s;
                    }
                    const int hits = QnlTriBoxLanes::Overlaps(x, y, z, s, A, B, C);
                    for (int l = 0; l < 4; ++l) {
                        const float corner[3] = {x[l], y[l], z[l]};
                        const bool want = math.TriangleBoxOverlap(corner, sizes, A, B, C);
                        ASSERT_EQ((hits >> l & 1) != 0, want)
                            << "cube size " << s << ", triangle " << t << ", lane " << l << ", cube corner " << x[l]
                            << " " << y[l] << " " << z[l];
                        ++(want ? accepted : rejected);
                    }
                }
        }
    }
    // Both answers are given often, the touching cases among them.
    EXPECT_GT(accepted, 5000);
    EXPECT_GT(rejected, 5000);
}
