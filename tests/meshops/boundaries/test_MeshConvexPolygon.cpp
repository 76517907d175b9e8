// Convex polygon meshing by cheapest-ear cutting: triangle counts and corner order for
// polygons in tilted planes, the cost of a degenerate ear, and too few points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meshops/boundaries/CQNLMeshConvexPolygon.h"
#include "objects/CObjPtCloud.h"

namespace {

// Regular polygon of n points around (1, 2, 3) in the plane through it with the normal, turning
// counter-clockwise about the normal (clockwise when reversed).
CObjPtCloud RegularPolygon(int n, const float* normal, bool reversed = false)
{
    // Two unit vectors u, v with u x v = normal.
    float u[3] = {normal[1], -normal[0], 0.0f};
    if (std::fabs(u[0]) + std::fabs(u[1]) < 1e-6f)
        u[0] = 1.0f, u[1] = 0.0f;
    const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u)
        c /= lu;
    const float v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                        normal[0] * u[1] - normal[1] * u[0]};
    CObjPtCloud polygon;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * 3.14159265f * (reversed ? -i : i) / n;
        CQNLPt p;
        p.x = 1.0f + 2.0f * (std::cos(a) * u[0] + std::sin(a) * v[0]);
        p.y = 2.0f + 2.0f * (std::cos(a) * u[1] + std::sin(a) * v[1]);
        p.z = 3.0f + 2.0f * (std::cos(a) * u[2] + std::sin(a) * v[2]);
        polygon.AddPoint(p);
    }
    return polygon;
}

// Signed area of a triangle about the normal.
float SignedArea(const CObjPtCloud& polygon, const CQNLMeshTri& t, const float* normal)
{
    const CQNLPt& a = polygon.m_Points[t.v[0]];
    const CQNLPt& b = polygon.m_Points[t.v[1]];
    const CQNLPt& c = polygon.m_Points[t.v[2]];
    const float e[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, f[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    return 0.5f * (n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2]);
}

TEST(MeshConvexPolygon, CutsNMinusTwoEarsFollowingThePolygonsTurn)
{
    const float tilted[3] = {0.0f, 0.6f, 0.8f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    struct Case {
        int n;
        const float* normal;
        bool reversed;
    };
    for (const Case& c : {Case{3, up, false}, Case{4, up, false}, Case{6, tilted, false}, Case{6, tilted, true},
                          Case{12, tilted, false}}) {
        SCOPED_TRACE(c.n);
        const CObjPtCloud polygon = RegularPolygon(c.n, c.normal, c.reversed);
        std::vector<CQNLMeshTri> tris;
        CQNLMeshConvexPolygon mesher;
        ASSERT_EQ(mesher.MeshPolygon(&polygon, c.normal, tris), 0);
        ASSERT_EQ(tris.size(), static_cast<size_t>(c.n - 2));
        // The triangles tile the polygon (areas add up) and turn the way the polygon turns.
        const float polygonArea = 0.5f * c.n * 4.0f * std::sin(2.0f * 3.14159265f / c.n);
        float sum = 0.0f;
        for (const CQNLMeshTri& t : tris) {
            const float area = SignedArea(polygon, t, c.normal) * (c.reversed ? -1.0f : 1.0f);
            EXPECT_GT(area, 0.0f);
            sum += area;
        }
        EXPECT_NEAR(sum, polygonArea, 1e-3f);
    }
}

TEST(MeshConvexPolygon, ATriangleIsItsCheapestEarAndAHexagonStartsAtItsCheapestPoint)
{
    const float up[3] = {0.0f, 0.0f, 1.0f};
    CObjPtCloud triangle;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{4.0f, 0.0f}, std::pair{0.0f, 1.0f}}) {
        CQNLPt p;
        p.x = x;
        p.y = y;
        triangle.AddPoint(p);
    }
    std::vector<CQNLMeshTri> tris;
    CQNLMeshConvexPolygon mesher;
    ASSERT_EQ(mesher.MeshPolygon(&triangle, up, tris), 0);
    ASSERT_EQ(tris.size(), 1u);
    // The cheapest ear is the one with the largest smallest angle: all ears of a triangle are
    // the same triangle, so the first point of the queue order (0) is cut between 2 and 1.
    EXPECT_EQ(tris[0].v[1], 0);
    EXPECT_EQ(tris[0].v[0], 2);
    EXPECT_EQ(tris[0].v[2], 1);

    // A hexagon squashed across x: the first cut is at its cheapest point (the first of equal
    // costs), between that point's two neighbours.
    CObjPtCloud hexagon = RegularPolygon(6, up);
    for (CQNLPt& p : hexagon.m_Points)
        p.y = 2.0f + (p.y - 2.0f) * 0.5f;
    mesher.ProjectToPlane(&hexagon, up);
    mesher.InitEarCosts();
    int cheapest = 0;
    for (int k = 1; k < 6; ++k)
        if (mesher.EarCostOf(k) < mesher.EarCostOf(cheapest))
            cheapest = k;
    EXPECT_GT(mesher.EarCostOf(1), mesher.EarCostOf(cheapest)) << "the squash makes the ears differ";
    tris.clear();
    ASSERT_EQ(mesher.MeshPolygon(&hexagon, up, tris), 0);
    ASSERT_EQ(tris.size(), 4u);
    EXPECT_EQ(tris[0].v[1], cheapest);
    EXPECT_EQ(tris[0].v[0], (cheapest + 5) % 6);
    EXPECT_EQ(tris[0].v[2], (cheapest + 1) % 6);
}

TEST(MeshConvexPolygon, ADegenerateEarCostsThePenaltyAndIsCutLast)
{
    // A square with a point in the middle of one side: the ear at that point is a straight angle.
    const float up[3] = {0.0f, 0.0f, 1.0f};
    CObjPtCloud polygon;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{2.0f, 0.0f}, std::pair{2.0f, 2.0f},
                        std::pair{0.0f, 2.0f}}) {
        CQNLPt p;
        p.x = x;
        p.y = y;
        polygon.AddPoint(p);
    }
    CQNLMeshConvexPolygon mesher;
    mesher.ProjectToPlane(&polygon, up);
    mesher.InitEarCosts();
    EXPECT_FLOAT_EQ(mesher.Penalty(), 6.0f);
    EXPECT_GE(mesher.EarCostOf(1), CQNLMeshConvexPolygon::kDegenerateLimit + mesher.Penalty());
    EXPECT_LT(mesher.EarCostOf(0), 1.0f);
    std::vector<CQNLMeshTri> tris;
    ASSERT_EQ(mesher.MeshPolygon(&polygon, up, tris), 0);
    ASSERT_EQ(tris.size(), 3u);
    for (const CQNLMeshTri& t : tris)
        EXPECT_GT(SignedArea(polygon, t, up), 1e-3f) << "no sliver triangle";
    EXPECT_NE(tris[0].v[1], 1) << "the straight corner is not the first ear";
}

TEST(MeshConvexPolygon, TwoPointsFailAndLeaveTheOutputAlone)
{
    const float up[3] = {0.0f, 0.0f, 1.0f};
    CObjPtCloud line;
    line.AddPoint(CQNLPt{});
    CQNLPt q;
    q.x = 1.0f;
    line.AddPoint(q);
    std::vector<CQNLMeshTri> tris(2);
    tris[1].flag = 7;
    EXPECT_EQ(CQNLMeshConvexPolygon().MeshPolygon(&line, up, tris), -1);
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(tris[1].flag, 7);
}

} // namespace
