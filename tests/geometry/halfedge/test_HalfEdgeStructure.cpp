// The half-edge form of a mesh: build, manifold check, write-back and fan walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "HalfEdgeTestSupport.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Builds, writes back and checks: same triangles in the same order with corners 1, 2, 0 of the
// source, points in order of first use carrying position, state and colour, unused points
// dropped.
void ExpectRoundTrip(CObjTriMesh& source)
{
    CQNLHalfEdgeStructure s;
    // Fatal checks in this void helper leave only the helper, so a calling test runs on after a
    // failure here.
    ASSERT_EQ(s.BuildFromMesh(&source), CQNLHalfEdgeStructure::kBuildOk);
    ExpectStructureSound(s);
    CObjTriMesh out;
    s.WriteToMesh(&out);
    ASSERT_EQ(out.GetNumTriangles(), source.GetNumTriangles());
    // Maps each written point back to the source point it stands for; -1 means not met yet.
    std::vector<int> sourceOf(out.GetNumPoints(), -1);
    int nextNew = 0;
    for (int t = 0; t < source.GetNumTriangles(); ++t) {
        const CQNLMeshTri& a = source.m_Triangles[t];
        const CQNLMeshTri& b = out.m_Triangles[t];
        for (int k = 0; k < 3; ++k) {
            // Half-edge k runs from corner k to corner k + 1 and the write-back lists targets, so
            // the corners come out rotated by one. Source triangle (0, 1, 6) is read here as 1, 6,
            // 0.
            const int src = a.v[(k + 1) % 3], dst = b.v[k];
            // A new point may only take the next free number. If (0, 1, 6) comes first, its
            // targets 1, 6, 0 must be numbered 0, 1, 2; a jump to 3 would fail the check below.
            if (dst == nextNew)
                ++nextNew;
            ASSERT_LT(dst, nextNew) << "points not in order of first use";
            if (sourceOf[dst] < 0)
                sourceOf[dst] = src;
            // Catches one written point standing for two source points. The reverse, one source
            // point written twice, shows up in the point count at the end.
            ASSERT_EQ(sourceOf[dst], src) << "triangle " << t;
            const CQNLPt &p = source.m_Points[src], &q = out.m_Points[dst];
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.state == q.state && p.colour == q.colour);
        }
        // The rotation of the corners keeps the orientation, so the source normal still holds and
        // is compared without a tolerance.
        EXPECT_TRUE(a.nx == b.nx && a.ny == b.ny && a.nz == b.nz);
    }
    std::set<int> used;
    for (const CQNLMeshTri& t : source.m_Triangles)
        used.insert(t.v, t.v + 3);
    EXPECT_EQ(out.GetNumPoints(), static_cast<int>(used.size()));
}

// After a build, state 4 marks a border vertex and state 5 an inner one, as the closed sphere and
// the single triangle below show.
int CountState(const CQNLHalfEdgeStructure& s, int state)
{
    return static_cast<int>(std::count_if(s.m_Vertices.begin(), s.m_Vertices.end(),
                                          [state](const CHalfEdgeVertex& v) { return v.m_nState == state; }));
}

// A border edge has a single half-edge, the one without a twin, so after a build this is the
// number of border edges. Removed half-edges are not filtered out, so use it on a fresh build.
int CountNullTwins(const CQNLHalfEdgeStructure& s)
{
    return static_cast<int>(std::count_if(s.m_HalfEdges.begin(), s.m_HalfEdges.end(),
                                          [](const CHalfEdge& h) { return !h.m_pTwin; }));
}

// A disc of `count` triangles around a centre point 0 (a closed fan at the centre).
void MakeFan(CObjTriMesh& mesh, int count)
{
    AddTestPoint(mesh, 0, 0, 0);
    for (int i = 0; i < count; ++i)
        AddTestPoint(mesh, std::cos(6.2831853f * i / count), std::sin(6.2831853f * i / count), 0);
    // The modulo closes the disc: with count 100 the last triangle is (0, 100, 1). Each triangle
    // adds one half-edge leaving point 0, so the centre has exactly count of them.
    for (int i = 0; i < count; ++i)
        AddTestTriangle(mesh, 0, 1 + i, 1 + (i + 1) % count);
}

} // namespace

TEST(HalfEdgeStructure, RoundTripsManifoldMeshes)
{
    CObjTriMesh sphere, sheet;
    MakeIcosphere(sphere, 3);
    sphere.m_Points[5].colour = 0x123456;
    // 42 is neither border mark, so a write-back that left 4 or 5 in the point's state would fail.
    sphere.m_Points[7].state = 42;
    ExpectRoundTrip(sphere);

    MakeSheet(sheet, 5, 4);
    AddTestPoint(sheet, 9, 9, 9); // used by no triangle: dropped
    ExpectRoundTrip(sheet);
}

TEST(HalfEdgeStructure, RealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    // A manifold arch round-trips.
    CObjTriMesh lower;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &lower), 0);
    ExpectRoundTrip(lower);

    // The intraoral scan has edges with more than two triangles (counted here from the
    // triangles themselves): it is refused and the structure stays empty.
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    std::map<std::pair<int, int>, int> edgeUse;
    // minmax puts the smaller index first, so both directions of an edge share one key. A manifold
    // edge is counted once or twice.
    for (const CQNLMeshTri& t : scan.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++edgeUse[std::minmax(t.v[k], t.v[(k + 1) % 3])];
    const auto crowded = std::count_if(edgeUse.begin(), edgeUse.end(), [](const auto& e) { return e.second > 2; });
    // Makes sure that the data really holds such an edge before a refusal is expected.
    ASSERT_GT(crowded, 0);
    CQNLHalfEdgeStructure s;
    EXPECT_EQ(s.BuildFromMesh(&scan), CQNLHalfEdgeStructure::kNonManifoldEdge);
    EXPECT_TRUE(s.m_HalfEdges.empty() && s.m_Vertices.empty());
}

TEST(HalfEdgeStructure, BorderStatesAndTwins)
{
    CObjTriMesh sphere, single, sheet;
    MakeIcosphere(sphere, 1);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&sphere), 0);
    EXPECT_EQ(CountState(s, 5), sphere.GetNumPoints());
    EXPECT_EQ(CountNullTwins(s), 0);
    for (CHalfEdge& h : s.m_HalfEdges)
        EXPECT_EQ(h.m_nQueueSlot, -2);

    // The comparisons give 0 or 1, so the points are (0, 0), (1, 0) and (0, 1).
    for (int i = 0; i < 3; ++i)
        AddTestPoint(single, i == 1, i == 2, 0);
    AddTestTriangle(single, 0, 1, 2);
    ASSERT_EQ(s.BuildFromMesh(&single), 0); // a second build replaces the first
    EXPECT_EQ(s.m_Vertices.size(), 3u);
    EXPECT_EQ(CountState(s, 4), 3);
    EXPECT_EQ(CountNullTwins(s), 3);
    EXPECT_EQ(s.m_nTriangles, 1);

    MakeSheet(sheet, 3, 3);
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    EXPECT_EQ(CountState(s, 5), 4); // the 2 x 2 inner points
    // Four sides of three edges each.
    EXPECT_EQ(CountNullTwins(s), 12);
    EXPECT_EQ(s.CountBorderEnds(&s.m_HalfEdges[0]), 2); // edge (0,0)-(1,0)
}

TEST(HalfEdgeStructure, RejectsNonManifoldInput)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
        int expected;
    };
    // Points: a square 0..3 and two further points 4, 5.
    const std::vector<Case> cases = {
        {"edge with three triangles", {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, CQNLHalfEdgeStructure::kNonManifoldEdge},
        {"neighbours in the same direction", {{0, 1, 2}, {0, 1, 3}}, CQNLHalfEdgeStructure::kNonManifoldEdge},
        {"two fans at one vertex", {{0, 1, 2}, {0, 3, 4}}, CQNLHalfEdgeStructure::kNonManifoldVertex},
        {"two fans joined through a third", {{0, 1, 2}, {0, 3, 4}, {0, 4, 5}}, CQNLHalfEdgeStructure::kNonManifoldVertex},
        {"repeated corner", {{0, 1, 1}}, CQNLHalfEdgeStructure::kInvalidTriangle},
        {"index out of range", {{0, 1, 6}}, CQNLHalfEdgeStructure::kInvalidTriangle},
        {"negative index", {{0, -1, 2}}, CQNLHalfEdgeStructure::kInvalidTriangle},
    };
    for (const Case& c : cases) {
        CObjTriMesh mesh, first;
        const float xy[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, -1}, {-1, -1}, {-1, 0.5f}};
        // &p - xy is the row number, so z grows by 0.1 from point to point.
        for (const auto& p : xy)
            AddTestPoint(mesh, p[0], p[1], 0.1f * (&p - xy));
        for (const auto& t : c.triangles) {
            CQNLMeshTri tri;
            // The indices go in unchanged, including -1 and 6, which name none of the six points;
            // BuildFromMesh has to find them.
            std::copy(t.begin(), t.end(), tri.v);
            mesh.AddTriangle(tri);
        }
        MakeIcosphere(first, 1);
        CQNLHalfEdgeStructure s;
        // Filling the structure first gives the emptiness checks below their meaning: a refused
        // build must also clear what an earlier one left.
        ASSERT_EQ(s.BuildFromMesh(&first), 0);
        EXPECT_EQ(s.BuildFromMesh(&mesh), c.expected) << c.name;
        EXPECT_TRUE(s.m_HalfEdges.empty() && s.m_Vertices.empty() && s.m_FaceNormals.empty()) << c.name;
        EXPECT_EQ(s.m_nTriangles, 0) << c.name;
        CObjTriMesh out;
        s.WriteToMesh(&out);
        EXPECT_EQ(out.GetNumTriangles(), 0) << c.name;
    }
}

TEST(HalfEdgeStructure, FanWalks)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);

    // Inner vertex (2, 2) of valence 6 and border vertex (1, 0) with three triangles.
    for (auto [vertex, expected] : {std::pair{12, 6}, std::pair{1, 3}}) {
        // The sheet has five points per row, so point (x, y) has index 5y + x: 12 is (2, 2) and 1
        // is (1, 0).
        CHalfEdgeVertex* v = &s.m_Vertices[vertex];
        std::vector<CHalfEdge*> out;
        ASSERT_EQ(s.GetOutgoingHalfEdges(v, out), 0);
        ASSERT_EQ(static_cast<int>(out.size()), expected) << vertex;
        EXPECT_EQ(std::set<CHalfEdge*>(out.begin(), out.end()).size(), out.size());
        for (CHalfEdge* h : out)
            EXPECT_EQ(s.Prev(h)->m_pTarget, v);

        // The star is the mesh's one-ring; the fan lists every half-edge at the vertex once.
        std::vector<CHalfEdgeVertex*> star;
        // At the border the star is larger than the outgoing list. Vertex 1 has half-edges to 2, 7
        // and 6, but its neighbour 0 is joined to it only by the incoming 0 -> 1, so the star must
        // hold four vertices.
        ASSERT_EQ(s.GetVertexStar(v, star), 0);
        std::set<int> starSet, ring;
        for (CHalfEdgeVertex* w : star)
            starSet.insert(s.Index(w));
        for (const CQNLMeshTri& t : sheet.m_Triangles)
            if (t.v[0] == vertex || t.v[1] == vertex || t.v[2] == vertex)
                for (int w : t.v)
                    if (w != vertex)
                        ring.insert(w);
        EXPECT_EQ(starSet, ring);
        // The sets hide duplicates, so the sizes are compared as well.
        EXPECT_EQ(star.size(), ring.size());
        std::vector<CHalfEdge*> fan;
        s.GetVertexFan(v, fan);
        // Each triangle at the vertex has one half-edge leaving it and one arriving, while the
        // third lies opposite and does not count. That gives 12 for the inner vertex and 6 for the
        // border one.
        std::set<CHalfEdge*> touching;
        for (CHalfEdge& h : s.m_HalfEdges)
            if (h.m_pTarget == v || s.Prev(&h)->m_pTarget == v)
                touching.insert(&h);
        EXPECT_EQ(std::set<CHalfEdge*>(fan.begin(), fan.end()), touching);
        EXPECT_EQ(fan.size(), touching.size());
    }

    // FindHalfEdge and the end indices agree with the mesh's triangle 0 = (0, 1, 6).
    CHalfEdge* h = s.FindHalfEdge(1, 6);
    // Half-edge 1 of triangle 0 runs from corner 1 to corner 2, here 1 -> 6.
    ASSERT_EQ(h, &s.m_HalfEdges[1]);
    int a, b;
    s.GetHalfEdgeVertexIndices(h, a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6);
    CHalfEdgeVertex *start, *end;
    GetHalfEdgeEnds(s, h, start, end);
    EXPECT_EQ(start, &s.m_Vertices[1]);
    EXPECT_EQ(end, &s.m_Vertices[6]);
    // Points (1, 0) and (2, 2) share no edge, which gives null.
    EXPECT_EQ(s.FindHalfEdge(1, 12), nullptr);
}

TEST(HalfEdgeStructure, FanWalkGivesUpAfterTheStepLimit)
{
    for (int count : {100, 101}) {
        CObjTriMesh fan;
        MakeFan(fan, count);
        CQNLHalfEdgeStructure s;
        ASSERT_EQ(s.BuildFromMesh(&fan), 0);
        // The null entry stands for earlier content: a successful walk appends behind it, and one
        // that gives up must leave the list at its old length of 1.
        std::vector<CHalfEdge*> out = {nullptr};
        // The limit is inclusive: a fan of exactly kMaxFanSteps triangles is still walked in full.
        const int expected = count <= CQNLHalfEdgeStructure::kMaxFanSteps ? 0 : -1;
        EXPECT_EQ(s.GetOutgoingHalfEdges(&s.m_Vertices[0], out), expected) << count;
        EXPECT_EQ(out.size(), expected == 0 ? static_cast<size_t>(count) + 1 : 1u) << count;
        out.clear();
        // The walk over live half-edges has to stop at the same limit.
        EXPECT_EQ(s.GetLiveOutgoingHalfEdges(&s.m_Vertices[0], out), expected) << count;
    }
}

TEST(HalfEdgeStructure, FaceNormalFollowsTargets)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 1, 1);
    CQNLHalfEdgeStructure s;
    ASSERT_EQ(s.BuildFromMesh(&sheet), 0);
    const float up[3] = {0, 0, 1};
    s.SetVertexPosition(3, up); // corner (1, 1) of triangle (0, 1, 3) moved above the origin
    // Any stored normal belongs to a triangle, so the half-edge serves here only to pick triangle
    // 0, whose corner has just moved.
    s.UpdateFaceNormal(&s.m_HalfEdges[0]);
    float x, y, z;
    s.GetVertexPosition(3, x, y, z);
    EXPECT_EQ(z, 1.0f);
    // Triangle (0,0,0), (1,0,0), (0,0,1) faces -y.
    EXPECT_NEAR(s.m_FaceNormals[1], -1.0f, 1e-6);
    // Normals take three floats per triangle, so 1 and 2 are y and z of triangle 0. The edges (1,
    // 0, 0) and (0, 0, 1) have the cross product (0, -1, 0); the flat sheet's old normal had z = 1
    // and would fail here.
    EXPECT_NEAR(s.m_FaceNormals[2], 0.0f, 1e-6);
}
