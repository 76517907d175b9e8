// Boundary loops of meshes: fixtures built in code (closed cube, open sheet, holes, two holes
// touching at one vertex) and every dental scan of the shared data; the toolbox's border
// functions deliver the same loops.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Owns the loops a test collects.
struct Loops {
    std::vector<CObjPtCloud*> v;
    ~Loops()
    {
        for (CObjPtCloud* c : v)
            delete c;
    }
};

// The sheet of n x n squares without the squares listed (x, y): each square is two triangles.
void SheetWithout(CObjTriMesh& mesh, int n, const std::set<std::pair<int, int>>& removed)
{
    MakeSheet(mesh, n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (removed.count({x, y})) {
                // MakeSheet writes two triangles per square, row by row.
                mesh.m_Triangles[2 * (y * n + x)].flag = -1;
                mesh.m_Triangles[2 * (y * n + x) + 1].flag = -1;
            }
    mesh.DeleteMarkedTriangles();
    mesh.CalcNormals();
}

int Start(const CObjTriMesh& mesh, int e) { return mesh.m_Triangles[e / 3].v[e % 3]; }
int End(const CObjTriMesh& mesh, int e) { return mesh.m_Triangles[e / 3].v[(e % 3 + 1) % 3]; }

// Every point of a loop is the vertex its state names (edge id = 3 x triangle + corner), and
// consecutive points (the last one with the first) are joined by a border edge used once.
// Strict: each state is the border edge from its point to the next one. Otherwise (loops of
// scans with folded spots) a few hops may be bridges over a mesh edge: one in 50, or as many
// as one bridge may take on a small loop (hops).
void ExpectClosedBorderLoop(CObjTriMesh& mesh, const CObjPtCloud& loop, bool strict = true, int hops = 1)
{
    const int n = loop.GetNumPoints();
    ASSERT_GE(n, 3);
    mesh.UpdateEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    std::set<std::pair<int, int>> used;
    int bridges = 0;
    for (int i = 0; i < n; ++i) {
        const int e = loop.m_Points[i].state;
        ASSERT_TRUE(e >= 0 && e < 3 * mesh.GetNumTriangles());
        const int a = Start(mesh, e), b = Start(mesh, loop.m_Points[(i + 1) % n].state);
        EXPECT_EQ(loop.m_Points[i].x, mesh.m_Points[a].x);
        EXPECT_EQ(loop.m_Points[i].y, mesh.m_Points[a].y);
        if (strict) {
            EXPECT_LT(edges->GetNeighbourIndex(e / 3, e % 3), 0) << "edge " << e << " is not a border edge";
            EXPECT_EQ(End(mesh, e), b) << "loop breaks after point " << i;
        } else {
            int ids[2];
            const int found = edges->GetEdgesBetween(a, b, ids);
            bool border = false;
            for (int j = 0; j < found; ++j)
                border = border || edges->GetNeighbourIndex(ids[j] / 3, ids[j] % 3) < 0;
            EXPECT_GT(found, 0) << "no mesh edge between points " << i << " and " << (i + 1) % n;
            bridges += !border;
        }
        EXPECT_TRUE(used.insert({std::min(a, b), std::max(a, b)}).second) << "edge " << a << "-" << b << " twice";
    }
    EXPECT_LE(bridges, std::max(hops, n / 50));
}

int CountBorderEdges(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    int count = 0;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            count += mesh.GetEdges()->GetNeighbourIndex(t, k) < 0;
    return count;
}

TEST(MeshBoundaries, ClosedMeshHasNoBoundary)
{
    CObjTriMesh cube;
    MakeCube(cube);
    CQNLMeshBoundaries mb;
    CObjPtCloud points;
    std::vector<bool> bits;
    EXPECT_EQ(mb.CollectBorderPoints(&cube, &points, &bits), 0);
    EXPECT_EQ(bits, std::vector<bool>(8, false));
    Loops loops;
    mb.GetBoundaries(&cube, loops.v);
    EXPECT_TRUE(loops.v.empty());
    CObjPtCloud out;
    out.AddPoint(CQNLPt{});
    EXPECT_EQ(mb.GetLongestBoundary(&cube, &out), -1);
    EXPECT_EQ(out.GetNumPoints(), 1) << "the output stays as it was";
    CObjTriMesh empty;
    mb.GetBoundaries(&empty, loops.v);
    EXPECT_TRUE(loops.v.empty());
}

TEST(MeshBoundaries, OpenDiscGivesOneLoopOnce)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 3, 3);
    CQNLMeshBoundaries mb;
    CMonitorLogCapture log;
    Loops loops;
    mb.GetBoundaries(&sheet, loops.v);
    ASSERT_EQ(loops.v.size(), 1u);
    EXPECT_EQ(loops.v[0]->GetGroupName(), "Boundary 0");
    EXPECT_EQ(loops.v[0]->GetNumPoints(), 12) << "12 border edges, the first point not repeated";
    ExpectClosedBorderLoop(sheet, *loops.v[0]);
    EXPECT_TRUE(log.Has("#singularities: 0\n"));
    // The loop starts at the lowest border edge id.
    int lowest = 0;
    while (sheet.GetEdges()->GetNeighbourIndex(lowest / 3, lowest % 3) >= 0)
        ++lowest;
    EXPECT_EQ(loops.v[0]->m_Points[0].state, lowest);

    CObjPtCloud points;
    std::vector<bool> bits;
    EXPECT_EQ(mb.CollectBorderPoints(&sheet, &points, &bits), 12);
    EXPECT_FALSE(bits[5]) << "inner vertex (1, 1) of the 4 x 4 nodes";
    EXPECT_TRUE(bits[0]);
    for (const CQNLPt& p : points.m_Points)
        EXPECT_TRUE(bits[p.state]) << "state = vertex index of a border vertex";
}

TEST(MeshBoundaries, HolesInOrderOfTheirLowestEdgeAndAppendedToTheCallersVector)
{
    // A 6 x 6 sheet with a one-square hole at (1, 1) and a two-square hole at (3, 3), (4, 3).
    CObjTriMesh mesh;
    SheetWithout(mesh, 6, {{1, 1}, {3, 3}, {4, 3}});
    CQNLMeshBoundaries mb;
    Loops loops;
    loops.v.push_back(new CObjPtCloud); // a loop the caller held before
    mb.GetBoundaries(&mesh, loops.v);
    ASSERT_EQ(loops.v.size(), 4u);
    std::vector<int> sizes;
    for (size_t i = 1; i < loops.v.size(); ++i) {
        EXPECT_EQ(loops.v[i]->GetGroupName(), "Boundary " + std::to_string(i));
        ExpectClosedBorderLoop(mesh, *loops.v[i]);
        sizes.push_back(loops.v[i]->GetNumPoints());
        if (i > 1)
            EXPECT_LT(loops.v[i - 1]->m_Points[0].state, loops.v[i]->m_Points[0].state);
    }
    // The outer border has the lowest edge (the first row of squares).
    EXPECT_EQ(sizes, (std::vector<int>{24, 4, 6}));
    CObjPtCloud longest;
    ASSERT_EQ(mb.GetLongestBoundary(&mesh, &longest), 0);
    EXPECT_EQ(longest.GetNumPoints(), 24);
}

TEST(MeshBoundaries, HolesTouchingAtOneVertexAreJoinedByTheTurnAroundIt)
{
    // Squares (1, 1) and (2, 2) of a 4 x 4 sheet share only the node (2, 2), where four border
    // edges meet. Each chain through it starts and ends there, and the turn around the vertex
    // from the edge that arrives from one hole leads into the other: one loop of both holes
    // that passes the vertex twice.
    CObjTriMesh mesh;
    SheetWithout(mesh, 4, {{1, 1}, {2, 2}});
    const int singular = 2 * 5 + 2;
    CQNLMeshBoundaries mb;
    std::vector<int> counts;
    mesh.UpdateEdges();
    EXPECT_EQ(mb.CountSingularities(&mesh, counts), 1);
    EXPECT_EQ(counts[singular], 4);
    CMonitorLogCapture log;
    Loops loops;
    mb.GetBoundaries(&mesh, loops.v);
    EXPECT_TRUE(log.Has("#singularities: 1\n"));
    EXPECT_TRUE(log.Has("Connected 3 part(s) to 2 curve(s), deleted: 0\n")) << log.Text();
    ASSERT_EQ(loops.v.size(), 2u);
    EXPECT_EQ(loops.v[0]->GetNumPoints(), 16);
    ASSERT_EQ(loops.v[1]->GetNumPoints(), 8);
    for (CObjPtCloud* loop : loops.v)
        ExpectClosedBorderLoop(mesh, *loop);
    int through = 0;
    for (const CQNLPt& p : loops.v[1]->m_Points)
        through += Start(mesh, p.state) == singular;
    EXPECT_EQ(through, 2);
}

TEST(MeshBoundaries, InconsistentOrientationEndsWithValidLoopsOnly)
{
    // One flipped triangle in a sheet: turns into it fail; whatever is delivered is a closed
    // chain of border edges, and the run ends.
    CObjTriMesh mesh;
    MakeSheet(mesh, 3, 3);
    CQNLMeshTri& t = mesh.m_Triangles[0];
    std::swap(t.v[1], t.v[2]);
    mesh.BuildEdges();
    Loops loops;
    CQNLMeshBoundaries().GetBoundaries(&mesh, loops.v);
    for (CObjPtCloud* loop : loops.v)
        ExpectClosedBorderLoop(mesh, *loop, false);
}

class ScanBoundaries : public ::testing::TestWithParam<const char*> {};

TEST_P(ScanBoundaries, LoopsFollowBorderEdgesAndMatchTheToolbox)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan(GetParam());
    ASSERT_NE(scan, nullptr) << GetParam();
    CObjTriMesh mesh = *scan;
    Loops loops;
    CQNLMeshBoundaries().GetBoundaries(&mesh, loops.v);
    ASSERT_FALSE(loops.v.empty());
    for (CObjPtCloud* loop : loops.v)
        ExpectClosedBorderLoop(mesh, *loop);
    Loops borders;
    CQNLMeshFunc().GetBorders(&mesh, borders.v);
    ASSERT_EQ(borders.v.size(), loops.v.size());
    for (size_t i = 0; i < loops.v.size(); ++i)
        ASSERT_EQ(borders.v[i]->m_Points.size(), loops.v[i]->m_Points.size());
}

TEST_P(ScanBoundaries, WithRecoveryTheOpenBaseIsOneLoop)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan(GetParam());
    ASSERT_NE(scan, nullptr) << GetParam();
    CObjTriMesh mesh = *scan;
    Loops loops;
    CQNLMeshBoundaries().GetBoundaries(&mesh, loops.v, true);
    size_t edges = 0, most = 0;
    for (CObjPtCloud* loop : loops.v) {
        ExpectClosedBorderLoop(mesh, *loop, false);
        edges += loop->GetNumPoints();
        most = std::max(most, loop->m_Points.size());
    }
    // Only border edges that lead nowhere (isolated defects inside a scan) stay outside.
    const int borderEdges = CountBorderEdges(mesh);
    EXPECT_GE(edges, 0.95 * borderEdges);
    EXPECT_GE(most, 0.5 * borderEdges) << "the base loop";
}

// Every triangle split into four at its edge midpoints (one shared point per edge).
CObjTriMesh SplitAtMidpoints(const CObjTriMesh& mesh)
{
    CObjTriMesh out;
    out.m_Points = mesh.m_Points;
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        const auto at = middle.find(key);
        if (at != middle.end())
            return at->second;
        const CQNLPt& p = mesh.m_Points[a];
        const CQNLPt& q = mesh.m_Points[b];
        CQNLPt m;
        m.x = (p.x + q.x) * 0.5f;
        m.y = (p.y + q.y) * 0.5f;
        m.z = (p.z + q.z) * 0.5f;
        out.AddPoint(m);
        return middle[key] = out.GetNumPoints() - 1;
    };
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const int a = t.v[0], b = t.v[1], c = t.v[2];
        const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        for (const std::array<int, 3>& f : {std::array<int, 3>{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}}) {
            CQNLMeshTri tri;
            tri.v[0] = f[0];
            tri.v[1] = f[1];
            tri.v[2] = f[2];
            out.AddTriangle(tri);
        }
    }
    out.BuildEdges();
    return out;
}

// A finer mesh of the same scan puts vertices between the two ends where its border runs
// through a folded spot: the recovery still joins them, and the base is one loop of twice the
// points.
TEST(MeshBoundaries, RecoveryJoinsFoldedBorderEndsAFewEdgesApart)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan("upper_ios_100k.stl");
    ASSERT_NE(scan, nullptr);
    CObjTriMesh coarse = *scan;
    Loops base;
    CQNLMeshBoundaries().GetBoundaries(&coarse, base.v, true);
    size_t longest = 0;
    for (CObjPtCloud* loop : base.v)
        longest = std::max(longest, loop->m_Points.size());
    CObjTriMesh fine = SplitAtMidpoints(coarse);
    Loops loops;
    CQNLMeshBoundaries().GetBoundaries(&fine, loops.v, true);
    size_t most = 0;
    for (CObjPtCloud* loop : loops.v) {
        ExpectClosedBorderLoop(fine, *loop, false, 2);
        most = std::max(most, loop->m_Points.size());
    }
    EXPECT_EQ(most, 2 * longest);
    EXPECT_GE(most, 0.5 * CountBorderEdges(fine)) << "the base loop";
}

INSTANTIATE_TEST_SUITE_P(Dental, ScanBoundaries,
                         ::testing::Values("arch_12k.obj", "lower_full_16k.ply", "lower_full_16k.stl", "upper_16k_b.ply",
                                           "upper_gap_16k.ply", "upper_gap_16k_ascii.stl", "upper_ios_100k.ply",
                                           "upper_ios_100k.stl"));

} // namespace
