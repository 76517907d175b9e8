// The mesh toolbox: small-part removal, triangle filters and polyline joining.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Appends a strip of n consistently oriented triangles (one edge-connected part) at height z.
void AddStrip(CObjTriMesh& mesh, int n, float z)
{
    const int base = mesh.GetNumPoints();
    for (int i = 0; i < n + 2; ++i)
        AddTestPoint(mesh, 0.5f * static_cast<float>(i), static_cast<float>(i % 2), z);
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0)
            AddTestTriangle(mesh, base + i, base + i + 1, base + i + 2);
        else
            AddTestTriangle(mesh, base + i + 1, base + i, base + i + 2);
    }
}

CQNLPt Pt(float x, float y = 0, float z = 0, int state = 0)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z, p.state = state;
    return p;
}

CObjPtCloud* Line(std::initializer_list<float> xs, float y = 0)
{
    auto* c = new CObjPtCloud;
    for (float x : xs)
        c->AddPoint(Pt(x, y));
    return c;
}

} // namespace

TEST(MeshFuncFilters, RemoveSmallPartsByMinimum)
{
    MeshTestApp();
    // Parts of 9, 500, 10 and again 500 triangles (the second 500 shows ties with -1).
    struct Case { int minimum; int keptTriangles; int keptPoints; };
    const Case cases[] = {{10, 1010, 1016}, {-1, 1000, 1004}, {0, 1019, 1027}, {501, 0, 0}};
    for (const Case& c : cases) {
        CObjTriMesh mesh;
        AddStrip(mesh, 9, 0);
        AddStrip(mesh, 500, 1);
        AddStrip(mesh, 10, 2);
        AddStrip(mesh, 500, 3);
        CQNLMeshFunc func;
        func.RemoveSmallParts(&mesh, &mesh, c.minimum);
        EXPECT_EQ(mesh.GetNumTriangles(), c.keptTriangles) << c.minimum;
        // The points only removed parts used go as well.
        EXPECT_EQ(mesh.GetNumPoints(), c.keptPoints) << c.minimum;
        for (const CQNLMeshTri& t : mesh.m_Triangles)
            for (int v : t.v)
                ASSERT_LT(v, mesh.GetNumPoints());
    }
}

TEST(MeshFuncFilters, RemoveSmallPartsIntoSeparateMeshKeepsLabels)
{
    MeshTestApp();
    CObjTriMesh mesh, out;
    AddStrip(mesh, 3, 0);
    AddStrip(mesh, 5, 1);
    CQNLMeshFunc func;
    func.RemoveSmallParts(&mesh, &out, 4);
    ASSERT_EQ(out.GetNumTriangles(), 5);
    EXPECT_EQ(out.GetNumPoints(), 7);
    for (const CQNLMeshTri& t : out.m_Triangles)
        EXPECT_EQ(t.flag, 1);
    ASSERT_EQ(mesh.GetNumTriangles(), 8);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(mesh.m_Triangles[t].flag, t < 3 ? -1 : 1);
}

TEST(MeshFuncFilters, KeepTrianglesAbovePlaneDropsTouchingTriangles)
{
    MeshTestApp();
    CObjTriMesh mesh, out;
    AddTestPoint(mesh, 0, 0, 1);   // 0
    AddTestPoint(mesh, 1, 0, 1);   // 1
    AddTestPoint(mesh, 0, 1, 2);   // 2
    AddTestPoint(mesh, 1, 1, 0);   // 3 exactly on the plane z = 0
    AddTestPoint(mesh, 2, 0, -1);  // 4
    AddTestTriangle(mesh, 3, 1, 2); // touches the plane: dropped
    AddTestTriangle(mesh, 0, 1, 2); // kept
    AddTestTriangle(mesh, 1, 4, 2); // crosses: dropped
    const float q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    CQNLMeshFunc func;
    EXPECT_EQ(func.KeepTrianglesAbovePlane(&mesh, q, n, &out), 0);
    ASSERT_EQ(out.GetNumTriangles(), 1);
    ASSERT_EQ(out.GetNumPoints(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.m_Points[out.m_Triangles[0].v[i]].state, i);
    EXPECT_EQ(out.m_Triangles[0].flag, 0);
    EXPECT_EQ(mesh.GetNumTriangles(), 3);
}

TEST(MeshFuncFilters, KeepTrianglesNearPointCountsTheRadiusAsInside)
{
    MeshTestApp();
    CObjTriMesh mesh;
    AddTestPoint(mesh, 2, 0, 0);   // exactly at the radius
    AddTestPoint(mesh, 3, 0, 0);
    AddTestPoint(mesh, 3, 1, 0);
    AddTestPoint(mesh, 5, 0, 0);
    AddTestPoint(mesh, 5, 1, 0);
    AddTestTriangle(mesh, 3, 1, 2); // out of reach
    AddTestTriangle(mesh, 0, 1, 2); // in reach through point 0 only
    AddTestTriangle(mesh, 3, 4, 2); // out of reach
    std::vector<CQNLMeshTri*> list = {&mesh.m_Triangles[0], &mesh.m_Triangles[1], &mesh.m_Triangles[2]};
    const float c[3] = {0, 0, 0};
    CQNLMeshFunc func;
    func.KeepTrianglesNearPoint(&mesh, list, c, 2.0f);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &mesh.m_Triangles[1]);
    EXPECT_EQ(mesh.m_Points[0].state, 2);
    EXPECT_EQ(mesh.m_Points[3].state, 1);
}

TEST(MeshFuncFilters, RemoveIndexDegenerateTrianglesKeepsEarlierMarks)
{
    MeshTestApp();
    CObjTriMesh mesh;
    for (int i = 0; i < 8; ++i)
        AddTestPoint(mesh, static_cast<float>(i), static_cast<float>(i * i % 3), 0);
    AddTestTriangle(mesh, 0, 1, 2, 3);
    AddTestTriangle(mesh, 5, 5, 7);
    AddTestTriangle(mesh, 2, 3, 4, -1);
    AddTestTriangle(mesh, 4, 6, 4);
    AddTestTriangle(mesh, 1, 2, 3);
    for (bool inPlace : {false, true}) {
        CObjTriMesh source;
        source = mesh;
        CObjTriMesh other;
        CObjTriMesh* out = inPlace ? &source : &other;
        CQNLMeshFunc func;
        EXPECT_EQ(func.RemoveIndexDegenerateTriangles(&source, out), 2);
        ASSERT_EQ(out->GetNumTriangles(), 3);
        // Removal may fill gaps from the end: compare the flags as a set.
        std::multiset<int> flags;
        for (const CQNLMeshTri& t : out->m_Triangles)
            flags.insert(t.flag);
        EXPECT_EQ(flags, (std::multiset<int>{-1, 0, 3}));
        EXPECT_EQ(out->GetNumPoints(), 5); // points 5 and 7 (and 6) were used only by removed ones
    }
    // Nothing to remove: a copy with the marks as they were.
    CObjTriMesh clean, out;
    AddStrip(clean, 4, 0);
    clean.m_Triangles[2].flag = -1;
    CQNLMeshFunc func;
    EXPECT_EQ(func.RemoveIndexDegenerateTriangles(&clean, &out), 0);
    ASSERT_EQ(out.GetNumTriangles(), 4);
    EXPECT_EQ(out.m_Triangles[2].flag, -1);
}

TEST(MeshFuncFilters, RemoveBorderFoldOvers)
{
    MeshTestApp();
    CObjTriMesh mesh;
    MakeSheet(mesh, 3, 3);
    // A triangle folded back over the border edge y = 0 between (1,0) and (2,0).
    const int far = AddTestPoint(mesh, 1.5f, 0.5f, 0.1f);
    AddTestTriangle(mesh, 2, 1, far); // shares the edge, faces mostly -z
    mesh.CalcTriangleNormals();
    ASSERT_LT(mesh.m_Triangles.back().nz, 0.0f);
    CObjTriMesh out;
    CQNLMeshFunc func;
    EXPECT_EQ(func.RemoveBorderFoldOvers(&mesh, static_cast<float>(std::numbers::pi / 2), &out), 0);
    // Only the fold has open edges; the sheet triangle it hangs on no longer does.
    EXPECT_EQ(out.GetNumTriangles(), 18);
    for (const CQNLMeshTri& t : out.m_Triangles)
        EXPECT_GT(t.nz, 0.0f);
    // A flat sheet loses nothing.
    CObjTriMesh flat;
    MakeSheet(flat, 3, 3);
    func.RemoveBorderFoldOvers(&flat, 0.1f, &flat);
    EXPECT_EQ(flat.GetNumTriangles(), 18);
}

TEST(MeshFuncFilters, CountInconsistentTrianglesJudgesEachOnce)
{
    MeshTestApp();
    CObjTriMesh cube;
    MakeCube(cube);
    // Triangles 0 and 7 are listed twice (3 neighbours - 2 < 2): inconsistent; the others once.
    std::vector<int> pairs = {0, 1, 0, 2, 5, 7, 7, 6};
    CQNLMeshFunc func;
    EXPECT_EQ(func.CountInconsistentTriangles(pairs, &cube), 2);
    EXPECT_EQ(pairs, std::vector<int>(8, -1));
}

TEST(MeshFuncFilters, JoinPolylines)
{
    MeshTestApp();
    CQNLMeshFunc func;
    {   // Starts touch: a new polyline from the far end of the first, the first reversed.
        std::vector<CObjPtCloud*> list = {Line({-1, -2, -3}), Line({0, 1, 2})};
        list[1]->SetName("second");
        func.JoinPolylines(list, -1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_NE(list[0]->GetName(), "second");
        std::vector<float> xs;
        for (const CQNLPt& p : list[0]->m_Points)
            xs.push_back(p.x);
        EXPECT_EQ(xs, (std::vector<float>{-3, -2, -1, 0, 1, 2}));
        delete list[0];
    }
    {   // End of the first to the start of the second: the first's object survives.
        std::vector<CObjPtCloud*> list = {Line({0, 1, 2}), Line({2.5f, 3, 4})};
        CObjPtCloud* first = list[0];
        func.JoinPolylines(list, -1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], first);
        ASSERT_EQ(list[0]->GetNumPoints(), 6);
        EXPECT_EQ(list[0]->m_Points[5].x, 4);
        delete list[0];
    }
    {   // Three pieces and an empty one in scrambled order and direction give one line.
        std::vector<CObjPtCloud*> list = {Line({5, 4}), Line({}), Line({0, 1}), Line({2, 3})};
        func.JoinPolylines(list, 0);
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(list[0]->GetNumPoints(), 6);
        const float first = list[0]->m_Points.front().x;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::fabs(list[0]->m_Points[i].x - first), static_cast<float>(i));
        delete list[0];
    }
    {   // Every gap above the limit: only the longest survives.
        std::vector<CObjPtCloud*> list = {Line({0, 1}), Line({10, 11, 12, 13}), Line({20, 21, 22})};
        func.JoinPolylines(list, 4.0f);
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(list[0]->GetNumPoints(), 4);
        EXPECT_EQ(list[0]->m_Points[0].x, 10);
        delete list[0];
    }
}
