// Edge division by maximum length.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <omp.h>
#include <utility>

#include "meshops/remesh/CQNLRefineMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

double Area(const CObjTriMesh& mesh, const CQNLMeshTri& t)
{
    const CQNLPt &a = mesh.m_Points[t.v[0]], &b = mesh.m_Points[t.v[1]], &c = mesh.m_Points[t.v[2]];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Uses of every undirected edge.
std::map<std::pair<int, int>, int> EdgeUses(const CObjTriMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[std::minmax(t.v[k], t.v[(k + 1) % 3])];
    return uses;
}

struct RefineCase {
    unsigned char keepBorders;
    int points, triangles, openEdges;
};

// Square 0.5 x 0.5 of two triangles, L = 0.2: sides get 2 new points each (n = 3), the
// diagonal (0.707) gets 3 (n = 4); with borders kept only the diagonal is divided.
TEST(RefineMeshTest, LongEdgesAreDividedOnceForBothTrianglesAndTheSurfaceIsKept)
{
    MeshTestApp();
    for (const RefineCase& c : {RefineCase{0, 4 + 8 + 3, 16, 12}, RefineCase{1, 4 + 3, 8, 4}}) {
        CObjTriMesh square, refined;
        MakeSheet(square, 1, 1, 0.5f);
        ASSERT_EQ(CQNLRefineMesh().RefineParallel(&square, &refined, 0.2f, c.keepBorders), 0);
        EXPECT_EQ(refined.GetNumPoints(), c.points);
        ASSERT_EQ(refined.GetNumTriangles(), c.triangles);
        double area = 0.0;
        for (const CQNLMeshTri& t : refined.m_Triangles) {
            EXPECT_GT(Area(refined, t), 1e-6) << "degenerate piece";
            EXPECT_FLOAT_EQ(t.nz, 1.0f);
            area += Area(refined, t);
        }
        EXPECT_NEAR(area, 0.25, 1e-6);
        int open = 0;
        for (const auto& [edge, uses] : EdgeUses(refined)) {
            EXPECT_LE(uses, 2);
            open += uses == 1;
        }
        EXPECT_EQ(open, c.openEdges) << "keepBorders " << int(c.keepBorders);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(refined.m_Points[i].x, square.m_Points[i].x);
    }
}

TEST(RefineMeshTest, ClosedMeshStaysClosedAndResultDoesNotDependOnThreads)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 1.0f);
    CObjTriMesh one, many;
    omp_set_num_threads(1);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&sphere, &one, 0.12f, 0), 0);
    omp_set_num_threads(4);
    ASSERT_EQ(CQNLRefineMesh().RefineParallel(&sphere, &many, 0.12f, 0), 0);
    ASSERT_GT(one.GetNumTriangles(), sphere.GetNumTriangles());
    for (const auto& [edge, uses] : EdgeUses(one))
        EXPECT_EQ(uses, 2);
    ASSERT_EQ(one.GetNumPoints(), many.GetNumPoints());
    ASSERT_EQ(one.GetNumTriangles(), many.GetNumTriangles());
    for (int i = 0; i < one.GetNumTriangles(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(one.m_Triangles[i].v[k], many.m_Triangles[i].v[k]);
}

TEST(RefineMeshTest, BadArgumentsAreRefused)
{
    MeshTestApp();
    CObjTriMesh sheet, busy, out;
    MakeSheet(sheet, 2, 2);
    MakeSheet(busy, 1, 1);
    CQNLRefineMesh refiner;
    EXPECT_EQ(refiner.RefineParallel(&sheet, &sheet, 0.2f, 0), -1);
    EXPECT_EQ(refiner.RefineParallel(&sheet, &busy, 0.2f, 0), -1);
    EXPECT_EQ(busy.GetNumTriangles(), 2);
    EXPECT_EQ(refiner.RefineParallel(&sheet, &out, 0.0f, 0), -1);
    EXPECT_EQ(refiner.RefineParallel(&sheet, &out, NAN, 0), -1);
    sheet.m_Triangles[0].v[1] = 99;
    EXPECT_EQ(refiner.RefineParallel(&sheet, &out, 0.2f, 0), -1);
    EXPECT_EQ(out.GetNumPoints(), 0);
}

} // namespace
