// The mesh toolbox's generated half spheres and capsules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The mesh's border loops (deleted again).
struct Borders {
    // GetBorders hands over heap-allocated loops; this object owns them, so a pointer into loops
    // is valid only while it lives.
    explicit Borders(CObjTriMesh& mesh) { CQNLMeshFunc().GetBorders(&mesh, loops); }
    ~Borders()
    {
        for (CObjPtCloud* loop : loops)
            delete loop;
    }
    std::vector<CObjPtCloud*> loops;
};

// Closest point of segment AB to P.
void ClosestOnSegment(const float* A, const float* B, const CQNLPt& P, float* out)
{
    // Projects P onto the line AB and clamps the parameter, so a point beyond an end is measured
    // to that end. With A = (0, 0, 0), B = (0, 0, 10) and P = (0, 1, 12), t is 120 / 100 = 1.2,
    // clamped to 1, and out is B. When A equals B, len2 is 0 and t stays 0, which gives A without
    // dividing by zero.
    const float d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = len2 > 0 ? ((P.x - A[0]) * d[0] + (P.y - A[1]) * d[1] + (P.z - A[2]) * d[2]) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k)
        out[k] = A[k] + t * d[k];
}

// Every triangle faces away from the segment AB (a point A = B: away from that point).
void ExpectFacingAwayFrom(CObjTriMesh& mesh, const float* A, const float* B)
{
    for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
        float c[3], q[3];
        mesh.GetTriangleCenter(t, c);
        CQNLPt centre{};
        centre.x = c[0], centre.y = c[1], centre.z = c[2];
        ClosestOnSegment(A, B, centre, q);
        const CQNLMeshTri& T = mesh.m_Triangles[t];
        // Only the sign of the dot product matters, so the stored normal need not have unit
        // length. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_GT((c[0] - q[0]) * T.nx + (c[1] - q[1]) * T.ny + (c[2] - q[2]) * T.nz, 0.0f) << "triangle " << t;
    }
}

// Length of the closed polyline divided by its point count.
float MeanSegment(const CObjPtCloud& loop)
{
    // The modulo adds the segment from the last point back to the first. The loop must not be
    // empty, because the sum is divided by K; callers assert that a loop exists first.
    const int K = loop.GetNumPoints();
    float sum = 0;
    for (int i = 0; i < K; ++i) {
        const CQNLPt &p = loop.m_Points[i], &q = loop.m_Points[(i + 1) % K];
        sum += std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
    }
    return sum / static_cast<float>(K);
}

} // namespace

TEST(MeshFuncCapsule, HemisphereIsTheOpenUpperHalf)
{
    MeshTestApp();
    struct Case {
        int levels, usedLevels;
    };
    // Fewer than two levels build two.
    const Case cases[] = {{1, 2}, {2, 2}, {3, 3}};
    const float centre[3] = {1, 2, -3}, r = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        CQNLMeshFunc func;
        CObjTriMesh half;
        ASSERT_EQ(func.MakeHemisphere(centre, r, c.levels, &half), 0);
        // Each subdivision multiplies the triangles by four: two levels give 10 * 16 + 2 = 162
        // points and 20 * 16 = 320 triangles for the whole sphere.
        const int spherePoints = 10 * (1 << (2 * c.usedLevels)) + 2;
        const int sphereTriangles = 20 * (1 << (2 * c.usedLevels));
        Borders rim(half);
        ASSERT_EQ(rim.loops.size(), 1u);
        const int K = rim.loops[0]->GetNumPoints();
        EXPECT_EQ(half.GetNumTriangles(), sphereTriangles / 2);
        // Both halves of a sphere would contain the K rim points, so they are counted twice before
        // halving. At two levels this is 81 + K / 2.
        EXPECT_EQ(half.GetNumPoints(), (spherePoints + K) / 2);
        for (const CQNLPt& p : rim.loops[0]->m_Points)
            EXPECT_NEAR(p.z, centre[2], 1e-4f);
        float top = -std::numeric_limits<float>::max();
        for (const CQNLPt& p : half.m_Points) {
            EXPECT_NEAR(std::hypot(p.x - centre[0], p.y - centre[1], p.z - centre[2]), r, 1e-4f);
            EXPECT_GT(p.z, centre[2] - 1e-4f);
            top = std::max(top, p.z);
        }
        EXPECT_NEAR(top, centre[2] + r, 1e-5f); // the pole
        ExpectFacingAwayFrom(half, centre, centre);
    }
}

TEST(MeshFuncCapsule, TubeIsAClosedCapsuleBetweenItsEnds)
{
    MeshTestApp();
    struct Case {
        float start[3], end[3], radius;
    };
    // The axes run up, obliquely and down, so the caps have to be turned to the axis and not just
    // placed along +z.
    const Case cases[] = {{{0, 0, 0}, {0, 0, 10}, 1.0f}, {{1, 2, 3}, {4, -2, 8}, 0.5f}, {{0, 0, 0}, {0, 0, -3}, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end[0] << "," << c.end[1] << "," << c.end[2]);
        const float r = c.radius;
        const float d = std::hypot(c.end[0] - c.start[0], c.end[1] - c.start[1], c.end[2] - c.start[2]);
        // The layer count follows from the caps' rim, measured here on a cap of its own.
        CQNLMeshFunc func;
        CObjTriMesh cap;
        const float origin[3] = {0, 0, 0};
        ASSERT_EQ(func.MakeHemisphere(origin, r, 4, &cap), 0);
        Borders capRim(cap);
        ASSERT_EQ(capRim.loops.size(), 1u);
        const int K = capRim.loops[0]->GetNumPoints();
        // Layers are about as high as a rim segment is long, with at least one for short tubes. A
        // mean segment of 0.1 and a length of 3 would give 30.
        const int layers = std::max(1, static_cast<int>(std::lround(d / MeanSegment(*capRim.loops[0]))));

        CObjTriMesh tube;
        ASSERT_EQ(func.MakeTubeMesh(c.start, c.end, r, &tube), 0);
        // The outermost rings of the wall are the cap rims, already counted with the caps, so only
        // layers - 1 rings are new. Each layer has K quads of two triangles.
        EXPECT_EQ(tube.GetNumPoints(), 2 * cap.GetNumPoints() + (layers - 1) * K);
        EXPECT_EQ(tube.GetNumTriangles(), 2 * cap.GetNumTriangles() + 2 * K * layers);
        EXPECT_TRUE(Borders(tube).loops.empty());
        EXPECT_EQ(func.EulerCharacteristic(&tube), 2);
        for (const CQNLPt& p : tube.m_Points) {
            float q[3];
            ClosestOnSegment(c.start, c.end, p, q);
            // Distance to the segment covers wall and caps alike, as the clamped ends turn the
            // caps into half spheres around start and end.
            ASSERT_NEAR(std::hypot(p.x - q[0], p.y - q[1], p.z - q[2]), r, 1e-3f * r);
        }
        ExpectFacingAwayFrom(tube, c.start, c.end);
        EXPECT_EQ(func.FindSelfIntersections(&tube, nullptr), 0);
    }
}

TEST(MeshFuncCapsule, UnusableSizesAreRefused)
{
    MeshTestApp();
    // NaN makes every ordered comparison false, so a check such as radius <= 0 alone would not
    // catch it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 5}, bad[3] = {0, nan, 0};
    struct Case {
        const float* start;
        const float* end;
        float radius;
    };
    const Case cases[] = {{a, b, 0.0f}, {a, b, -1.0f}, {a, b, nan}, {a, a, 1.0f}, {a, bad, 1.0f}};
    for (const Case& c : cases) {
        CQNLMeshFunc func;
        CObjTriMesh tube, half;
        EXPECT_EQ(func.MakeTubeMesh(c.start, c.end, c.radius, &tube), -1);
        EXPECT_EQ(tube.GetNumPoints(), 0);
        // Compares pointers, not coordinates: only the first three cases use b, and those have the
        // bad radii. The other two pair a usable radius with a finite start, which is no reason to
        // refuse a half sphere.
        if (c.end != b)
            continue;
        EXPECT_EQ(func.MakeHemisphere(c.start, c.radius, 3, &half), -1);
        EXPECT_EQ(half.GetNumPoints(), 0);
    }
    CQNLMeshFunc func;
    CObjTriMesh half;
    EXPECT_EQ(func.MakeHemisphere(bad, 1.0f, 3, &half), -1);
    EXPECT_EQ(half.GetNumPoints(), 0);
}
