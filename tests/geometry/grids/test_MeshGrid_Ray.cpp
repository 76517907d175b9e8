// First hit along rays and segments against brute force, and the edge cases of the walk.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>

#include "geometry/grids/QnlLineBoxFaces.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"

using namespace meshgrid_test;

namespace {

float Distance(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Two parallel sheets z = 0 and z = gap over [0, 4]^2, normals up.
std::unique_ptr<CObjTriMesh> TwoSheets(float gap)
{
    return SoupMesh({{0, 0, 0, 4, 0, 0, 4, 4, 0},
                     {0, 0, 0, 4, 4, 0, 0, 4, 0},
                     {0, 0, gap, 4, 0, gap, 4, 4, gap},
                     {0, 0, gap, 4, 4, gap, 0, 4, gap}});
}

} // namespace

// Random rays from inside and outside the grid: the hit is the nearest crossing ahead of the
// start, found by brute force over all triangles from the same walk start.
TEST(MeshGridRay, RandomRaysMatchBruteForce)
{
    struct Case {
        const char* name;
        std::unique_ptr<CObjTriMesh> mesh;
        float factor;
    };
    Case cases[] = {{"sphere, 3 x edge", IcoSphere(10.0f, 4), 3.0f},
                    {"sphere, 0.7 x edge", IcoSphere(10.0f, 3), 0.7f},
                    {"sheet, 3 x edge", WavySheet(40, 0.5f, 1.5f), 3.0f}};
    std::mt19937 rng(17);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CObjTriMesh& mesh = *c.mesh;
        CQNLMeshGrid grid(c.mesh.get(), c.factor * AverageEdge(mesh));
        grid.SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree); // the walk itself
        int hits = 0, misses = 0;
        for (int i = 0; i < 500; ++i) {
            float O[3], d[3];
            RandomPoint(rng, -16.0f, 26.0f, O);
            RandomDirection(rng, d);
            if (i % 3 == 0) { // aim at a triangle's centroid for more hits
                const CQNLMeshTri& T = mesh.m_Triangles[(i * 37) % mesh.GetNumTriangles()];
                for (int a = 0; a < 3; ++a)
                    d[a] = (Pos(mesh, T, 0)[a] + Pos(mesh, T, 1)[a] + Pos(mesh, T, 2)[a]) / 3 - O[a];
            }
            int tri = -2;
            float hit[3];
            const float dist = grid.FirstHitOnRay(O, d, tri, hit);
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float back = 0.001f * grid.GetCubeSize() / len;
            const float W[3] = {O[0] - back * d[0], O[1] - back * d[1], O[2] - back * d[2]};
            float ref[3] = {0, 0, 0};
            const int refTri = BruteFirstHit(mesh, W, d, 1e30f, ref);
            if (refTri < 0) {
                EXPECT_EQ(tri, -1);
                ++misses;
                continue;
            }
            ++hits;
            ASSERT_GE(tri, 0) << "ray " << i;
            // From outside the grid the walk starts at the box entry, a point rounded off the
            // line: the hit moves by that rounding, divided by the cosine at grazing angles.
            const CQNLMeshTri& T = mesh.m_Triangles[refTri];
            const float cosine = std::fabs(T.nx * d[0] + T.ny * d[1] + T.nz * d[2]) / len;
            const float tol = 1e-5f * (1.0f + dist) / std::max(cosine, 0.01f);
            EXPECT_NEAR(dist, Distance(O, ref), tol) << "ray " << i;
            EXPECT_NEAR(Distance(hit, ref), 0.0f, tol); // another triangle only at a shared point
        }
        EXPECT_GT(hits, 100);
        EXPECT_GT(misses, 20);
    }
}

// Random segments: the first crossing between P and E, as brute force finds it.
TEST(MeshGridRay, RandomSegmentsMatchBruteForce)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    CQNLMeshGrid grid(mesh.get(), 3.0f * AverageEdge(*mesh));
    std::mt19937 rng(23);
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        float P[3], E[3];
        RandomPoint(rng, -16.0f, 16.0f, P);
        RandomPoint(rng, -16.0f, 16.0f, E);
        const float L = Distance(P, E);
        const float u[3] = {(E[0] - P[0]) / L, (E[1] - P[1]) / L, (E[2] - P[2]) / L};
        float ref[3] = {0, 0, 0};
        const int refTri = BruteFirstHit(*mesh, P, u, L, ref);
        int tri = -2, code = -1;
        float hit[3];
        const int result = grid.FirstHitOnSegment(P, E, tri, hit, &code);
        if (refTri < 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(tri, -1);
            continue;
        }
        ++hits;
        ASSERT_EQ(result, 0) << "segment " << i;
        EXPECT_NEAR(Distance(hit, ref), 0.0f, 1e-4f);
        EXPECT_GE(code, 0);
    }
    EXPECT_GT(hits, 100);
}

TEST(MeshGridRay, EdgeCases)
{
    std::unique_ptr<CObjTriMesh> sphere = IcoSphere(10.0f, 3);
    CQNLMeshGrid grid(sphere.get(), 3.0f * AverageEdge(*sphere));
    grid.SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree); // the walk itself
    float box[6];
    grid.GetGridBox(box);
    int tri;
    float hit[3];

    // A ray starting on the surface and pointing away finds that surface at distance 0.
    const CQNLMeshTri& T = sphere->m_Triangles[5];
    float onSurface[3];
    for (int a = 0; a < 3; ++a)
        onSurface[a] = (Pos(*sphere, T, 0)[a] + Pos(*sphere, T, 1)[a] + Pos(*sphere, T, 2)[a]) / 3;
    int code = -1;
    EXPECT_NEAR(grid.FirstHitOnRay(onSurface, &T.nx, tri, hit, &code), 0.0f, 1e-5f);
    EXPECT_EQ(tri, 5);
    EXPECT_EQ(code, 0);

    // Missing every triangle from outside: the point where the walk enters the grid box.
    const float outside[3] = {-30, 9.9f, 9.9f}, along[3] = {1, 0, 0};
    EXPECT_FLOAT_EQ(grid.FirstHitOnRay(outside, along, tri, hit), box[0] + 30);
    EXPECT_EQ(tri, -1);
    EXPECT_FLOAT_EQ(hit[0], box[0]);
    // The same line started inside the grid: the exit point.
    const float inside[3] = {0, 9.9f, 9.9f};
    EXPECT_FLOAT_EQ(grid.FirstHitOnRay(inside, along, tri, hit), box[1]);
    EXPECT_EQ(tri, -1);
    EXPECT_FLOAT_EQ(hit[0], box[1]);

    // Pointing away from the box, or with no direction: -1 and the point untouched.
    const float away[3] = {-1, 0, 0}, zero[3] = {0, 0, 0};
    for (const float* d : {away, zero}) {
        hit[0] = hit[1] = hit[2] = 77.0f;
        EXPECT_EQ(grid.FirstHitOnRay(outside, d, tri, hit), -1.0f);
        EXPECT_EQ(tri, -1);
        EXPECT_EQ(hit[0], 77.0f);
    }

    // The output point may be the origin's own storage.
    float O[3] = {0, 0, -30};
    const float up[3] = {0, 0, 1};
    EXPECT_NEAR(grid.FirstHitOnRay(O, up, tri, O), 20.0f, 0.2f);
    EXPECT_NEAR(O[2], -10.0f, 0.2f);

    // A segment ending 1 mm before the surface hits nothing; 1 mm beyond, it does.
    const float P[3] = {0, 0, -30}, E1[3] = {0, 0, -11}, E2[3] = {0, 0, -9};
    EXPECT_EQ(grid.FirstHitOnSegment(P, E1, tri, hit), -1);
    EXPECT_EQ(tri, -1);
    EXPECT_EQ(grid.FirstHitOnSegment(P, E2, tri, hit), 0);
    EXPECT_NEAR(hit[2], -10.0f, 0.2f);
    EXPECT_EQ(grid.FirstHitOnSegment(P, P, tri, hit), -1); // zero length
}

// A ray between two close sheets of one cube finds the sheet ahead of it, although the sheet
// behind it is nearer to its start.
TEST(MeshGridRay, CrossingBehindStartDoesNotHideOneAhead)
{
    std::unique_ptr<CObjTriMesh> mesh = TwoSheets(0.5f);
    CQNLMeshGrid grid(mesh.get(), 3.0f);
    grid.SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree); // the walk itself
    const float O[3] = {1.3f, 2.1f, 0.1f}, up[3] = {0, 0, 1};
    int tri;
    float hit[3];
    EXPECT_FLOAT_EQ(grid.FirstHitOnRay(O, up, tri, hit), 0.4f);
    EXPECT_TRUE(tri == 2 || tri == 3);
    EXPECT_FLOAT_EQ(hit[2], 0.5f);
    const float E[3] = {1.3f, 2.1f, 0.8f};
    EXPECT_EQ(grid.FirstHitOnSegment(O, E, tri, hit), 0);
    EXPECT_FLOAT_EQ(hit[2], 0.5f);
}

// The length of the direction changes nothing: short, unit and long directions along the
// same line give the same hit.
TEST(MeshGridRay, DirectionLengthDoesNotMatter)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 3);
    CQNLMeshGrid grid(mesh.get(), 0.5f * AverageEdge(*mesh));
    grid.SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree); // the walk itself
    std::mt19937 rng(29);
    for (int i = 0; i < 100; ++i) {
        float O[3], d[3];
        RandomDirection(rng, O);
        const float r = std::uniform_real_distribution<float>(0.0f, 8.0f)(rng);
        for (float& x : O)
            x *= r;
        RandomDirection(rng, d);
        int refTri;
        float ref[3];
        const float refDist = grid.FirstHitOnRay(O, d, refTri, ref);
        ASSERT_GE(refTri, 0); // every ray from inside the sphere hits it
        for (float scale : {0.01f, 25.0f}) {
            const float ds[3] = {d[0] * scale, d[1] * scale, d[2] * scale};
            int tri;
            float hit[3];
            EXPECT_NEAR(grid.FirstHitOnRay(O, ds, tri, hit), refDist, 1e-3f) << "scale " << scale;
            EXPECT_GE(tri, 0);
        }
    }
}

// Lines along cube boundaries (equal steps to the next x and y boundaries) still find what
// lies on them.
TEST(MeshGridRay, RayAlongCubeBoundaries)
{
    auto mesh = SoupMesh({{0, 0, 0, 4, 0, 0, 4, 4, 0},
                          {0, 0, 0, 4, 4, 0, 0, 4, 0},
                          {3.6f, 1.6f, 0.5f, 1.6f, 3.6f, 0.5f, 2.6f, 2.6f, 1.8f}});
    CQNLMeshGrid grid(mesh.get(), 1.0f);
    grid.SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree); // the walk itself
    float box[6];
    grid.GetGridBox(box);
    int tri;
    float hit[3];
    // Along z through the corner of four cubes.
    const float O[3] = {box[0] + 3.0f, box[2] + 1.0f, 4.0f}, down[3] = {0, 0, -1};
    EXPECT_NEAR(grid.FirstHitOnRay(O, down, tri, hit), 4.0f, 1e-4f);
    EXPECT_TRUE(tri == 0 || tri == 1);
    // Diagonally in a plane of constant z through the corners of the cube columns, onto the
    // standing triangle at x = y = 2.6.
    const float O2[3] = {box[0] + 1.0f, box[2] + 1.0f, 1.0f}, diag[3] = {1, 1, 0};
    EXPECT_NEAR(grid.FirstHitOnRay(O2, diag, tri, hit), std::sqrt(2.0f) * (2.6f - O2[0]), 1e-4f);
    EXPECT_EQ(tri, 2);
}

// The rays' box crossings, face hits side by side, against CQNLMathCore's face-by-face test:
// the same verdict and the same points bit for bit, for lines through faces, edges and corners,
// along the axes, with direction components about the 1e-6 below which a face is skipped, from
// inside and outside, and missing the box.
TEST(LineBoxFaces, CrossingsAreIntersectLineBoxBitForBit)
{
    const CQNLMathCore math;
    const float boxes[][6] = {{-1, 1, -2, 2, -3, 3}, {10.5f, 40.25f, -7, -1, 1e-3f, 2}, {-1e4f, 3e4f, 0, 1, -5e3f, 5e3f}};
    const float threshold = static_cast<float>(1e-6);
    const float small[] = {0.0f, -0.0f, 1e-7f, std::nextafter(threshold, 0.0f), threshold,
                           std::nextafter(threshold, 1.0f), -threshold, 1e-5f};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int crossing = 0, total = 0;
    for (const auto& box : boxes) {
        const float lo[3] = {box[0], box[2], box[4]}, hi[3] = {box[1], box[3], box[5]};
        // Corners, edge midpoints and face centres as points the lines pass through.
        std::vector<std::array<float, 3>> marks;
        for (int i = 0; i < 27; ++i) {
            std::array<float, 3> m;
            for (int a = 0, r = i; a < 3; ++a, r /= 3)
                m[a] = r % 3 == 0 ? lo[a] : r % 3 == 1 ? hi[a] : 0.5f * (lo[a] + hi[a]);
            marks.push_back(m);
        }
        auto check = [&](const float* P, const float* d) {
            float e1[3], x1[3], e2[3], x2[3];
            int faceIn, faceOut;
            const bool expected = math.IntersectLineBox(P, d, box[0], box[1], box[2], box[3], box[4], box[5], e1, x1,
                                                        &faceIn, &faceOut);
            const bool got = QnlLineBoxFaces::Crossings(math, P, d, box, e2, x2);
            ASSERT_EQ(got, expected) << "P " << P[0] << " " << P[1] << " " << P[2] << " d " << d[0] << " " << d[1] << " " << d[2];
            if (expected) {
                EXPECT_EQ(std::memcmp(e1, e2, sizeof e1), 0);
                EXPECT_EQ(std::memcmp(x1, x2, sizeof x1), 0);
            }
            crossing += expected ? 1 : 0;
            ++total;
        };
        for (int i = 0; i < 4000; ++i) {
            const auto& A = marks[rng() % marks.size()];
            const auto& B = marks[rng() % marks.size()];
            float d[3], P[3];
            for (int a = 0; a < 3; ++a)
                d[a] = B[a] - A[a];
            // Some components replaced by the small values about the skip threshold.
            for (int a = 0; a < 3; ++a)
                if (rng() % 3 == 0)
                    d[a] = small[rng() % std::size(small)];
            if (d[0] == 0 && d[1] == 0 && d[2] == 0)
                d[rng() % 3] = 1.0f;
            // The line through A, started at A, before it, behind it or off to the side.
            const float shift = i % 4 == 0 ? 0.0f : 2.0f * unit(rng);
            const float side = i % 4 == 3 ? 0.3f * (hi[0] - lo[0]) * unit(rng) : 0.0f;
            for (int a = 0; a < 3; ++a)
                P[a] = A[a] + shift * d[a] + (a == 1 ? side : 0.0f);
            check(P, d);
        }
        for (int i = 0; i < 2000; ++i) {
            float P[3], d[3];
            for (int a = 0; a < 3; ++a) {
                P[a] = lo[a] + (hi[a] - lo[a]) * (0.5f + 0.8f * unit(rng));
                d[a] = unit(rng);
            }
            check(P, d);
        }
    }
    // Both verdicts well represented.
    EXPECT_GT(crossing, total / 4);
    EXPECT_LT(crossing, total);
}
