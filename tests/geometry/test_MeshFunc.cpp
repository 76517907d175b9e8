// The mesh toolbox's basic measures: area, volume and Euler characteristic.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/CQNLMeshFunc.h"
#include "tests/support/TriMeshFixtures.h"

TEST(MeshFunc, AreaAndVolumeMatchBruteForce)
{
    CQNLMeshFunc func;
    CObjTriMesh cube;
    MakeCube(cube, 1.0f);
    EXPECT_NEAR(func.Volume(&cube), 1.0f, 1e-6);
    EXPECT_NEAR(func.Area(&cube), 6.0f, 1e-5);
    // Exchanging two corners reverses each triangle, so a signed sum of tetrahedra would go from 1
    // to -1. The expected +1 holds only if Volume leaves out the sign.
    for (CQNLMeshTri& t : cube.m_Triangles)
        std::swap(t.v[1], t.v[2]); // inward orientation: same volume
    EXPECT_NEAR(func.Volume(&cube), 1.0f, 1e-6);

    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 3.0f, {10, -5, 2}); // 5120 triangles
    double area = 0, volume = 0;
    for (const CQNLMeshTri& t : sphere.m_Triangles) {
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            // Coordinates are taken relative to the sphere's centre, in double, so every
            // tetrahedron below has its apex inside the mesh and the terms don't cancel each
            // other.
            p[k][0] = sphere.m_Points[t.v[k]].x - 10.0;
            p[k][1] = sphere.m_Points[t.v[k]].y + 5.0;
            p[k][2] = sphere.m_Points[t.v[k]].z - 2.0;
        }
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
        // Scalar triple product over 6: the signed volume of the tetrahedron from the centre to
        // this triangle.
        volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                   p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) / 6;
    }
    EXPECT_NEAR(func.Area(&sphere), area, area * 1e-5);
    EXPECT_NEAR(func.Volume(&sphere), volume, volume * 1e-5);
    // Checks the reference sum itself against 4/3 pi r^3, about 113.1 for r = 3; the 2 % allows
    // for flat facets cutting inside the sphere.
    EXPECT_NEAR(volume, 4.0 / 3.0 * M_PI * 27.0, 0.02 * 4.0 / 3.0 * M_PI * 27.0);

    CObjTriMesh empty;
    EXPECT_EQ(func.Volume(&empty), 0.0f);
    EXPECT_EQ(func.Area(&empty), 0.0f);
}

TEST(MeshFunc, EulerCharacteristic)
{
    CQNLMeshFunc func;
    CObjTriMesh sphere, disc, points;
    MakeIcosphere(sphere, 2);
    EXPECT_EQ(func.EulerCharacteristic(&sphere), 2);
    MakeSheet(disc, 4, 3);
    // Points - edges + triangles: 20 - 43 + 24 = 1.
    EXPECT_EQ(func.EulerCharacteristic(&disc), 1);
    AddTestPoint(disc, 7, 7, 7);
    // Edge topology still held from before the added point would not match the mesh.
    disc.DeleteEdges();
    EXPECT_EQ(func.EulerCharacteristic(&disc), 2); // an unused point counts
    AddTestPoint(points, 0, 0, 0);
    AddTestPoint(points, 1, 0, 0);
    EXPECT_EQ(func.EulerCharacteristic(&points), 2);
}
