// The mesh toolbox's basic measures: area, volume and Euler characteristic.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/CTestObject.h"
#include "tests/support/TriMeshFixtures.h"

TEST(MeshFunc, AreaAndVolumeMatchBruteForce)
{
    CQNLMeshFunc func;
    CObjTriMesh cube;
    MakeCube(cube, 1.0f);
    EXPECT_NEAR(func.Volume(&cube), 1.0f, 1e-6);
    EXPECT_NEAR(func.Area(&cube), 6.0f, 1e-5);
    for (CQNLMeshTri& t : cube.m_Triangles)
        std::swap(t.v[1], t.v[2]); // inward orientation: same volume
    EXPECT_NEAR(func.Volume(&cube), 1.0f, 1e-6);

    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 3.0f, {10, -5, 2}); // 5120 triangles
    double area = 0, volume = 0;
    for (const CQNLMeshTri& t : sphere.m_Triangles) {
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            p[k][0] = sphere.m_Points[t.v[k]].x - 10.0;
            p[k][1] = sphere.m_Points[t.v[k]].y + 5.0;
            p[k][2] = sphere.m_Points[t.v[k]].z - 2.0;
        }
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
        volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                   p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) / 6;
    }
    EXPECT_NEAR(func.Area(&sphere), area, area * 1e-5);
    EXPECT_NEAR(func.Volume(&sphere), volume, volume * 1e-5);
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
    EXPECT_EQ(func.EulerCharacteristic(&disc), 1);
    AddTestPoint(disc, 7, 7, 7);
    disc.DeleteEdges();
    EXPECT_EQ(func.EulerCharacteristic(&disc), 2); // an unused point counts
    AddTestPoint(points, 0, 0, 0);
    AddTestPoint(points, 1, 0, 0);
    EXPECT_EQ(func.EulerCharacteristic(&points), 2);
}

TEST(MeshFunc, SphereAreaWithinTessellationError)
{
    // An icosphere's triangles are inscribed: its area is below the sphere's, by at most the
    // flattening of its longest edge (relative error below (edge / 2r)^2 per triangle).
    CQNLMeshFunc func;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 2.0f);
    const double exact = 4.0 * M_PI * 4.0;
    sphere.CalcMaxEdgeLength();
    const double rel = std::pow(sphere.GetMaxEdgeLength() / 4.0, 2) * 2;
    EXPECT_LT(func.Area(&sphere), exact);
    EXPECT_GT(func.Area(&sphere), exact * (1 - rel));
}

TEST(MeshFunc, InvertNormalsAndCommand)
{
    MeshTestApp();
    CQNLMeshFunc func;
    CObjTriMesh cube, original;
    MakeCube(cube);
    MakeCube(original);
    CTestObject other;
    func.InvertNormalsCommand({&other, &cube});
    for (int t = 0; t < cube.GetNumTriangles(); ++t) {
        const CQNLMeshTri &a = cube.m_Triangles[t], &b = original.m_Triangles[t];
        EXPECT_TRUE(a.v[0] == b.v[0] && a.v[1] == b.v[2] && a.v[2] == b.v[1]);
        EXPECT_NEAR(a.nx, -b.nx, 1e-6);
        EXPECT_NEAR(a.ny, -b.ny, 1e-6);
        EXPECT_NEAR(a.nz, -b.nz, 1e-6);
    }
    ASSERT_NE(cube.GetEdges(), nullptr);
    EXPECT_EQ(func.EulerCharacteristic(&cube), 2);
}

TEST(MeshFunc, CheckOrientation)
{
    CQNLMeshFunc func;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 2.0f, {1, 2, 3});
    const std::vector<CQNLMeshTri> outward = sphere.m_Triangles;
    EXPECT_TRUE(func.CheckOrientation(&sphere));
    EXPECT_EQ(sphere.GetMeshGrid(), nullptr); // the test's own grid is gone again
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        EXPECT_EQ(sphere.m_Triangles[t].v[1], outward[t].v[1]);

    for (CQNLMeshTri& t : sphere.m_Triangles)
        std::swap(t.v[1], t.v[2]);
    EXPECT_FALSE(func.CheckOrientation(&sphere));
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(sphere.m_Triangles[t].v[k], outward[t].v[k]);
    EXPECT_TRUE(func.CheckOrientation(&sphere)); // repeatable: same rays, same answer

    CObjTriMesh empty;
    EXPECT_TRUE(func.CheckOrientation(&empty));
}

TEST(MeshFunc, HasMultiEdges)
{
    CQNLMeshFunc func;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2);
    EXPECT_FALSE(func.HasMultiEdges(&sphere));
    const int p = AddTestPoint(sphere, 5, 5, 5);
    AddTestTriangle(sphere, sphere.m_Triangles[0].v[0], sphere.m_Triangles[0].v[1], p);
    sphere.DeleteEdges();
    EXPECT_TRUE(func.HasMultiEdges(&sphere));
    CObjTriMesh empty;
    EXPECT_FALSE(func.HasMultiEdges(&empty));
}

TEST(MeshFunc, SameTriangle)
{
    CQNLMeshFunc func;
    CObjTriMesh mesh;
    // 0, 1, 2 distinct; 3, 4, 5 at the positions of 0, 1, 2; 6 at the position of 0.
    const float xyz[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    for (const auto& p : xyz)
        AddTestPoint(mesh, p[0], p[1], p[2]);
    auto tri = [](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        return t;
    };
    const struct {
        CQNLMeshTri a, b;
        bool same;
    } cases[] = {
        {tri(0, 1, 2), tri(2, 0, 1), true},  // same indices, other order
        {tri(0, 1, 2), tri(0, 2, 1), true},  // reversed
        {tri(0, 1, 2), tri(3, 4, 5), true},  // other indices, same positions
        {tri(0, 1, 2), tri(0, 1, 5), true},
        {tri(0, 6, 1), tri(0, 1, 2), false}, // two corners at one position
        {tri(0, 1, 1), tri(0, 1, 1), false}, // repeated index
        {tri(0, 1, 2), tri(0, 1, 6), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(func.SameTriangle(&c.a, &c.b, &mesh), c.same)
            << c.a.v[0] << c.a.v[1] << c.a.v[2] << " / " << c.b.v[0] << c.b.v[1] << c.b.v[2];
}

TEST(MeshFunc, FitPlaneToPolyline)
{
    CQNLMeshFunc func;
    CObjTriMesh mesh;
    CObjPtCloud square;
    const float xy[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const auto& p : xy) {
        CQNLPt q;
        q.x = p[0] + 5;
        q.y = p[1];
        q.z = 3;
        square.AddPoint(q);
    }
    float centre[3], normal[3];
    ASSERT_EQ(func.FitPlaneToPolyline(&mesh, &square, centre, normal), 0);
    EXPECT_NEAR(centre[0], 6, 1e-5);
    EXPECT_NEAR(centre[1], 1, 1e-5);
    EXPECT_NEAR(centre[2], 3, 1e-5);
    // Counter-clockwise seen from +z: the normal of the side from which the polyline turns
    // clockwise, as a hole's border does seen from the surface's front.
    EXPECT_NEAR(normal[2], -1, 1e-5);
    square.ReverseOrder();
    ASSERT_EQ(func.FitPlaneToPolyline(&mesh, &square, centre, normal), 0);
    EXPECT_NEAR(normal[2], 1, 1e-5);
    square.m_Points.resize(2);
    EXPECT_EQ(func.FitPlaneToPolyline(&mesh, &square, centre, normal), -1);
}

namespace {

// Border polyline of the hole (0, 1, 3, 2) of a square of two triangles whose diagonal runs
// from point 0 to 3 (MakeSheet 1 x 1: (0, 1, 3), (0, 3, 2)); states are border edge ids.
void SquareBorder(CObjTriMesh& mesh, CObjPtCloud& border)
{
    const int order[4] = {0, 1, 3, 2};
    const int ids[4] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i) {
        CQNLPt p = mesh.m_Points[order[i]];
        p.state = ids[i];
        border.AddPoint(p);
    }
}

} // namespace

TEST(MeshFunc, CountRepeatedBorderTriangles)
{
    CQNLMeshFunc func;
    CObjTriMesh mesh;
    MakeSheet(mesh, 1, 1);
    CObjPtCloud border;
    SquareBorder(mesh, border);
    int out[4];
    EXPECT_EQ(func.CountRepeatedBorderTriangles(&mesh, &border, out), 2);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 1, 1}));
    // Points 0 and 2 of the polyline (mesh points 0 and 3) are not border neighbours.
    border.m_Points.erase(border.m_Points.begin() + 1);
    int three[3];
    func.CountRepeatedBorderTriangles(&mesh, &border, three);
    EXPECT_EQ(three[0], 0); // mesh points 0 -> 3 share the diagonal's triangles
    border.m_Points[0].state = 99; // no edge id of the mesh
    EXPECT_EQ(func.CountRepeatedBorderTriangles(&mesh, &border, three), 0);
    EXPECT_EQ(three[0], -1);
}

TEST(MeshFunc, ChooseQuadDiagonal)
{
    CQNLMeshFunc func;
    // The hole's 0-2 diagonal (mesh points 0 and 3) already has two triangles: 1-3 even though
    // it is longer.
    CObjTriMesh mesh;
    MakeSheet(mesh, 1, 1);
    mesh.m_Points[1].x = 3;
    CObjPtCloud border;
    SquareBorder(mesh, border);
    EXPECT_EQ(func.ChooseQuadDiagonal(&mesh, &border), 1);

    // A four-point hole in a mesh that joins none of its diagonals: the shorter diagonal, and
    // 1 on a tie.
    for (auto [x, expected] : {std::pair{0.5f, 0}, std::pair{3.0f, 1}, std::pair{1.0f, 1}}) {
        CObjTriMesh ring;
        const float xy[8][2] = {{0, 0}, {1, 0}, {x, 1}, {0, 1}, {-2, -2}, {3, -2}, {3, 3}, {-2, 3}};
        for (const auto& p : xy)
            AddTestPoint(ring, p[0], p[1], 0);
        for (int i = 0; i < 4; ++i) {
            AddTestTriangle(ring, i, 4 + i, 4 + (i + 1) % 4);
            AddTestTriangle(ring, i, 4 + (i + 1) % 4, (i + 1) % 4);
        }
        CObjPtCloud hole;
        for (int i = 0; i < 4; ++i) {
            CQNLPt p = ring.m_Points[i];
            // Edge 2 of triangle (i', 4 + i' + 1, i' + 1) runs from i' + 1 = i back to i'.
            p.state = 3 * (2 * ((i + 3) % 4) + 1) + 2;
            hole.AddPoint(p);
        }
        EXPECT_EQ(func.ChooseQuadDiagonal(&ring, &hole), expected) << x;
    }
    border.m_Points.pop_back();
    EXPECT_EQ(func.ChooseQuadDiagonal(&mesh, &border), -1);
}
