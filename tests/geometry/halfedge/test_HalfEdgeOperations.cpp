// Editing the half-edge form: link test, collapses, swaps, needles, caps and fold-overs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "HalfEdgeTestSupport.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Writes the structure back and rebuilds it from the result: the edited form must still be a
// manifold mesh with the given Euler characteristic.
void ExpectWritesManifold(CQNLHalfEdgeStructure& s, int euler)
{
    CObjTriMesh out;
    s.WriteToMesh(&out);
    EXPECT_EQ(out.GetNumTriangles(), s.m_nTriangles);
    CQNLHalfEdgeStructure again;
    EXPECT_EQ(again.BuildFromMesh(&out), 0);
    EXPECT_EQ(CQNLMeshFunc().EulerCharacteristic(&out), euler);
}

// One step of the quadric reducer's calling order on h, merging at the midpoint (or at the
// border end when exactly one end is on the border). Returns whether it collapsed.
bool ReducerStep(CQNLHalfEdgeStructure& s, CHalfEdge* h)
{
    if (!h->m_pTarget)
        return false;
    std::vector<CHalfEdge*> ring;
    if (s.GetCollapseRingVertices(h, ring) < 0)
        return false;
    const int borderEnds = s.CountBorderEnds(h);
    if (s.CanCollapse(h, borderEnds == 2) != 0)
        return false;
    CHalfEdgeVertex *a, *b;
    GetHalfEdgeEnds(s, h, a, b);
    float p[3] = {(a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2};
    CHalfEdgeVertex* kept = h->m_pTwin && b->m_nState == 4 ? b : a;
    if (borderEnds == 1) {
        p[0] = kept->x;
        p[1] = kept->y;
        p[2] = kept->z;
    }
    std::vector<CHalfEdge*> copy = ring;
    std::vector<float> normals;
    if (s.PredictRingNormals(a, b, p, copy, normals) != 0)
        return false;
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(normals.size(), 3 * ring.size());
    s.SetVertexPosition(s.Index(kept), p);
    const int result = borderEnds == 2 && !h->m_pTwin ? s.CollapseBorderHalfEdge(h, ring, normals)
                                                      : s.CollapseHalfEdge(h, ring, normals);
    EXPECT_EQ(result, 0);
    return result == 0;
}

// Index of the half-edge from mesh point a to mesh point b (all points used, so indices agree).
CHalfEdge* Edge(CQNLHalfEdgeStructure& s, int a, int b)
{
    CHalfEdge* h = s.FindHalfEdge(a, b);
    EXPECT_NE(h, nullptr) << a << "->" << b;
    return h;
}

void MakeTetrahedron(CObjTriMesh& mesh)
{
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 1, 0, 0);
    AddTestPoint(mesh, 0, 1, 0);
    AddTestPoint(mesh, 0, 0, 1);
    AddTestTriangle(mesh, 0, 2, 1);
    AddTestTriangle(mesh, 0, 1, 3);
    AddTestTriangle(mesh, 1, 2, 3);
    AddTestTriangle(mesh, 2, 0, 3);
}

} // namespace

TEST(HalfEdgeOperations, LinkTest)
{
    // Bipyramid: apexes 0 (top) and 1 (bottom) over the equator 2, 3, 4. The ends of an
    // equator edge share three neighbours; an apex edge's ends share two.
    CObjTriMesh bipyramid;
    AddTestPoint(bipyramid, 0, 0, 1);
    AddTestPoint(bipyramid, 0, 0, -1);
    for (int i = 0; i < 3; ++i)
        AddTestPoint(bipyramid, std::cos(2.0943951f * i), std::sin(2.0943951f * i), 0);
    for (int i = 0; i < 3; ++i) {
        AddTestTriangle(bipyramid, 0, 2 + i, 2 + (i + 1) % 3);
        AddTestTriangle(bipyramid, 1, 2 + (i + 1) % 3, 2 + i);
    }
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&bipyramid), 0);
    EXPECT_EQ(s.CanCollapse(Edge(s, 2, 3), 0), -1);
    EXPECT_EQ(s.CanCollapse(Edge(s, 0, 2), 0), 0);
    for (const CHalfEdgeVertex& v : s.m_Vertices)
        EXPECT_EQ(v.m_nState, 5); // the marks are restored

    // Square of two triangles: the diagonal's ends (both on the border) share two neighbours,
    // which only the border form refuses; a border edge's ends share one.
    CObjTriMesh square;
    MakeSheet(square, 1, 1);
    ASSERT_EQ(s.BuildFromMesh(&square), 0);
    EXPECT_EQ(s.CanCollapse(Edge(s, 0, 3), 0), 0);
    EXPECT_EQ(s.CanCollapse(Edge(s, 0, 3), 1), -1);
    EXPECT_EQ(s.CanCollapse(Edge(s, 0, 1), 1), 0);
}

TEST(HalfEdgeOperations, CollapseInnerEdge)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    // Inner edge 12 -> 13 of the inner points (2, 2) and (3, 2): 12 is kept, 13 removed.
    CHalfEdge* h = Edge(s, 12, 13);
    std::vector<CHalfEdge*> list;
    ASSERT_EQ(s.CollapseHalfEdge(h, list, {}), 0);
    EXPECT_EQ(s.m_nTriangles, 30);
    EXPECT_EQ(s.m_Vertices[13].m_pLink, nullptr);
    EXPECT_NE(s.m_Vertices[12].m_pLink, nullptr);
    ASSERT_GE(list.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list[i]->m_pTarget, nullptr); // the removed half-edges first, then the fan
    for (size_t i = 5; i < list.size(); ++i)
        EXPECT_TRUE(list[i]->m_pTarget == &s.m_Vertices[12] || s.Prev(list[i])->m_pTarget == &s.m_Vertices[12]);
    ExpectStructureSound(s);
    ExpectWritesManifold(s, 1);

    // An edge from an inner point to a border point keeps the border point: 8 = (3, 1) inner,
    // 9 = (4, 1) on the border. (The write-back above replaced the border marks: build again.)
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    h = Edge(s, 8, 9);
    ASSERT_EQ(s.CollapseHalfEdge(h, list, {}), 0);
    EXPECT_EQ(s.m_Vertices[8].m_pLink, nullptr);
    EXPECT_NE(s.m_Vertices[9].m_pLink, nullptr);
    ExpectStructureSound(s);
    ExpectWritesManifold(s, 1);
}

TEST(HalfEdgeOperations, CollapseSetsRingNormalsAndBorderEdge)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    // Border edge 1 -> 2 along y = 0: start 1 kept, end 2 removed, one triangle less.
    CHalfEdge* h = Edge(s, 1, 2);
    ASSERT_EQ(h->m_pTwin, nullptr);
    std::vector<CHalfEdge*> ring;
    ASSERT_EQ(s.GetCollapseRingVertices(h, ring), 0);
    const float at[3] = {1, 0, 0};
    std::vector<CHalfEdge*> copy = ring;
    std::vector<float> normals;
    ASSERT_EQ(s.PredictRingNormals(h->m_pTarget, s.Prev(h)->m_pTarget, at, copy, normals), 0);
    normals.assign(normals.size(), 0.0f);
    normals[2] = -1.0f; // a marker the collapse must copy into the first ring triangle
    const int marked = s.Triangle(ring[0]);
    ASSERT_EQ(s.CollapseBorderHalfEdge(h, ring, normals), 0);
    EXPECT_EQ(s.m_FaceNormals[3 * marked + 2], -1.0f);
    EXPECT_EQ(s.m_nTriangles, 17);
    EXPECT_EQ(s.m_Vertices[2].m_pLink, nullptr);
    ExpectStructureSound(s);
    ExpectWritesManifold(s, 1);
    // A half-edge with a twin is no border edge: refused, nothing changed.
    std::vector<CHalfEdge*> list;
    EXPECT_EQ(s.CollapseBorderHalfEdge(Edge(s, 5, 10), list, {}), -1);
    EXPECT_EQ(s.m_nTriangles, 17);
}

TEST(HalfEdgeOperations, CollapseTetrahedron)
{
    CObjTriMesh tetra;
    MakeTetrahedron(tetra);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&tetra), 0);
    CHalfEdge* h = &s.m_HalfEdges[0];
    EXPECT_TRUE(s.IsCornerOfTetrahedron(h));
    std::vector<CHalfEdge*> list;
    ASSERT_EQ(s.CollapseHalfEdge(h, list, {}), 0);
    EXPECT_EQ(s.m_nTriangles, 0);
    EXPECT_EQ(list.size(), 11u);
    for (CHalfEdge& e : s.m_HalfEdges)
        EXPECT_EQ(e.m_pTarget, nullptr);
    for (CHalfEdgeVertex& v : s.m_Vertices)
        EXPECT_EQ(v.m_pLink, nullptr);
    CObjTriMesh out;
    s.WriteToMesh(&out);
    EXPECT_EQ(out.GetNumTriangles(), 0);
    EXPECT_EQ(out.GetNumPoints(), 0);

    CObjTriMesh sphere;
    MakeIcosphere(sphere, 1);
    ASSERT_EQ(s.BuildFromMesh(&sphere), 0);
    EXPECT_FALSE(s.IsCornerOfTetrahedron(&s.m_HalfEdges[0]));
}

TEST(HalfEdgeOperations, PredictRingNormalsRefusesATurnOver)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    CHalfEdge* h = Edge(s, 12, 13);
    std::vector<CHalfEdge*> ring;
    ASSERT_EQ(s.GetCollapseRing(h, ring), 0);
    ASSERT_EQ(ring.size(), 10u); // two valence-6 fans without h and its twin
    for (auto [x, expected] : {std::pair{2.5f, 0}, std::pair{5.5f, -1}}) {
        std::vector<CHalfEdge*> copy = ring;
        std::vector<float> normals;
        const float p[3] = {x, 2, 0};
        EXPECT_EQ(s.PredictRingNormals(h->m_pTarget, s.Prev(h)->m_pTarget, p, copy, normals), expected) << x;
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(normals.size(), expected == 0 ? 3 * ring.size() : 0u);
    }
}

TEST(HalfEdgeOperations, ReducerStepsKeepTheStructureManifold)
{
    struct Case {
        const char* name;
        int euler;
        void (*make)(CObjTriMesh&);
    };
    const Case cases[] = {
        {"sphere", 2, [](CObjTriMesh& m) { MakeIcosphere(m, 3); }},
        {"sheet", 1, [](CObjTriMesh& m) { MakeSheet(m, 12, 10); }},
    };
    for (const Case& c : cases) {
        CObjTriMesh mesh;
        c.make(mesh);
        CQNLHalfEdgeStructure s;
        ASSERT_EQ(s.BuildFromMesh(&mesh), 0);
        std::mt19937 random(7);
        int collapses = 0;
        for (int step = 0; step < 2000 && s.m_nTriangles > 60; ++step) {
            CHalfEdge* h = &s.m_HalfEdges[random() % s.m_HalfEdges.size()];
            if (ReducerStep(s, h)) {
                ++collapses;
                ExpectStructureSound(s);
                if (HasFatalFailure())
                    return;
            }
        }
        EXPECT_LT(s.m_nTriangles, mesh.GetNumTriangles() / 2) << c.name;
        EXPECT_GT(collapses, 0);
        ExpectWritesManifold(s, c.euler);
    }
}

TEST(HalfEdgeOperations, SwapEdge)
{
    CObjTriMesh square;
    MakeSheet(square, 1, 1); // triangles (0, 1, 3) and (0, 3, 2)
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&square), 0);
    EXPECT_EQ(s.SwapEdge(Edge(s, 0, 1)), -1); // border
    ASSERT_EQ(s.SwapEdge(Edge(s, 0, 3)), 0);
    ExpectStructureSound(s);
    EXPECT_NE(s.FindHalfEdge(1, 2), nullptr);
    EXPECT_EQ(s.FindHalfEdge(0, 3), nullptr);
    CObjTriMesh out;
    s.WriteToMesh(&out);
    for (const CQNLMeshTri& t : out.m_Triangles) {
        float n[3];
        out.CalcTriangleNormal(static_cast<int>(&t - out.m_Triangles.data()), n);
        EXPECT_NEAR(n[2], 1.0f, 1e-6); // orientation kept
    }

    // In a tetrahedron the opposite vertices of every edge are joined already.
    CObjTriMesh tetra;
    MakeTetrahedron(tetra);
    ASSERT_EQ(s.BuildFromMesh(&tetra), 0);
    const std::vector<CHalfEdge> before = s.m_HalfEdges;
    for (CHalfEdge& h : s.m_HalfEdges)
        EXPECT_EQ(s.SwapEdge(&h), -1);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(before[i].m_pTarget == s.m_HalfEdges[i].m_pTarget && before[i].m_pTwin == s.m_HalfEdges[i].m_pTwin);
}

TEST(HalfEdgeOperations, RemoveNeedles)
{
    for (auto [ratio, expected] : {std::pair{0.1f, 1}, std::pair{0.01f, 0}}) {
        CObjTriMesh sphere;
        MakeIcosphere(sphere, 2);
        // Point 0 moved to 5 % of the way to its neighbour: one needle edge.
        const int w = sphere.m_Triangles[0].v[0] == 0 ? sphere.m_Triangles[0].v[1] : sphere.m_Triangles[0].v[0];
        CQNLPt &p = sphere.m_Points[0], &q = sphere.m_Points[w];
        p.x = q.x + 0.05f * (p.x - q.x);
        p.y = q.y + 0.05f * (p.y - q.y);
        p.z = q.z + 0.05f * (p.z - q.z);
        CQNLHalfEdgeStructure s;
        ASSERT_EQ(s.BuildFromMesh(&sphere), 0);
        EXPECT_EQ(s.RemoveNeedles(ratio), expected) << ratio;
        EXPECT_EQ(s.m_nTriangles, sphere.GetNumTriangles() - 2 * expected);
        ExpectStructureSound(s);
        ExpectWritesManifold(s, 2);
    }
}

TEST(HalfEdgeOperations, SwapCapsAndFoldOvers)
{
    // A cap: triangle (0, 1, 2) with an angle near pi at point 2 just above the edge 0-1.
    CObjTriMesh cap;
    AddTestPoint(cap, 0, 0, 0);
    AddTestPoint(cap, 2, 0, 0);
    AddTestPoint(cap, 1, 0.05f, 0);
    AddTestPoint(cap, 1, -1, 0);
    AddTestTriangle(cap, 0, 1, 2);
    AddTestTriangle(cap, 1, 0, 3);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&cap), 0);
    EXPECT_EQ(s.SwapCaps(3.2f), 0);
    EXPECT_EQ(s.SwapCaps(2.5f), 1);
    EXPECT_NE(s.FindHalfEdge(2, 3), nullptr);

    // A flat sheet has no fold-over: one pass, nothing swapped.
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    EXPECT_EQ(s.CorrectFoldOvers(1.0f), 0);

    // Inner point (2, 2) pushed across the edge (2, 1)-(3, 2) of its ring: that one triangle
    // faces down against all its neighbours and is mended by a swap.
    MakeSheet(sheet, 4, 4);
    sheet.m_Points[12].x = 2.6f;
    sheet.m_Points[12].y = 1.4f;
    sheet.CalcNormals();
    int downBefore = 0;
    for (const CQNLMeshTri& t : sheet.m_Triangles)
        downBefore += t.nz < 0;
    ASSERT_GT(downBefore, 0);
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    const int swaps = s.CorrectFoldOvers(0.5f);
    EXPECT_GT(swaps, 0);
    ExpectStructureSound(s);
    CObjTriMesh out;
    s.WriteToMesh(&out);
    int downAfter = 0;
    for (const CQNLMeshTri& t : out.m_Triangles)
        downAfter += t.nz < 0;
    EXPECT_LT(downAfter, downBefore);
}

TEST(HalfEdgeOperations, SortByOppositeAngle)
{
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 4, 0, 0);
    AddTestPoint(mesh, 1, 1, 0);
    AddTestTriangle(mesh, 0, 1, 2);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&mesh), 0);
    CHalfEdge* h = s.m_HalfEdges.data();
    CHalfEdge* out[3];
    s.SortByOppositeAngle(h, h + 1, h + 2, out);
    // Opposite 0 -> 1 is the obtuse corner at (1, 1); opposite 1 -> 2 the corner at 0 (45
    // degrees); opposite 2 -> 0 the corner at (4, 0).
    EXPECT_EQ(out[0], h);
    EXPECT_EQ(out[1], h + 1);
    EXPECT_EQ(out[2], h + 2);

    // Right isosceles triangle: h1 faces the right angle, h0 and h2 tie at 45 degrees and keep
    // the order h1, h2, h0.
    CObjTriMesh right;
    AddTestPoint(right, 0, 0, 0);
    AddTestPoint(right, 1, 0, 0);
    AddTestPoint(right, 0, 1, 0);
    AddTestTriangle(right, 0, 1, 2);
    ASSERT_EQ(s.BuildFromMesh(&right), 0);
    h = s.m_HalfEdges.data();
    s.SortByOppositeAngle(h, h + 1, h + 2, out);
    EXPECT_EQ(out[0], h + 1);
    EXPECT_EQ(out[1], h + 2);
    EXPECT_EQ(out[2], h);
}
