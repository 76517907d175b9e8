// The mesh toolbox's surface sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/CQNLRandom.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Exact, order-sensitive comparison for clouds that should come from identical arithmetic, so no
// tolerance is applied. Of the normal only nx is compared, and colour is left out.
bool SameClouds(const CObjPtCloud& a, const CObjPtCloud& b)
{
    // Must come first: the loop indexes b with a's count.
    if (a.GetNumPoints() != b.GetNumPoints())
        return false;
    for (int i = 0; i < a.GetNumPoints(); ++i) {
        const CQNLPt &p = a.m_Points[i], &q = b.m_Points[i];
        if (p.x != q.x || p.y != q.y || p.z != q.z || p.nx != q.nx || p.state != q.state)
            return false;
    }
    return true;
}

// Barycentric weights of P's projection onto the plane of triangle t are all >= -eps and P
// lies in that plane.
void ExpectInsideTriangle(const CObjTriMesh& mesh, int t, const CQNLPt& P)
{
    // t must be a valid index into the mesh's triangles, and the triangle must have area, since
    // det below is zero for a degenerate one.
    const CQNLMeshTri& T = mesh.m_Triangles[t];
    const CQNLPt &A = mesh.m_Points[T.v[0]], &B = mesh.m_Points[T.v[1]], &C = mesh.m_Points[T.v[2]];
    const double e1[3] = {B.x - A.x, B.y - A.y, B.z - A.z}, e2[3] = {C.x - A.x, C.y - A.y, C.z - A.z};
    const double w[3] = {P.x - A.x, P.y - A.y, P.z - A.z};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // Solves the 2x2 normal equations for w = u*e1 + v*e2 in doubles. With corners (0,0), (1,0),
    // (0,1) and P = (0.25, 0.5), d11 = d22 = 1, d12 = 0 and det = 1, giving u = 0.25 and v = 0.5.
    const double d11 = dot(e1, e1), d12 = dot(e1, e2), d22 = dot(e2, e2), w1 = dot(w, e1), w2 = dot(w, e2);
    const double det = d11 * d22 - d12 * d12;
    const double u = (d22 * w1 - d12 * w2) / det, v = (d11 * w2 - d12 * w1) / det;
    EXPECT_GE(u, -1e-5);
    EXPECT_GE(v, -1e-5);
    EXPECT_LE(u + v, 1 + 1e-5);
    // What remains of w after its in-plane part is removed; its length is P's distance from the
    // plane.
    const double r[3] = {w[0] - u * e1[0] - v * e2[0], w[1] - u * e1[1] - v * e2[1], w[2] - u * e1[2] - v * e2[2]};
    EXPECT_LT(std::sqrt(dot(r, r)), 1e-4);
}

} // namespace

TEST(MeshFuncSampling, RandomSampleIsReproducibleAndInsideItsTriangles)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 3.0f);
    // A sample carries its triangle's flag as its state, so numbering the flags lets the loop
    // below look up the triangle each point was drawn from.
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        sphere.m_Triangles[t].flag = t;
    CQNLMeshFunc func;
    CObjPtCloud a, b;
    func.RandomSampleMesh(&sphere, &a, 1000);
    func.RandomSampleMesh(&sphere, &b, 1000);
    ASSERT_EQ(a.GetNumPoints(), 1000);
    EXPECT_TRUE(SameClouds(a, b));
    EXPECT_TRUE(a.m_bHasNormals);
    for (const CQNLPt& p : a.m_Points) {
        ExpectInsideTriangle(sphere, p.state, p);
        EXPECT_NEAR(std::hypot(p.nx, p.ny, p.nz), 1.0f, 1e-5f);
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    // One more (unused) point reseeds differently.
    AddTestPoint(sphere, 100, 100, 100);
    CObjPtCloud c;
    func.RandomSampleMesh(&sphere, &c, 1000);
    EXPECT_FALSE(SameClouds(a, c));
}

// The sample draws the process-wide sequence from its seed (the mesh's point count), two
// values a point on a lone triangle, and leaves the process-wide generator where those draws
// leave it.
TEST(MeshFuncSampling, RandomSampleDrawsTheProcessWideSequence)
{
    MeshTestApp();
    CObjTriMesh one;
    AddTestPoint(one, 0, 0, 0);
    AddTestPoint(one, 1, 0, 0);
    AddTestPoint(one, 0, 1, 0);
    AddTestTriangle(one, 0, 1, 2);
    constexpr int kPoints = 40;
    // Seed 3 is the point count of the mesh above; adding a point there means changing it here and
    // in the copy below.
    QnlSrand(3);
    std::vector<int> values;
    // Draws 81 values: 80 for the 40 points, and one more to show where the generator stands
    // afterwards.
    for (int i = 0; i <= 2 * kPoints; ++i)
        values.push_back(QnlRand());
    CQNLRandSequence copy(3);
    for (int v : values)
        ASSERT_EQ(copy.Next(), v);
    // An unrelated seed, so the expected values can only appear if the sampler reseeds by itself.
    QnlSrand(12345);
    CObjPtCloud out;
    CQNLMeshFunc().RandomSampleMesh(&one, &out, kPoints);
    // Has to run before anything else draws: it expects the 81st value, which proves that exactly
    // 80 were used.
    EXPECT_EQ(QnlRand(), values[2 * kPoints]);
    ASSERT_EQ(out.GetNumPoints(), kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // Adding 1 keeps a draw of 0 off the triangle's edge, at 1/32769. The expression has to
        // stay in float, because the results are compared exactly.
        float u = (values[2 * i] + 1) / 32769.0f, v = (values[2 * i + 1] + 1) / 32769.0f;
        // Folds the far half of the unit square back into the triangle: (0.75, 0.5) sums to 1.25
        // and becomes (0.25, 0.5).
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        // With corners at the origin and one unit along each axis, x and y are the two weights
        // themselves.
        EXPECT_EQ(out.m_Points[i].x, u) << i;
        EXPECT_EQ(out.m_Points[i].y, v) << i;
    }
}

TEST(MeshFuncSampling, RandomSampleCounts)
{
    MeshTestApp();
    // A tiny first triangle and a large second one.
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 0.01f, 0, 0);
    AddTestPoint(mesh, 0, 0.01f, 0);
    AddTestPoint(mesh, 10, 0, 0);
    AddTestPoint(mesh, 0, 10, 0);
    // Areas are 0.00005 and about 49.95, so a purely proportional share of 50 points would leave
    // the first triangle with far less than one.
    AddTestTriangle(mesh, 0, 1, 2, 7);
    AddTestTriangle(mesh, 1, 3, 4, 8);
    struct Case {
        const char* name;
        // wanted is the total including the points already held, so 5 held and 8 wanted adds 3. A
        // firstState of -1 skips the state check, which also avoids indexing the empty cloud.
        int before, wanted, after, firstState;
    };
    const Case cases[] = {
        {"first triangle gets one", 0, 50, 50, 7},
        {"nothing wanted", 0, 0, 0, -1},
        {"cloud already larger", 5, 3, 5, -1},
        {"held points count", 5, 8, 8, 0},
    };
    CQNLMeshFunc func;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjPtCloud cloud;
        for (int i = 0; i < c.before; ++i)
            cloud.AddPoint(CQNLPt{});
        func.RandomSampleMesh(&mesh, &cloud, c.wanted);
        ASSERT_EQ(cloud.GetNumPoints(), c.after);
        if (c.firstState >= 0) {
            EXPECT_EQ(cloud.m_Points[0].state, c.firstState);
        }
    }
    // A single triangle takes every point.
    CObjTriMesh one;
    AddTestPoint(one, 0, 0, 0);
    AddTestPoint(one, 1, 0, 0);
    AddTestPoint(one, 0, 1, 0);
    AddTestTriangle(one, 0, 1, 2);
    CObjPtCloud all;
    func.RandomSampleMesh(&one, &all, 200);
    ASSERT_EQ(all.GetNumPoints(), 200);
    for (const CQNLPt& p : all.m_Points)
        ExpectInsideTriangle(one, 0, p);
}

TEST(MeshFuncSampling, SpacedSampleKeepsItsSpacingAndCoversTheSheet)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f);
    CQNLMeshFunc func;
    CObjPtCloud out;
    ASSERT_EQ(func.SampleMeshSpaced(&sheet, 1.0f, &out), 0);
    // The distance guaranteed between samples is the requested spacing divided by 1.1, about 0.909
    // here, not the full 1.0.
    const float s = 1.0f / 1.1f;
    ASSERT_GT(out.GetNumPoints(), 50);
    EXPECT_TRUE(out.m_bHasNormals);
    for (int i = 0; i < out.GetNumPoints(); ++i) {
        const CQNLPt& p = out.m_Points[i];
        EXPECT_NEAR(p.nz, 1.0f, 1e-5f);
        // Visits each pair once; the cost grows with the square of the sample size, so keep the
        // sheet small.
        for (int j = 0; j < i; ++j) {
            const CQNLPt& q = out.m_Points[j];
            ASSERT_GE(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), s) << i << " " << j;
        }
    }
    // Every inner grid point has a sample nearby.
    for (int x = 1; x < 10; ++x)
        for (int y = 1; y < 10; ++y) {
            // Spacing alone would also hold for a very sparse sample, so this bounds the gaps. The
            // sheet is flat, so x and y suffice.
            float best = 1e9f;
            for (const CQNLPt& p : out.m_Points)
                best = std::min(best, std::hypot(p.x - x, p.y - y));
            EXPECT_LT(best, 1.5f) << x << "," << y;
        }
    CObjPtCloud again;
    func.SampleMeshSpaced(&sheet, 1.0f, &again);
    EXPECT_TRUE(SameClouds(out, again));
}

TEST(MeshFuncSampling, CurvatureSampleKeepsMoreWhereNormalsDiffer)
{
    MeshTestApp();
    CQNLMeshFunc func;
    CObjTriMesh sphere, sheet;
    MakeIcosphere(sphere, 3, 5.0f);
    MakeSheet(sheet, 10, 10, 1.0f);
    CObjPtCloud loose, strict, flatLoose, flatStrict;
    ASSERT_EQ(func.SampleMeshCurvature(&sphere, 1.0f, &loose, -1.0f), 0);
    // Neighbours 1 apart on a sphere of radius 5 have normals about 11.5 degrees apart, a cosine
    // near 0.98: below 0.999, yet far above -1.
    ASSERT_EQ(func.SampleMeshCurvature(&sphere, 1.0f, &strict, 0.999f), 0);
    EXPECT_GT(strict.GetNumPoints(), loose.GetNumPoints());
    // On a plane every normal agrees: the limit changes nothing.
    func.SampleMeshCurvature(&sheet, 1.0f, &flatLoose, -1.0f);
    func.SampleMeshCurvature(&sheet, 1.0f, &flatStrict, 0.999f);
    EXPECT_TRUE(SameClouds(flatLoose, flatStrict));
    // Two empty clouds would also compare equal, so the sample must have a real size.
    EXPECT_GT(flatLoose.GetNumPoints(), 30);
}

// Spacings that would divide by zero or ask for unbounded memory.
TEST(MeshFuncSampling, SpacingIsGuarded)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 2, 2, 1.0f);
    CQNLMeshFunc func;
    // NaN fails every ordered comparison and infinity passes a test for positive values, so
    // neither is caught by checking s <= 0 alone.
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float s : bad) {
        // Shared by both samplers, so the final count shows that neither added a point before
        // refusing.
        CObjPtCloud out;
        EXPECT_EQ(func.SampleMeshSpaced(&sheet, s, &out), -1) << s;
        EXPECT_EQ(func.SampleMeshCurvature(&sheet, s, &out, 0.5f), -1) << s;
        EXPECT_EQ(out.GetNumPoints(), 0);
    }
    // A spacing far below the mesh's size: the curvature sampler draws at most 2,000,000
    // points (as the spaced one, through the same count rule), and nearly all are kept.
    CObjPtCloud curved;
    // Area over spacing squared would be 4 / 1e-40 = 4e40, beyond the range of both int and float,
    // so the limit must apply before any conversion to int.
    EXPECT_EQ(func.SampleMeshCurvature(&sheet, 1e-20f, &curved, 0.5f), 0);
    EXPECT_GT(curved.GetNumPoints(), 1000000);
    EXPECT_LE(curved.GetNumPoints(), 2000000);
}

TEST(MeshFuncSampling, TriangleCentres)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 5.0f);
    CQNLMeshFunc func;
    CObjPtCloud normals, centres, none;
    // A negative radius puts each triangle's normal in the point's position instead of its
    // centroid, one point per triangle in triangle order.
    func.TriangleCentresWithNormals(&sphere, &normals, -1.0f);
    ASSERT_EQ(normals.GetNumPoints(), sphere.GetNumTriangles());
    for (int i = 0; i < normals.GetNumPoints(); ++i) {
        EXPECT_EQ(normals.m_Points[i].x, sphere.m_Triangles[i].nx);
        EXPECT_EQ(normals.m_Points[i].z, sphere.m_Triangles[i].nz);
    }
    func.TriangleCentresWithNormals(&sphere, &centres, 3.0f);
    // Point i can be matched with triangle i only while no triangle was skipped, hence the
    // assertion before the loop.
    ASSERT_EQ(centres.GetNumPoints(), sphere.GetNumTriangles());
    for (int i = 0; i < centres.GetNumPoints(); ++i) {
        const CQNLPt& p = centres.m_Points[i];
        float c[3];
        sphere.GetTriangleCenter(i, c);
        EXPECT_NEAR(p.x, c[0], 1e-5f);
        // Outward, close to the radial direction.
        const float r = std::hypot(p.x, p.y, p.z);
        // The sphere is centred on the origin, so this is the cosine between normal and radius;
        // 0.95 allows about 18 degrees.
        EXPECT_GT((p.x * p.nx + p.y * p.ny + p.z * p.nz) / r, 0.95f) << i;
    }
    // The source mesh is checked as well as the output: flag and state are expected to read 1
    // after the call.
    EXPECT_EQ(sphere.m_Triangles[0].flag, 1);
    EXPECT_EQ(sphere.m_Points[0].state, 1);
    // No vertex within the radius of any centroid: no point.
    func.TriangleCentresWithNormals(&sphere, &none, 1e-4f);
    EXPECT_EQ(none.GetNumPoints(), 0);
}
