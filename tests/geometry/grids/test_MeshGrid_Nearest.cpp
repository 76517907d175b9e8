// Nearest-surface, side and radius queries of the mesh grid against brute force.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "geometry/CQNLMeshEdges.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"

using namespace meshgrid_test;

namespace {

struct NearestCase {
    const char* name;
    std::unique_ptr<CObjTriMesh> (*make)();
    float cubeFactor;
};

std::unique_ptr<CObjTriMesh> Sheet() { return WavySheet(40, 0.5f, 1.5f); }

// Checks one nearest answer against brute force: null exactly when nothing lies within the
// distance, else the smallest distance with s, t and code of the returned triangle.
void CheckNearest(const CObjTriMesh& mesh, const float* P, const float* facing, float maxDist,
                  const CQNLMeshTri* T, float s, float t, float dist, int code)
{
    const float ref = BruteNearestSq(mesh, P, facing);
    if (ref < 0.0f || ref > maxDist * maxDist) {
        EXPECT_EQ(T, nullptr);
        return;
    }
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(dist, std::sqrt(ref));
    CQNLMathCore math;
    float s2, t2;
    int code2;
    EXPECT_EQ(math.PointTriangleDistanceSq(P, Pos(mesh, *T, 0), Pos(mesh, *T, 1), Pos(mesh, *T, 2),
                                           &s2, &t2, &code2),
              ref);
    EXPECT_EQ(s, s2);
    EXPECT_EQ(t, t2);
    EXPECT_EQ(code, code2);
    if (facing) {
        EXPECT_GE(T->nx * facing[0] + T->ny * facing[1] + T->nz * facing[2], 0.0f);
    }
}

} // namespace

TEST(MeshGridNearest, RandomPointsMatchBruteForce)
{
    const NearestCase cases[] = {{"sphere, 1 x edge", Sphere, 1.0f},
                                 {"sphere, 3 x edge", Sphere, 3.0f},
                                 {"sheet, 3 x edge", Sheet, 3.0f}};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 3);
    const float limits[4] = {0.3f, 1.5f, 6.0f, 100.0f};
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CObjTriMesh> mesh = c.make();
        CQNLMeshGrid grid(mesh.get(), c.cubeFactor * AverageEdge(*mesh));
        for (int i = 0; i < 400; ++i) {
            float P[3], dir[3];
            RandomPoint(rng, -14.0f, 24.0f, P);
            RandomDirection(rng, dir);
            const float maxDist = limits[pick(rng)];
            float s = 0, t = 0, dist = 0;
            int code = -1;
            const CQNLMeshTri* T = grid.FindClosestTriangle(P, maxDist, s, t, dist, code, 0);
            CheckNearest(*mesh, P, nullptr, maxDist, T, s, t, dist, code);
            T = grid.FindClosestFacingTriangle(P, dir, maxDist, s, t, dist, code, 0);
            CheckNearest(*mesh, P, dir, maxDist, T, s, t, dist, code);
        }
    }
}

// A search started from a hint answers exactly as one without: hints that are the answer for
// a point a little away (as in an iteration), any triangle, none and out of range; queries on
// the surface near vertices (where several triangles nearly tie) and off it.
TEST(MeshGridNearest, HintedSearchGivesThePlainAnswer)
{
    const NearestCase cases[] = {{"sphere, 1 x edge", Sphere, 1.0f}, {"sheet, 2 x edge", Sheet, 2.0f}};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CObjTriMesh> mesh = c.make();
        const float edge = AverageEdge(*mesh);
        CQNLMeshGrid grid(mesh.get(), c.cubeFactor * edge);
        const int nTri = mesh->GetNumTriangles();
        std::uniform_int_distribution<int> anyTri(0, nTri - 1);
        for (int i = 0; i < 600; ++i) {
            const CQNLPt& V = mesh->m_Points[static_cast<size_t>(i * 7) % mesh->m_Points.size()];
            // Near a vertex (1e-5 edges off) or up to two edges off the surface.
            const float spread = (i % 2 ? 1e-5f : 2.0f) * edge;
            const float P[3] = {V.x + spread * noise(rng), V.y + spread * noise(rng), V.z + spread * noise(rng)};
            const float before[3] = {P[0] + 0.05f * spread, P[1] - 0.03f * spread, P[2] + 0.02f * spread};
            float s = 0, t = 0, dist = 0;
            int code = -1;
            const CQNLMeshTri* last = grid.FindClosestTriangle(before, 3.0f * edge, s, t, dist, code, 0);
            const float maxDist = i % 3 ? 3.0f * edge : 1e-6f;
            const CQNLMeshTri* T = grid.FindClosestTriangle(P, maxDist, s, t, dist, code, 0);
            const int hints[4] = {last ? static_cast<int>(last - mesh->m_Triangles.data()) : -1, anyTri(rng), -1, nTri};
            for (int hint : hints) {
                SCOPED_TRACE(hint);
                float s2 = 0, t2 = 0, dist2 = 0;
                int code2 = -1;
                const CQNLMeshTri* T2 = grid.FindClosestTriangleFrom(P, hint, maxDist, s2, t2, dist2, code2, 0);
                EXPECT_EQ(T2, T);
                if (T) {
                    EXPECT_EQ(s2, s);
                    EXPECT_EQ(t2, t);
                    EXPECT_EQ(dist2, dist);
                    EXPECT_EQ(code2, code);
                }
            }
            CheckNearest(*mesh, P, nullptr, maxDist, T, s, t, dist, code);
        }
    }
}

TEST(MeshGridNearest, EdgeCases)
{
    // Two triangles sharing the edge (1,0,0)-(0,1,0) in the plane z = 0.
    auto mesh = std::make_unique<CObjTriMesh>();
    AddTestPoint(*mesh, 0, 0, 0);
    AddTestPoint(*mesh, 1, 0, 0);
    AddTestPoint(*mesh, 0, 1, 0);
    AddTestPoint(*mesh, 1, 1, 0);
    AddTestTriangle(*mesh, 0, 1, 2);
    AddTestTriangle(*mesh, 1, 3, 2);
    mesh->CalcBoundingBox();
    CQNLMeshGrid grid(mesh.get(), 0.4f);
    struct Case {
        const char* name;
        float P[3];
        float maxDist;
        int triangle; // -1: none
        float dist;
        int code; // -1: not checked
    };
    const Case cases[] = {
        {"far outside, reached", {40, 40, 30}, 100.0f, 1, std::sqrt(39.0f * 39 * 2 + 900), 5},
        {"far outside, not reached", {40, 40, 30}, 50.0f, -1, 0, -1},
        {"on the surface, limit 0", {0.25f, 0.25f, 0}, 0.0f, 0, 0.0f, 0},
        {"just above, limit 0", {0.25f, 0.25f, 0.001f}, 0.0f, -1, 0, -1},
        {"2 above, limit 1.5", {0.25f, 0.25f, 2.0f}, 1.5f, -1, 0, -1},
        {"negative limit", {0.25f, 0.25f, 0}, -1.0f, -1, 0, -1},
        {"on the shared edge: lower index", {0.5f, 0.5f, 0}, 1.0f, 0, 0.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float s, t, dist;
        int code = -1;
        const CQNLMeshTri* T = grid.FindClosestTriangle(c.P, c.maxDist, s, t, dist, code, 0);
        if (c.triangle < 0) {
            EXPECT_EQ(T, nullptr);
            continue;
        }
        ASSERT_EQ(T, &mesh->m_Triangles[c.triangle]);
        EXPECT_FLOAT_EQ(dist, c.dist);
        if (c.code >= 0) {
            EXPECT_EQ(code, c.code);
        }
    }
}

// The signed distance of random points is negative inside the closed sphere and positive
// outside, whether the closest point lies inside a triangle, on an edge or at a corner.
TEST(MeshGridNearest, SignedDistanceOnSphere)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 3);
    mesh->BuildEdges();
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> radius(7.0f, 13.0f);
    std::set<int> kinds; // 0 inside, 1 edge, 2 corner
    auto check = [&](const float* P) {
        const float r = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
        float s, t, dist;
        int code;
        const CQNLMeshTri* T = grid.FindClosestTriangle(P, 5.0f, s, t, dist, code, 1);
        ASSERT_NE(T, nullptr);
        if (std::fabs(r - 10.0f) < 0.3f)
            return; // too close to tell the faceted surface from the sphere
        EXPECT_EQ(dist < 0.0f, r < 10.0f) << "r " << r << " code " << code;
        kinds.insert(code == 0 ? 0 : (code <= 3 ? 1 : 2));
    };
    for (int i = 0; i < 600; ++i) {
        float P[3];
        RandomDirection(rng, P);
        const float r = radius(rng);
        for (float& x : P)
            x *= r;
        check(P);
    }
    // Points straight above and below vertices and edge midpoints hit corners and edges.
    for (int v = 0; v < 40; ++v) {
        const CQNLPt& p = mesh->m_Points[v];
        for (float f : {0.9f, 1.1f}) {
            const float P[3] = {p.x * f, p.y * f, p.z * f};
            check(P);
        }
        const CQNLMeshTri& T = mesh->m_Triangles[v];
        const float* A = Pos(*mesh, T, 0);
        const float* B = Pos(*mesh, T, 1);
        for (float f : {0.95f, 1.05f}) {
            const float P[3] = {(A[0] + B[0]) * 0.5f * f, (A[1] + B[1]) * 0.5f * f,
                                (A[2] + B[2]) * 0.5f * f};
            check(P);
        }
    }
    EXPECT_EQ(kinds.size(), 3u);
}

// On an edge whose two triangles disagree about the side, the sum of both normals decides;
// an open edge and the inside use the triangle's own normal.
TEST(MeshGridNearest, SideOnDisagreeingEdge)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    AddTestPoint(*mesh, 0, 0, 0);
    AddTestPoint(*mesh, 1, 0, 0);
    AddTestPoint(*mesh, 0, 1, 0);
    AddTestPoint(*mesh, 1, 1, -0.5f);
    AddTestTriangle(*mesh, 0, 1, 2);
    AddTestTriangle(*mesh, 1, 3, 2);
    mesh->CalcBoundingBox();
    mesh->m_Triangles[0].nx = 0, mesh->m_Triangles[0].ny = 0, mesh->m_Triangles[0].nz = 1;
    mesh->m_Triangles[1].nx = 0.6f, mesh->m_Triangles[1].ny = 0, mesh->m_Triangles[1].nz = -0.8f;
    mesh->BuildEdges();
    CQNLMeshGrid grid(mesh.get(), 1.0f);
    const CQNLMeshTri* T0 = &mesh->m_Triangles[0];
    struct Case {
        float D[3];
        int code;
        int side;
    };
    const Case cases[] = {
        {{1, 0, 0.5f}, 2, 1},     // both normals agree: +1
        {{-1, 0, 0.5f}, 2, -1},   // disagree, sum (0.6, 0, 0.2) . D < 0
        {{-0.1f, 0, 0.5f}, 2, 1}, // disagree, sum . D > 0
        {{-1, 0, 0.5f}, 1, 1},    // edge 0 is open: the triangle's own normal
        {{-1, 0, 0.5f}, 0, 1},    // inside: the triangle's own normal
        {{0, 0, -0.5f}, 0, -1},
    };
    for (const Case& c : cases) {
        // Closest point at the middle of edge 1 (s = t = 0.5) or of edge 0 (s = 0.5, t = 0).
        const float s = 0.5f, t = c.code == 2 ? 0.5f : (c.code == 1 ? 0.0f : 0.25f);
        const float Q[3] = {s, t, 0};
        const float P[3] = {Q[0] + c.D[0], Q[1] + c.D[1], Q[2] + c.D[2]};
        EXPECT_EQ(grid.SideOfClosestPoint(P, T0, s, t, c.code), c.side)
            << "D " << c.D[0] << " " << c.D[1] << " " << c.D[2] << " code " << c.code;
    }
}

TEST(MeshGridNearest, RadiusQueriesMatchBruteForce)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    CQNLMeshGrid grid(mesh.get(), 2.0f * AverageEdge(*mesh));
    CQNLMathCore math;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> radius(0.1f, 6.0f);
    for (int i = 0; i < 60; ++i) {
        float c[3];
        RandomPoint(rng, -13.0f, 13.0f, c);
        const float r = radius(rng);
        std::set<const CQNLPt*> refPts;
        for (const CQNLPt& p : mesh->m_Points)
            if (math.SquaredDistance(&p.x, c) <= r * r)
                refPts.insert(&p);
        std::set<const CQNLMeshTri*> refTris;
        for (const CQNLMeshTri& T : mesh->m_Triangles) {
            float s, t;
            int code;
            if (math.PointTriangleDistanceSq(c, Pos(*mesh, T, 0), Pos(*mesh, T, 1), Pos(*mesh, T, 2),
                                             &s, &t, &code) <= r * r)
                refTris.insert(&T);
        }
        std::vector<CQNLPt*> pts;
        const int nPts = grid.GetVerticesInRadius(c[0], c[1], c[2], pts, r);
        EXPECT_EQ(nPts, static_cast<int>(pts.size()));
        EXPECT_EQ(pts.size(), refPts.size()); // each point once
        EXPECT_EQ(std::set<const CQNLPt*>(pts.begin(), pts.end()), refPts);
        std::vector<CQNLMeshTri*> tris;
        const int nTris = grid.GetTrianglesInRadius(c[0], c[1], c[2], tris, r);
        EXPECT_EQ(nTris, static_cast<int>(tris.size()));
        EXPECT_EQ(tris.size(), refTris.size());
        EXPECT_EQ(std::set<const CQNLMeshTri*>(tris.begin(), tris.end()), refTris);
    }
    for (const CQNLPt& p : mesh->m_Points)
        ASSERT_EQ(p.state, 0);
    for (const CQNLMeshTri& T : mesh->m_Triangles)
        ASSERT_EQ(T.flag, 0);

    // A second call with the same output: the vertex query counts the whole output, the
    // triangle query only its own finds.
    std::vector<CQNLPt*> pts;
    const int first = grid.GetVerticesInRadius(10, 0, 0, pts, 3.0f);
    EXPECT_EQ(grid.GetVerticesInRadius(10, 0, 0, pts, 3.0f), 2 * first);
    std::vector<CQNLMeshTri*> tris;
    const int firstTris = grid.GetTrianglesInRadius(10, 0, 0, tris, 3.0f);
    EXPECT_GT(firstTris, 0);
    EXPECT_EQ(grid.GetTrianglesInRadius(10, 0, 0, tris, 3.0f), firstTris);
    EXPECT_EQ(static_cast<int>(tris.size()), 2 * firstTris);
}

// Many threads (more than the processors and than 32) query one grid at once and get the
// answers of a serial run.
TEST(MeshGridNearest, ConcurrentQueriesMatchSerial)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    const int n = 2000;
    std::vector<float> P(3 * n);
    std::mt19937 rng(5);
    for (int i = 0; i < n; ++i)
        RandomPoint(rng, -12.0f, 12.0f, &P[3 * i]);
    std::vector<const CQNLMeshTri*> serial(n), parallel(n);
    std::vector<float> serialDist(n), parallelDist(n);
    for (int i = 0; i < n; ++i) {
        float s, t;
        int code;
        serial[i] = grid.FindClosestTriangle(&P[3 * i], 20.0f, s, t, serialDist[i], code, 0);
    }
#pragma omp parallel for num_threads(64) schedule(dynamic, 7)
    for (int i = 0; i < n; ++i) {
        float s, t;
        int code;
        parallel[i] = grid.FindClosestTriangle(&P[3 * i], 20.0f, s, t, parallelDist[i], code, 0);
    }
    EXPECT_EQ(serial, parallel);
    EXPECT_EQ(serialDist, parallelDist);
}
