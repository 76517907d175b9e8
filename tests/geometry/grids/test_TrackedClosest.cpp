// Tracked closest-triangle queries against the grid's own search: points that converge onto
// the surface round after round (with a jump on the way), on a real scan, a flat sheet whose
// vertices tie exactly and a sphere, with search limits that cut through the answers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>

#include "core/model/CQNLMeshTri.h"
#include "geometry/grids/CQNLTrackedClosest.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"
#include "tests/support/TestSupport.h"

using namespace meshgrid_test;

namespace {


struct TrackedCase {
    const char* name;
    std::unique_ptr<CObjTriMesh> (*make)();
    float cubeFactor;
};

} // namespace

// Every answer is the grid's (triangle, s, t, code and distance; none exactly when the grid
// finds none), another at the same distance on an edge or corner, or, rarely, one that the
// distance routine measures nearer by no more than its rounding; a good share of the
// converging rounds' answers come from the lists.
TEST(TrackedClosest, AnswersAsTheGridSearchWhilePointsConverge)
{
    const TrackedCase cases[] = {{"lower_full_16k.ply", LowerFullScan, 2.0f},
                                 {"flat sheet", FlatSheet, 2.0f},
                                 {"sphere", Sphere, 1.0f}};
    ForEachMeshCase(cases, [](const TrackedCase& c, std::unique_ptr<CObjTriMesh> mesh) {
        const float edge = AverageEdge(*mesh);
        CQNLMeshGrid grid(mesh.get(), c.cubeFactor * edge);
        float longest = 0;
        for (const CQNLMeshTri& T : mesh->m_Triangles)
            for (int k = 0; k < 3; ++k)
                longest = std::max(longest, std::sqrt(CQNLMathCore().SquaredDistance(Pos(*mesh, T, k), Pos(*mesh, T, (k + 1) % 3))));
        float box[6];
        grid.GetGridBox(box);
        const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};

        // The points: the vertices, some exactly, some a little or an edge length off.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const int n = mesh->GetNumPoints();
        std::vector<float> rest(3 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float spread = (i % 3 == 0 ? 0.0f : (i % 3 == 1 ? 1e-4f : 0.5f)) * edge;
            for (int k = 0; k < 3; ++k)
                rest[3 * i + k] = (&mesh->m_Points[i].x)[k] + spread * noise(rng);
        }

        CQNLTrackedClosest tracked;
        tracked.m_bStatistics = true;
        tracked.Prepare(&grid, mesh.get(), n);
        const float s3 = 1.0f / std::sqrt(3.0f);
        const float axis[3] = {s3, -s3, s3};
        const float limits[5] = {3.0f * edge, 3.0f * edge, 0.3f * edge, 3.0f * edge, 1e-6f};
        long long queries = 0, mismatches = 0, nearer = 0;
        std::string first;
        CQNLMathCore math;
        for (int round = 0; round < 30; ++round) {
            // The motion shrinks by 0.6 a round; round 12 jumps back to a larger one.
            const float size = std::pow(0.6f, static_cast<float>(round < 12 ? round : round - 9));
            float R[9], t[3];
            math.RotationAboutAxis(centre, axis, size * 2.0f * std::numbers::pi_v<float> / 180.0f, R, t);
            t[0] += size * 0.5f * edge;
            const float maxDist = limits[round % 5];
#pragma omp parallel for schedule(dynamic, 64) num_threads(4) reduction(+ : queries, mismatches, nearer)
            for (int i = 0; i < n; ++i) {
                float P[3];
                math.TransformPoint(&rest[3 * static_cast<size_t>(i)], P, R, t);
                float s0 = 0, t0 = 0, d0 = 0, s1 = 0, t1 = 0, d1 = 0;
                int c0 = -1, c1 = -1;
                const CQNLMeshTri* T0 = grid.FindClosestTriangle(P, maxDist, s0, t0, d0, c0, 0);
                const CQNLMeshTri* T1 = tracked.Find(i, P, maxDist, s1, t1, d1, c1);
                ++queries;
                if (round % 7 == 3) { // asked again at the same place: the same answer
                    float s2 = 0, t2 = 0, d2 = 0;
                    int c2 = -1;
                    const CQNLMeshTri* T2 = tracked.Find(i, P, maxDist, s2, t2, d2, c2);
                    if (T2 != T1 || (T1 && (s2 != s1 || t2 != t1 || d2 != d1 || c2 != c1)))
                        ++mismatches;
                }
                // The same answer, or - among triangles measured within rounding of each other
                // - one that measures nearer than the grid's.
                bool same = (T0 == nullptr) == (T1 == nullptr);
                if (same && T0 && !(T0 == T1 && s0 == s1 && t0 == t1 && c0 == c1 && d0 == d1)) {
                    const float scale = d0 + 2.0f * longest;
                    same = (d1 < d0 && d0 * d0 - d1 * d1 <= 1e-5f * scale * scale) ||
                           (d1 == d0 && c0 != 0 && c1 != 0); // a tie on edges or corners
                    ++nearer;
                }
                if (!same) {
                    ++mismatches;
#pragma omp critical
                    if (first.empty()) {
                        std::ostringstream o;
                        o << "round " << round << " point " << i << ": grid " << (T0 ? T0 - mesh->m_Triangles.data() : -1)
                          << " code " << c0 << " dist " << d0 << ", tracked " << (T1 ? T1 - mesh->m_Triangles.data() : -1)
                          << " code " << c1 << " dist " << d1;
                        first = o.str();
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << first;
        EXPECT_LT(nearer, queries / 100) << "of " << queries;
        EXPECT_GT(tracked.GetListAnswers(), queries / 3) << "of " << queries;
    });
}

// Asking by visit position reaches the same point's slot as asking by point, so rounds asked
// either way answer and keep each point's list exactly as rounds asked by point alone: with
// the slots laid out in the visit order (VisitOrder before the first query) and without (a
// query came first). A slot taken for the wrong point still answers right, from the grid, but
// the list answers' count falls off.
TEST(TrackedClosest, AsksByVisitPositionAsByPoint)
{
    std::unique_ptr<CObjTriMesh> mesh = Sphere();
    const float edge = AverageEdge(*mesh);
    CQNLMeshGrid grid(mesh.get(), 2.0f * edge);
    const int n = mesh->GetNumPoints();
    CQNLMathCore math;
    for (const bool laidOut : {true, false}) {
        SCOPED_TRACE(laidOut ? "slots in visit order" : "slots by point");
        CQNLTrackedClosest byPoint, byVisit;
        byPoint.m_bStatistics = byVisit.m_bStatistics = true;
        byPoint.Prepare(&grid, mesh.get(), n);
        byVisit.Prepare(&grid, mesh.get(), n);
        float s = 0, t = 0, d = 0;
        int c = -1;
        if (!laidOut)
            byVisit.Find(0, &mesh->m_Points[0].x, 3.0f * edge, s, t, d, c);
        const std::vector<uint32_t> order = byVisit.VisitOrder(mesh->m_Points);
        if (!laidOut)
            byPoint.Find(0, &mesh->m_Points[0].x, 3.0f * edge, s, t, d, c);
        long long differ = 0;
        for (int round = 0; round < 12; ++round) {
            // Points 0.3 edges off their vertices, closing in by 0.6 a round.
            const float off = 0.3f * edge * std::pow(0.6f, static_cast<float>(round));
            for (int k = 0; k < n; ++k) {
                const CQNLPt& v = mesh->m_Points[order[k]];
                const float P[3] = {v.x + off, v.y - 0.5f * off, v.z + 0.25f * off};
                float s0 = 0, t0 = 0, d0 = 0, s1 = 0, t1 = 0, d1 = 0;
                int c0 = -1, c1 = -1;
                const CQNLMeshTri* T0 = byPoint.Find(static_cast<int>(order[k]), P, 3.0f * edge, s0, t0, d0, c0);
                const CQNLMeshTri* T1 = round % 2 ? byVisit.FindInOrder(k, P, 3.0f * edge, s1, t1, d1, c1)
                                                  : byVisit.Find(static_cast<int>(order[k]), P, 3.0f * edge, s1, t1, d1, c1);
                if (T0 != T1 || (T0 && (s0 != s1 || t0 != t1 || d0 != d1 || c0 != c1)))
                    ++differ;
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(byVisit.GetListAnswers(), byPoint.GetListAnswers());
        EXPECT_GT(byVisit.GetListAnswers(), 6LL * n) << "of " << 12LL * n;
    }
}

// Of two triangles at exactly the same distance the grid keeps the one its search meets first,
// the one in the point's own cube, here the higher-numbered one. A point that stays in its
// list's cube is answered from the list with that one, round after round (the second time from
// what the list noted of the cube).
TEST(TrackedClosest, AnExactTieOutsideThePointsCubeGoesToTheTriangleInIt)
{
    // A (0) a quarter above the point, B (1) a quarter below it, the same in plan.
    const float above = 1.125f, below = 0.625f, z = 0.875f;
    std::unique_ptr<CObjTriMesh> mesh = SoupMesh(
        {{-1, -1, above, 1, -1, above, 0, 1, above}, {-1, -1, below, 1, -1, below, 0, 1, below}});
    CQNLMeshGrid grid(mesh.get(), 0.4f);
    const float P[3] = {0.0f, 0.0f, z};
    const CMeshGridCube* cube = grid.FindCubeOfPoint(P);
    ASSERT_NE(cube, nullptr);
    const int* inCube = grid.GetCubeTriangles(*cube);
    ASSERT_EQ(cube->count, 1) << "only B in the point's cube";
    ASSERT_EQ(inCube[0], 1);
    float s = 0, t = 0, d = 0;
    int c = -1;
    const CQNLMeshTri* gridAnswer = grid.FindClosestTriangle(P, 1.0f, s, t, d, c, 0);
    ASSERT_EQ(gridAnswer, &mesh->m_Triangles[1]);
    ASSERT_EQ(d, 0.25f);

    CQNLTrackedClosest tracked;
    tracked.m_bStatistics = true;
    tracked.Prepare(&grid, mesh.get(), 1);
    // Closing in along x within the point's cube: the second query collects a list of both.
    for (const float x : {1.0f / 16, 1.0f / 32}) {
        const float Q[3] = {x, 0.0f, z};
        ASSERT_EQ(grid.FindCubeOfPoint(Q), cube);
        tracked.Find(0, Q, 1.0f, s, t, d, c);
    }
    for (const float maxDist : {1.0f, 0.75f}) {
        SCOPED_TRACE(maxDist);
        const long long listed = tracked.GetListAnswers();
        const CQNLMeshTri* T = tracked.Find(0, P, maxDist, s, t, d, c);
        EXPECT_EQ(tracked.GetListAnswers(), listed + 1) << "answered from the list";
        EXPECT_EQ(T, gridAnswer);
        EXPECT_EQ(d, 0.25f);
    }
}
