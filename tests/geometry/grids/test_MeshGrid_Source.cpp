// What a mesh grid records of the mesh it was built from: any one changed coordinate, two
// points exchanged or another box are told apart from the mesh as built.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/grids/MeshGridTestMeshes.h"
#include "tests/support/TriMeshFixtures.h"

using namespace meshgrid_test;

TEST(MeshGridSource, EachMovedPointOrAnotherBoxIsTold)
{
    MeshTestApp();
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 3, 5.0f); // enough points for the parallel sum
    mesh.CalcBoundingBox();
    mesh.BuildMeshGrid(mesh.GetAverageEdgeLength());
    const CQNLMeshGrid& grid = *mesh.GetMeshGrid();
    ASSERT_TRUE(grid.IsBuiltFrom(mesh));
    // Each coordinate of each point a float step on, then back.
    int missed = 0;
    for (CQNLPt& p : mesh.m_Points)
        for (float* c : {&p.x, &p.y, &p.z}) {
            const float was = *c;
            *c = std::nextafter(was, 100.0f);
            missed += grid.IsBuiltFrom(mesh);
            *c = was;
        }
    EXPECT_EQ(missed, 0) << "moves of one float step that the grid took for its own points";
    // Two points' places exchanged.
    std::swap(mesh.m_Points[3], mesh.m_Points[200]);
    EXPECT_FALSE(grid.IsBuiltFrom(mesh)) << "two points exchanged";
    std::swap(mesh.m_Points[3], mesh.m_Points[200]);
    // A box the grid was not set up in.
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    mesh.SetBoundingBox(b[0], b[1] + 1.0f, b[2], b[3], b[4], b[5]);
    EXPECT_FALSE(grid.IsBuiltFrom(mesh)) << "another box";
    mesh.SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_TRUE(grid.IsBuiltFrom(mesh)) << "the mesh as built";
    // The same points in another mesh: not that mesh's grid.
    const CObjTriMesh copy(mesh);
    EXPECT_FALSE(grid.IsBuiltFrom(copy));
}
