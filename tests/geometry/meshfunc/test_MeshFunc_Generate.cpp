// The mesh toolbox's generated meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "objects/CObjPtCloud.h"

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/support/TriMeshFixtures.h"

// Checks the generated sphere by its invariants instead of stored coordinates. Each level splits
// every triangle into four, so level n has 20 * 4^n triangles and 10 * 4^n + 2 points. Level 2
// gives 320 and 162, and with its 480 edges 162 - 480 + 320 = 2.
TEST(MeshFuncGenerate, IcosphereCountsRadiusAndOrientation)
{
    MeshTestApp();
    struct Case {
        int levels, points, triangles;
    };
    // Levels beyond the cap (and below 0) are clamped.
    const Case cases[] = {{0, 12, 20}, {2, 162, 320}, {-3, 12, 20}};
    const float centre[3] = {1, -2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        CObjTriMesh mesh;
        CQNLMeshFunc func;
        func.MakeIcosphere(centre, 2.5f, c.levels, &mesh);
        ASSERT_EQ(mesh.GetNumPoints(), c.points);
        ASSERT_EQ(mesh.GetNumTriangles(), c.triangles);
        EXPECT_EQ(func.EulerCharacteristic(&mesh), 2); // closed, no duplicate midpoints
        for (const CQNLPt& p : mesh.m_Points)
            EXPECT_NEAR(std::hypot(p.x - centre[0], p.y - centre[1], p.z - centre[2]), 2.5f, 1e-5f);
        for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
            float c3[3];
            mesh.GetTriangleCenter(t, c3);
            const CQNLMeshTri& T = mesh.m_Triangles[t];
            // The vector from the sphere's centre to the triangle's centre has to lean the same
            // way as the normal; a dot product of zero or less means the normal does not point
            // outwards.
            EXPECT_GT((c3[0] - centre[0]) * T.nx + (c3[1] - centre[1]) * T.ny + (c3[2] - centre[2]) * T.nz, 0.0f) << t;
        }
    }
}

namespace {

// Gives A + u (B - A) + v (C - A), which lies strictly inside triangle t while u > 0, v > 0 and u
// + v < 1. The state carries t, and SubdivideWithPoints takes the triangle to split from it.
CQNLPt PointIn(const CObjTriMesh& mesh, int t, float u, float v)
{
    const CQNLMeshTri& T = mesh.m_Triangles[t];
    const CQNLPt &A = mesh.m_Points[T.v[0]], &B = mesh.m_Points[T.v[1]], &C = mesh.m_Points[T.v[2]];
    CQNLPt p{};
    p.x = A.x + u * (B.x - A.x) + v * (C.x - A.x);
    p.y = A.y + u * (B.y - A.y) + v * (C.y - A.y);
    p.z = A.z + u * (B.z - A.z) + v * (C.z - A.z);
    p.state = t;
    return p;
}

} // namespace

TEST(MeshFuncGenerate, SubdivideWithPoints)
{
    MeshTestApp();
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> uv; // points in triangle 5
        int addedPoints, addedTriangles;
    };
    // Each insertion replaces one triangle by three: one point and two triangles more. In the last
    // case the second point falls into the piece (b, c, X) left by the first, so (a, b, X) stays
    // whole at index 5.
    const Case cases[] = {
        {"no point", {}, 0, 0},
        {"one point", {{0.3f, 0.3f}}, 1, 2},
        {"two points in one triangle", {{0.2f, 0.2f}, {0.6f, 0.2f}}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh mesh;
        MakeSheet(mesh, 3, 3, 1.0f);
        // The subdivision works in place, so the state to compare with is copied first.
        const CObjTriMesh before(mesh);
        CObjPtCloud cloud;
        for (const auto& uv : c.uv)
            cloud.AddPoint(PointIn(mesh, 5, uv[0], uv[1]));
        CQNLPt stray{};
        stray.state = 999; // names no triangle: skipped
        cloud.AddPoint(stray);
        CQNLMeshFunc func;
        func.SubdivideWithPoints(&mesh, &cloud);
        ASSERT_EQ(mesh.GetNumPoints(), before.GetNumPoints() + c.addedPoints);
        ASSERT_EQ(mesh.GetNumTriangles(), before.GetNumTriangles() + c.addedTriangles);
        // Untouched triangles keep their places; the pieces of triangle 5 carry flag 5 and
        // cover its area; every inserted point is a corner.
        CQNLMathCore math;
        float area = 0;
        for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
            const CQNLMeshTri& T = mesh.m_Triangles[t];
            if (t < before.GetNumTriangles() && t != 5) {
                EXPECT_TRUE(std::equal(T.v, T.v + 3, before.m_Triangles[t].v)) << t;
                continue;
            }
            // Without an inserted point only triangle 5 itself gets here, its flag still 0.
            EXPECT_EQ(T.flag, c.addedPoints ? 5 : 0) << t;
            const CQNLPt &A = mesh.m_Points[T.v[0]], &B = mesh.m_Points[T.v[1]], &C = mesh.m_Points[T.v[2]];
            area += math.TriangleArea(&A.x, &B.x, &C.x);
            EXPECT_EQ(T.nz, 1.0f);
        }
        // Triangle 5 is half a unit square, so the pieces have to add up to 0.5.
        EXPECT_NEAR(area, 0.5f, 1e-5f);
        if (c.addedPoints)
            EXPECT_EQ(mesh.m_Triangles[5].v[2], before.GetNumPoints()); // (a, b, X)
        // An insertion adds one point, three edges and two triangles, 1 - 3 + 2 = 0, so the open
        // sheet keeps its characteristic of 1.
        EXPECT_EQ(func.EulerCharacteristic(&mesh), 1);
    }
}
