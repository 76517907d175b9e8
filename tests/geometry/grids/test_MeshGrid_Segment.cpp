// Triangles crossed by segments and lines, also from many threads at once, and triangles cut
// by planes, against brute force.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <omp.h>

#include "tests/geometry/grids/MeshGridTestMeshes.h"

using namespace meshgrid_test;

namespace {

struct Crossings {
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    bool operator==(const Crossings&) const = default;
};

// Every triangle the segment crosses, with code and point, by brute force.
std::map<const CQNLMeshTri*, std::pair<int, std::vector<float>>>
BruteSegment(const CObjTriMesh& mesh, const float* P, const float* E)
{
    CQNLMathCore math;
    std::map<const CQNLMeshTri*, std::pair<int, std::vector<float>>> out;
    for (const CQNLMeshTri& T : mesh.m_Triangles) {
        float X[3];
        int code;
        if (math.IntersectSegmentTriangle(P, E, Pos(mesh, T, 0), Pos(mesh, T, 1), Pos(mesh, T, 2), X,
                                          &code))
            out[&T] = {code, std::vector<float>(X, X + 3)};
    }
    return out;
}

void RandomSegments(int n, unsigned seed, std::vector<float>& P, std::vector<float>& E)
{
    std::mt19937 rng(seed);
    P.resize(3 * n);
    E.resize(3 * n);
    for (int i = 0; i < n; ++i) {
        RandomPoint(rng, -16.0f, 16.0f, &P[3 * i]);
        RandomPoint(rng, -16.0f, 16.0f, &E[3 * i]);
    }
}

} // namespace

TEST(MeshGridSegment, RandomSegmentsMatchBruteForce)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    std::vector<float> P, E;
    RandomSegments(300, 31, P, E);
    size_t total = 0;
    for (int i = 0; i < 300; ++i) {
        Crossings flags, marks;
        grid.GetTrianglesOnSegment(&P[3 * i], &E[3 * i], flags.tris, flags.codes, flags.pts);
        grid.GetTrianglesOnSegmentMT(&P[3 * i], &E[3 * i], marks.tris, marks.codes, marks.pts);
        EXPECT_EQ(flags, marks); // both forms list the same crossings in the same order
        const auto ref = BruteSegment(*mesh, &P[3 * i], &E[3 * i]);
        ASSERT_EQ(flags.tris.size(), ref.size()) << "segment " << i;
        for (size_t k = 0; k < flags.tris.size(); ++k) {
            const auto it = ref.find(flags.tris[k]);
            ASSERT_NE(it, ref.end());
            EXPECT_EQ(flags.codes[k], it->second.first);
            EXPECT_EQ(std::vector<float>(&flags.pts[3 * k], &flags.pts[3 * k + 3]), it->second.second);
        }
        total += ref.size();
    }
    EXPECT_GT(total, 200u);
    for (const CQNLMeshTri& T : mesh->m_Triangles)
        ASSERT_EQ(T.flag, 0);
}

// Through a closed surface: an even number of crossings, each triangle once, in walk order.
TEST(MeshGridSegment, ThroughClosedSurface)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 3);
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    const float P[3] = {-15.0f, 0.31f, 0.17f}, E[3] = {15.0f, -0.2f, 0.4f};
    Crossings c;
    grid.GetTrianglesOnSegment(P, E, c.tris, c.codes, c.pts);
    ASSERT_EQ(c.tris.size(), 2u);
    EXPECT_NE(c.tris[0], c.tris[1]);
    EXPECT_LT(c.pts[0], c.pts[3]); // the walk meets x = -10 first

    // A triangle flagged 1 on entry is left out; other flags are tested and reset to 0.
    c.tris[0]->flag = 1;
    c.tris[1]->flag = 5;
    Crossings again;
    grid.GetTrianglesOnSegment(P, E, again.tris, again.codes, again.pts);
    ASSERT_EQ(again.tris.size(), 1u);
    EXPECT_EQ(again.tris[0], c.tris[1]);
    EXPECT_EQ(c.tris[0]->flag, 1);
    EXPECT_EQ(c.tris[1]->flag, 0);

    // The line query lists the crossings from the box face reported first (x-minimum), here
    // against the direction.
    const float dir[3] = {-1.0f, 0.0f, 0.0f}, onLine[3] = {3.0f, 0.31f, 0.17f};
    Crossings line;
    grid.GetTrianglesOnLine(onLine, dir, line.tris, line.codes, line.pts);
    ASSERT_EQ(line.tris.size(), 2u);
    EXPECT_NEAR(line.pts[0], -10.0f, 0.2f);
    EXPECT_NEAR(line.pts[3], 10.0f, 0.2f);
    const float missing[3] = {0.0f, 40.0f, 0.0f}, alongX[3] = {1.0f, 0.0f, 0.0f};
    Crossings none;
    grid.GetTrianglesOnLine(missing, alongX, none.tris, none.codes, none.pts);
    EXPECT_TRUE(none.tris.empty());
}

// 64 OpenMP threads (more than 32, whatever the machine) call the thread-safe forms at once
// and get exactly the serial answers. The static schedule hands chunks to every thread of the
// team, so threads above 31 query even when a loaded machine runs a few threads only at a time.
TEST(MeshGridSegment, SixtyFourThreadsMatchSerial)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    const int n = 3000;
    std::vector<float> P, E;
    RandomSegments(n, 37, P, E);
    std::vector<Crossings> serial(n), segments(n), lines(n), serialLines(n);
    for (int i = 0; i < n; ++i) {
        Crossings& s = serial[i];
        grid.GetTrianglesOnSegment(&P[3 * i], &E[3 * i], s.tris, s.codes, s.pts);
        const float d[3] = {E[3 * i] - P[3 * i], E[3 * i + 1] - P[3 * i + 1], E[3 * i + 2] - P[3 * i + 2]};
        Crossings& l = serialLines[i];
        grid.GetTrianglesOnLine(&P[3 * i], d, l.tris, l.codes, l.pts);
    }
    std::atomic<int> highestThread{0};
    std::atomic<int> failures{0};
#pragma omp parallel for num_threads(64) schedule(static, 5)
    for (int i = 0; i < n; ++i) {
        int seen = highestThread.load();
        while (omp_get_thread_num() > seen && !highestThread.compare_exchange_weak(seen, omp_get_thread_num())) {
        }
        try {
            Crossings& s = segments[i];
            grid.GetTrianglesOnSegmentMT(&P[3 * i], &E[3 * i], s.tris, s.codes, s.pts);
            const float d[3] = {E[3 * i] - P[3 * i], E[3 * i + 1] - P[3 * i + 1], E[3 * i + 2] - P[3 * i + 2]};
            Crossings& l = lines[i];
            grid.GetTrianglesOnLine(&P[3 * i], d, l.tris, l.codes, l.pts);
        } catch (...) {
            ++failures;
        }
    }
    ASSERT_GE(highestThread.load(), 32) << "the run did not reach thread number 32";
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(segments, serial);
    EXPECT_EQ(lines, serialLines);
}

TEST(MeshGridPlane, RandomPlanesMatchBruteForce)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    CQNLMathCore math;
    std::mt19937 rng(41);
    for (int i = 0; i < 40; ++i) {
        float Q[3], n[3];
        RandomPoint(rng, -9.0f, 9.0f, Q);
        RandomDirection(rng, n);
        std::vector<CQNLMeshTri*> out;
        grid.GetTrianglesOnPlane(Q, n, out);
        std::vector<CQNLMeshTri*> ref;
        for (CQNLMeshTri& T : mesh->m_Triangles) {
            int positive = 0;
            for (int k = 0; k < 3; ++k)
                positive += math.SignedPlaneDistance(Pos(*mesh, T, k), Q, n) >= 0.0f;
            if (positive == 1 || positive == 2)
                ref.push_back(&T);
        }
        std::vector<CQNLMeshTri*> sorted = out;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()); // each once
        EXPECT_EQ(sorted, ref);
    }
    for (const CQNLMeshTri& T : mesh->m_Triangles)
        ASSERT_EQ(T.flag, 0);
}

// Triangles with one or two corners on the positive side are cut; none or three are not. A
// corner on the plane counts as positive, as the section tracing counts it, so that the band
// holds every triangle the tracing crosses.
TEST(MeshGridPlane, CornerSides)
{
    auto mesh = SoupMesh({{0, 0, 0, 1, 0, 1, 0, 1, -1},     // 0, 1, -1: cut
                          {2, 0, 1, 3, 0, 1, 2, 1, 0},      // 1, 1, 0: touches from above, not cut
                          {0, 2, 0, 1, 2, 0, 0, 3, -1},     // 0, 0, -1: cut along its edge on the plane
                          {2, 2, 1, 3, 2, 1, 2, 3, 1},      // 1, 1, 1: not cut
                          {4, 0, 0, 5, 0, -1, 4, 1, -1}});  // 0, -1, -1: touches from below, cut
    CQNLMeshGrid grid(mesh.get(), 8.0f);
    const float Q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    std::vector<CQNLMeshTri*> out;
    grid.GetTrianglesOnPlane(Q, n, out);
    EXPECT_EQ(out, (std::vector<CQNLMeshTri*>{&mesh->m_Triangles[0], &mesh->m_Triangles[2], &mesh->m_Triangles[4]}));
}

// Each thread keeps one mark set for every grid it queries: the same threads alternate between a
// small coarse grid and a large grid finer than 64 cubes per axis, and still get the serial answers.
TEST(MeshGridSegment, ThreadsAlternatingBetweenGridsMatchSerial)
{
    std::unique_ptr<CObjTriMesh> small = IcoSphere(10.0f, 1), large = IcoSphere(10.0f, 5);
    CQNLMeshGrid coarse(small.get(), 3.0f * AverageEdge(*small));
    CQNLMeshGrid fine(large.get(), 0.5f * AverageEdge(*large));
    int nx, ny, nz;
    fine.GetCubeCounts(nx, ny, nz);
    ASSERT_GT(nx, 64);
    CQNLMeshGrid* grids[3] = {&coarse, &fine, &coarse};
    const int n = 600;
    std::vector<float> P, E;
    RandomSegments(n, 41, P, E);
    std::vector<Crossings> serial(3 * n), parallel(3 * n);
    for (int i = 0; i < 3 * n; ++i) {
        Crossings& s = serial[i];
        grids[i % 3]->GetTrianglesOnSegment(&P[3 * (i / 3)], &E[3 * (i / 3)], s.tris, s.codes, s.pts);
    }
#pragma omp parallel for num_threads(8) schedule(static, 3)
    for (int i = 0; i < 3 * n; ++i) {
        Crossings& s = parallel[i];
        grids[i % 3]->GetTrianglesOnSegmentMT(&P[3 * (i / 3)], &E[3 * (i / 3)], s.tris, s.codes, s.pts);
    }
    EXPECT_EQ(parallel, serial);
    const auto crossing = [](const Crossings& c) { return !c.tris.empty(); };
    EXPECT_GT(std::count_if(serial.begin(), serial.end(), crossing), n);
}
