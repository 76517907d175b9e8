// Delaunay edge flips: the three criteria, the tie rule of planar quadrilaterals, folded
// pairs, edges that must never flip, in-place use and the refused arguments.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/CQNLMathCore.h"
#include "meshops/decimation/CQNLDelaunay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

CObjTriMesh Quad(bool diagonal02, float z2 = 0.0f)
{
    CObjTriMesh m;
    AddTestPoint(m, 0, 0, 0);
    AddTestPoint(m, 1, 0, 0);
    AddTestPoint(m, 1, 1, z2);
    AddTestPoint(m, 0, 1, 0);
    if (diagonal02) {
        AddTestTriangle(m, 0, 1, 2);
        AddTestTriangle(m, 0, 2, 3);
    } else {
        AddTestTriangle(m, 0, 1, 3);
        AddTestTriangle(m, 1, 2, 3);
    }
    m.CalcBoundingBox();
    return m;
}

// True when some triangle has corners at both positions (the diagonal between them exists).
bool HasEdge(const CObjTriMesh& m, float ax, float ay, float bx, float by)
{
    for (const CQNLMeshTri& t : m.m_Triangles) {
        int hits = 0;
        for (int v : t.v) {
            const CQNLPt& p = m.m_Points[static_cast<size_t>(v)];
            hits += (p.x == ax && p.y == ay) || (p.x == bx && p.y == by);
        }
        if (hits == 2)
            return true;
    }
    return false;
}

float SmallestAngle(const CObjTriMesh& m)
{
    CQNLMathCore math;
    float a = 10;
    for (const CQNLMeshTri& t : m.m_Triangles)
        a = std::min(a, math.MinTriangleAngle(&m.m_Points[t.v[0]].x, &m.m_Points[t.v[1]].x, &m.m_Points[t.v[2]].x));
    return a;
}

} // namespace

TEST(Delaunay, SquareEndsWithTheDiagonalAwayFromTheLowestVertex)
{
    MeshTestDocument();
    for (bool start02 : {true, false}) {
        CObjTriMesh m = Quad(start02), out;
        CQNLDelaunay d;
        EXPECT_EQ(d.FlipEdges(&m, 0, &out), start02 ? 1 : 0);
        EXPECT_TRUE(HasEdge(out, 1, 0, 0, 1)) << "diagonal 1-3";
        EXPECT_FALSE(HasEdge(out, 0, 0, 1, 1));
        // Judged again, the result stays.
        CQNLDelaunay again;
        EXPECT_EQ(again.FlipEdges(&out, 0, &out), 0);
    }
}

TEST(Delaunay, GoodMeshIsCopiedWithZeroFlips)
{
    MeshTestDocument();
    CObjTriMesh sphere, out;
    MakeIcosphere(sphere, 2);
    CMonitorLogCapture log;
    CQNLDelaunay d;
    EXPECT_EQ(d.FlipEdges(&sphere, 0, &out), 0);
    EXPECT_TRUE(log.Has("0 edge flips")) << log.Text();
    ASSERT_EQ(out.GetNumPoints(), sphere.GetNumPoints());
    ASSERT_EQ(out.GetNumTriangles(), sphere.GetNumTriangles());
    for (int i = 0; i < out.GetNumTriangles(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out.m_Triangles[static_cast<size_t>(i)].v[k], sphere.m_Triangles[static_cast<size_t>(i)].v[k]);
}

TEST(Delaunay, SkinnySheetImprovesInPlaceForEachCriterion)
{
    MeshTestDocument();
    // A sheet whose squares are stretched 8:1 and cut by the long diagonal everywhere.
    for (int criterion : {0, 1}) {
        CObjTriMesh sheet;
        MakeSheet(sheet, 6, 6);
        for (CQNLPt& p : sheet.m_Points)
            p.x *= 8.0f;
        for (CQNLPt& p : sheet.m_Points)
            p.y += 0.37f * static_cast<float>(static_cast<int>(p.x / 8.0f) % 2);
        sheet.DropDerivedData();
        sheet.CalcBoundingBox();
        const float before = SmallestAngle(sheet);
        const int triangles = sheet.GetNumTriangles();
        CQNLDelaunay d;
        const int flips = d.FlipEdges(&sheet, criterion, &sheet);
        EXPECT_GT(flips, 0) << criterion;
        EXPECT_EQ(sheet.GetNumTriangles(), triangles);
        if (criterion == 0)
            EXPECT_GE(SmallestAngle(sheet), before);
        CQNLDelaunay again;
        EXPECT_EQ(again.FlipEdges(&sheet, criterion, &sheet), 0) << "criterion " << criterion << " is met";
    }
}

TEST(Delaunay, FoldsBordersAndJoinedOppositeVertices)
{
    MeshTestDocument();
    // A folded pair (the far corner pulled across the diagonal, upwards) is flipped whatever
    // the angles; a convex pair whose flip would fold is kept.
    {
        CObjTriMesh m;
        AddTestPoint(m, 0, 0, 0);
        AddTestPoint(m, 2, 0, 0);
        AddTestPoint(m, 0, 2, 0);
        AddTestPoint(m, 0.3f, 0.3f, 0.05f); // lies on the same side of diagonal 1-2 as 0
        AddTestTriangle(m, 0, 1, 2);
        AddTestTriangle(m, 1, 3, 2); // folded back over the first
        m.CalcBoundingBox();
        CObjTriMesh out;
        CQNLDelaunay d;
        EXPECT_EQ(d.FlipEdges(&m, 0, &out), 1);
    }
    {
        // A tetrahedron: every edge's opposite vertices are already joined.
        CObjTriMesh tet, out;
        AddTestPoint(tet, 0, 0, 0);
        AddTestPoint(tet, 1, 0, 0);
        AddTestPoint(tet, 0, 1, 0);
        AddTestPoint(tet, 0, 0, 1);
        AddTestTriangle(tet, 0, 2, 1);
        AddTestTriangle(tet, 0, 1, 3);
        AddTestTriangle(tet, 0, 3, 2);
        AddTestTriangle(tet, 1, 2, 3);
        tet.CalcBoundingBox();
        CQNLDelaunay d;
        EXPECT_EQ(d.FlipEdges(&tet, 2, &out), 0);
        EXPECT_EQ(out.GetNumTriangles(), 4);
    }
    {
        // A single triangle: only border edges.
        CObjTriMesh one, out;
        AddTestPoint(one, 0, 0, 0);
        AddTestPoint(one, 10, 0, 0);
        AddTestPoint(one, 0, 0.1f, 0);
        AddTestTriangle(one, 0, 1, 2);
        CQNLDelaunay d;
        EXPECT_EQ(d.FlipEdges(&one, 0, &out), 0);
    }
}

TEST(Delaunay, RefusedArgumentsLeaveTheDestination)
{
    MeshTestDocument();
    CObjTriMesh m = Quad(true), empty, out;
    MakeCube(out);
    for (int criterion : {3, -1}) {
        CQNLDelaunay d;
        EXPECT_EQ(d.FlipEdges(&m, criterion, &out), -1);
        EXPECT_EQ(out.GetNumTriangles(), 12);
    }
    CQNLDelaunay d;
    EXPECT_EQ(d.FlipEdges(&empty, 0, &out), -1);
    EXPECT_EQ(out.GetNumTriangles(), 12);
}
