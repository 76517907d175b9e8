// The mesh toolbox's generated meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/CQNLMeshFunc.h"
#include "tests/support/TriMeshFixtures.h"

TEST(MeshFuncGenerate, IcosphereCountsRadiusAndOrientation)
{
    MeshTestApp();
    struct Case {
        // A level splits each triangle into four, giving 20 * 4^L triangles and 10 * 4^L + 2
        // points: 320 and 162 for level 2.
        int levels, points, triangles;
    };
    // Levels beyond the cap (and below 0) are clamped.
    const Case cases[] = {{0, 12, 20}, {2, 162, 320}, {-3, 12, 20}};
    // Away from the origin, so a generator that ignored the centre would fail the radius check.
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
            // The normal must point the same way as the vector from the sphere's centre to the
            // triangle's, which means outward.
            EXPECT_GT((c3[0] - centre[0]) * T.nx + (c3[1] - centre[1]) * T.ny + (c3[2] - centre[2]) * T.nz, 0.0f) << t;
        }
    }
}
