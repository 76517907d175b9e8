// Queries: nearest triangle and its point, nearest corner, projection through the grid, line intersection
// and picking, checked against brute-force answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A point list to collect line hits into.
class CHitList : public CObjPtCloud {
public:
    void Draw(int, int) override {}
    void GetInfo(std::string&) override {}
    bool Read(CFile&) override { return false; }
    bool Write(CFile&) override { return false; }
    void CalcBoundingBox() override {}
};

// Distance of p from triangle t in double, by sampling nothing: the exact minimum over the
// plane foot (when inside) and the three edges.
double BruteDistance(const CObjTriMesh& m, const CQNLMeshTri& t, const float* p)
{
    double A[3], B[3], C[3], P[3] = {p[0], p[1], p[2]};
    for (int k = 0; k < 3; ++k) {
        A[k] = (&m.m_Points[t.v[0]].x)[k];
        B[k] = (&m.m_Points[t.v[1]].x)[k];
        C[k] = (&m.m_Points[t.v[2]].x)[k];
    }
    auto sub = [](const double* a, const double* b, double* o) { o[0] = a[0] - b[0], o[1] = a[1] - b[1], o[2] = a[2] - b[2]; };
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto segment = [&](const double* a, const double* b) {
        double ab[3], ap[3];
        sub(b, a, ab);
        sub(P, a, ap);
        const double s = std::clamp(dot(ap, ab) / dot(ab, ab), 0.0, 1.0);
        const double d[3] = {ap[0] - s * ab[0], ap[1] - s * ab[1], ap[2] - s * ab[2]};
        return std::sqrt(dot(d, d));
    };
    double best = std::min({segment(A, B), segment(B, C), segment(C, A)});
    double u[3], v[3], w[3];
    sub(B, A, u);
    sub(C, A, v);
    sub(P, A, w);
    const double uu = dot(u, u), uv = dot(u, v), vv = dot(v, v), wu = dot(w, u), wv = dot(w, v);
    const double det = uu * vv - uv * uv;
    const double s = (vv * wu - uv * wv) / det, tt = (uu * wv - uv * wu) / det;
    if (s >= 0 && tt >= 0 && s + tt <= 1) {
        const double d[3] = {w[0] - s * u[0] - tt * v[0], w[1] - s * u[1] - tt * v[1], w[2] - s * u[2] - tt * v[2]};
        best = std::min(best, std::sqrt(dot(d, d)));
    }
    return best;
}

} // namespace

TEST(TriMeshQuery, NearestTriangleAndProjectionMatchBruteForce)
{
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 2, 3.0f, {1, -2, 0.5f});
    mesh.UpdateMeshGrid(3 * mesh.GetAverageEdgeLength());
    std::srand(5);
    for (int q = 0; q < 60; ++q) {
        const float p[3] = {1 + 8.0f * std::rand() / RAND_MAX - 4, -2 + 8.0f * std::rand() / RAND_MAX - 4,
                            0.5f + 8.0f * std::rand() / RAND_MAX - 4};
        double expected = 1e30;
        for (const CQNLMeshTri& t : mesh.m_Triangles)
            expected = std::min(expected, BruteDistance(mesh, t, p));
        float s, t, d;
        int code = -1;
        CQNLMeshTri* tri = mesh.FindNearestTriangle(p, 0, s, t, d, &code);
        ASSERT_NE(tri, nullptr);
        EXPECT_NEAR(d, expected, 1e-4);
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 6);
        EXPECT_NEAR(BruteDistance(mesh, *tri, p), expected, 1e-4);
        // The search's parameters name its nearest point.
        const CQNLPt at = mesh.PointAt(*tri, s, t);
        EXPECT_NEAR(std::sqrt((at.x - p[0]) * (at.x - p[0]) + (at.y - p[1]) * (at.y - p[1]) + (at.z - p[2]) * (at.z - p[2])),
                    expected, 1e-4);

        // The grid projection finds the same distance; its foot lies on the found triangle.
        float foot[3];
        CQNLMeshTri* projected = mesh.ProjectPoint(p, 10.0f, foot);
        ASSERT_NE(projected, nullptr);
        const double footDist = std::sqrt((foot[0] - p[0]) * (foot[0] - p[0]) + (foot[1] - p[1]) * (foot[1] - p[1]) +
                                          (foot[2] - p[2]) * (foot[2] - p[2]));
        EXPECT_NEAR(footDist, expected, 1e-4);
        EXPECT_LT(BruteDistance(mesh, *projected, foot), 1e-4);

        // Beyond the maximum distance: nothing.
        if (expected > 0.01) {
            EXPECT_EQ(mesh.FindNearestTriangle(p, static_cast<float>(expected) * 0.5f, s, t, d), nullptr);
            EXPECT_EQ(mesh.ProjectPoint(p, static_cast<float>(expected) * 0.5f, foot), nullptr);
        }
    }
    CObjTriMesh empty;
    float s, t, d, foot[3];
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(empty.FindNearestTriangle(origin, 0, s, t, d), nullptr);
    EXPECT_EQ(empty.ProjectPoint(origin, 1.0f, foot), nullptr); // no grid built
}

TEST(TriMeshQuery, NearestCornerTiesGoToTheLaterCorner)
{
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 2, 0, 0);
    AddTestPoint(mesh, 1, 3, 0);
    AddTestTriangle(mesh, 0, 1, 2);
    const struct {
        float p[3];
        int corner;
    } cases[] = {{{0.1f, 0, 0}, 0}, {{1.9f, 0.1f, 0}, 1}, {{1, 2.9f, 0}, 2}, {{1, 0, 0}, 1}, {{1, 1.5f, 0}, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(mesh.NearestCorner(0, c.p), c.corner) << c.p[0] << " " << c.p[1];
    float centre[3];
    mesh.GetTriangleCenter(0, centre);
    EXPECT_FLOAT_EQ(centre[0], 1.0f);
    EXPECT_FLOAT_EQ(centre[1], 1.0f);
}

TEST(TriMeshQuery, ProjectAlongDirectionPrefersTheReverseHit)
{
    // Two parallel sheets at z = 0 and z = 2.
    CObjTriMesh mesh, upper;
    MakeSheet(mesh, 4, 4, 1.0f, 0.0f);
    MakeSheet(upper, 4, 4, 1.0f, 2.0f);
    mesh.Append(&upper);
    mesh.CalcBoundingBox();
    mesh.UpdateMeshGrid(1.0f);
    const float down[3] = {0, 0, -1};
    int tri = -7;
    float hit[3];

    // Only a hit behind the position (above both sheets, looking up): the reverse one.
    const float above[3] = {1.3f, 2.2f, 3.0f};
    const float up[3] = {0, 0, 1};
    float d = mesh.ProjectPoint(above, up, tri, hit);
    EXPECT_NEAR(d, 1.0f, 1e-5);
    EXPECT_GE(tri, 32); // a triangle of the upper sheet
    EXPECT_NEAR(hit[2], 2.0f, 1e-6);

    // Equal distances both ways: the reverse hit.
    const float middle[3] = {1.3f, 2.2f, 1.0f};
    d = mesh.ProjectPoint(middle, down, tri, hit);
    EXPECT_NEAR(d, 1.0f, 1e-5);
    EXPECT_NEAR(hit[2], 2.0f, 1e-6);
    // Nearer below.
    const float low[3] = {1.3f, 2.2f, 0.5f};
    d = mesh.ProjectPoint(low, down, tri, hit);
    EXPECT_NEAR(d, 0.5f, 1e-5);
    EXPECT_LT(tri, 32);

    // Outside the grid box and looking past it: nothing.
    const float far[3] = {50, 50, 50};
    const float sideways[3] = {1, 0, 0};
    EXPECT_EQ(mesh.ProjectPoint(far, sideways, tri, hit), -1.0f);
    EXPECT_EQ(tri, -1);
}

TEST(TriMeshQuery, IntersectLineDropsSharedEdgeAndVertexHits)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    sheet.UpdateMeshGrid(1.0f);
    const float down[3] = {0, 0, -1};
    const struct {
        float p[3];
        const char* what;
    } cases[] = {{{1.25f, 0.5f, 3}, "inside a face"},
                 {{1.5f, 1.5f, 3}, "on a shared diagonal"},
                 {{2.0f, 1.5f, 3}, "on a shared grid edge"},
                 {{2.0f, 2.0f, 3}, "on a vertex of six triangles"}};
    for (const auto& c : cases) {
        CHitList out;
        sheet.IntersectLine(c.p, down, &out);
        ASSERT_EQ(out.m_Points.size(), 1u) << c.what;
        EXPECT_NEAR(out.m_Points[0].z, 0.0f, 1e-6);
        EXPECT_EQ(out.m_Points[0].colour, 0xC0C0C0);
        const int t = out.m_Points[0].state;
        ASSERT_GE(t, 0);
        EXPECT_EQ(out.m_Points[0].nz, sheet.m_Triangles[t].nz);
    }

    // Through a closed sphere: two hits ordered along the line, whichever way it points.
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 2.0f);
    sphere.UpdateMeshGrid(3 * sphere.GetAverageEdgeLength());
    const float p[3] = {0.31f, -0.27f, 0};
    for (float dz : {1.0f, -1.0f}) {
        const float dir[3] = {0, 0, dz};
        CHitList out;
        out.m_Points.resize(1); // appended after what the cloud holds
        sphere.IntersectLine(p, dir, &out);
        ASSERT_EQ(out.m_Points.size(), 3u);
        EXPECT_LT(out.m_Points[1].z * dz, 0);
        EXPECT_GT(out.m_Points[2].z * dz, 0);
        EXPECT_NEAR(std::fabs(out.m_Points[1].z), std::sqrt(4.0 - 0.31 * 0.31 - 0.27 * 0.27), 0.05);
    }
}

TEST(TriMeshQuery, PickReturnsTheNearerSheet)
{
    CObjTriMesh mesh, upper;
    MakeSheet(mesh, 40, 40, 0.1f, 0.0f); // 3200 triangles: the parallel path
    MakeSheet(upper, 40, 40, 0.1f, 1.0f);
    mesh.Append(&upper);
    const float dir[3] = {0, 0, 1};
    int element = -5, second = -5;
    float hit[3];
    // The lower sheet is behind the origin but nearer.
    const float origin[3] = {1.23f, 2.71f, 0.4f};
    float d = mesh.PickDistance(origin, dir, 0.01f, element, second, hit);
    EXPECT_NEAR(d, 0.4f, 1e-5);
    EXPECT_LT(second, 3200);
    EXPECT_NEAR(hit[2], 0.0f, 1e-6);
    EXPECT_EQ(element, mesh.NearestCorner(second, hit));
    const CQNLPt& corner = mesh.m_Points[element];
    EXPECT_NEAR(corner.x, 1.2f, 1e-5);
    EXPECT_NEAR(corner.y, 2.7f, 1e-5);
    const float origin2[3] = {1.23f, 2.71f, 0.7f};
    d = mesh.PickDistance(origin2, dir, 0.01f, element, second, hit);
    EXPECT_NEAR(d, 0.3f, 1e-5);
    EXPECT_GE(second, 3200);

    // Missing the mesh, or a mesh without triangles: -1 and the outputs untouched.
    const float outside[3] = {50, 50, 0};
    element = second = -5;
    hit[0] = 99;
    EXPECT_EQ(mesh.PickDistance(outside, dir, 0.01f, element, second, hit), -1.0f);
    CObjTriMesh empty;
    EXPECT_EQ(empty.PickDistance(origin, dir, 0.01f, element, second, hit), -1.0f);
    EXPECT_EQ(element, -5);
    EXPECT_EQ(second, -5);
    EXPECT_EQ(hit[0], 99.0f);
}
