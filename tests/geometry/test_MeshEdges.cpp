// Edge topology: vertex triangles, edge neighbours, one-rings and edges between two vertices,
// checked against brute-force searches.
#include <gtest/gtest.h>
#include <omp.h>

#include <set>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Neighbour across edge k of t by searching all triangles: the highest-index other triangle
// holding both end vertices.
const CQNLMeshTri* BruteNeighbour(const CObjTriMesh& m, int t, int k)
{
    const int a = m.m_Triangles[t].v[k], b = m.m_Triangles[t].v[(k + 1) % 3];
    const CQNLMeshTri* found = nullptr;
    for (size_t i = 0; i < m.m_Triangles.size(); ++i) {
        const CQNLMeshTri& q = m.m_Triangles[i];
        const bool hasA = q.v[0] == a || q.v[1] == a || q.v[2] == a;
        const bool hasB = q.v[0] == b || q.v[1] == b || q.v[2] == b;
        if (static_cast<int>(i) != t && hasA && hasB)
            found = &q;
    }
    return found;
}

// Checks the mesh's edge topology, built first when build is set.
void ExpectMatchesBruteForce(CObjTriMesh& mesh, bool build = true)
{
    if (build)
        mesh.BuildEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    ASSERT_NE(edges, nullptr);
    for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
        std::vector<CQNLMeshTri*> n;
        ASSERT_EQ(edges->GetTriangleNeighbours(t, n), 3);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(n[k], BruteNeighbour(mesh, t, k)) << "triangle " << t << " edge " << k;
    }
    for (int v = 0; v < mesh.GetNumPoints(); ++v) {
        std::vector<CQNLMeshTri*> around, expected;
        for (CQNLMeshTri& t : mesh.m_Triangles)
            for (int c : t.v)
                if (c == v)
                    expected.push_back(&t);
        around.push_back(nullptr); // outputs are appended to
        EXPECT_EQ(edges->GetVertexTriangles(v, around), static_cast<int>(expected.size()));
        EXPECT_EQ(std::vector<CQNLMeshTri*>(around.begin() + 1, around.end()), expected);
    }
}

} // namespace

TEST(MeshEdges, MatchBruteForceOnClosedAndOpenMeshes)
{
    CObjTriMesh sphere, sheet;
    MakeIcosphere(sphere, 3); // 1280 triangles: the parallel neighbour pass
    ExpectMatchesBruteForce(sphere);
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(sphere.GetEdges()->GetNeighbour(t, k), nullptr);

    MakeSheet(sheet, 5, 3);
    AddTestPoint(sheet, 9, 9, 9); // used by no triangle
    ExpectMatchesBruteForce(sheet);
    int open = 0;
    for (int t = 0; t < sheet.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            open += sheet.GetEdges()->GetNeighbour(t, k) == nullptr;
    EXPECT_EQ(open, 2 * (5 + 3)); // every border edge once
    std::vector<CQNLPt*> ring;
    EXPECT_EQ(sheet.GetEdges()->GetVertexNeighbours(sheet.GetNumPoints() - 1, ring), 0);
    EXPECT_TRUE(ring.empty());
}

TEST(MeshEdges, OrientationAndNonManifoldEdges)
{
    // Two triangles running along their shared edge in the same direction are neighbours.
    CObjTriMesh mesh;
    for (int i = 0; i < 6; ++i)
        AddTestPoint(mesh, static_cast<float>(i % 3), static_cast<float>(i / 3), static_cast<float>(i == 5));
    AddTestTriangle(mesh, 0, 1, 3);
    AddTestTriangle(mesh, 0, 1, 4);
    // A third and fourth triangle on edge 1-4: t1 < t2 < t3 on one edge.
    AddTestTriangle(mesh, 1, 4, 2);
    AddTestTriangle(mesh, 4, 1, 5);
    ExpectMatchesBruteForce(mesh);
    const CQNLMeshEdges* e = mesh.GetEdges();
    EXPECT_EQ(e->GetNeighbour(0, 0), &mesh.m_Triangles[1]);
    EXPECT_EQ(e->GetNeighbour(1, 0), &mesh.m_Triangles[0]);
    EXPECT_EQ(e->GetNeighbour(1, 1), &mesh.m_Triangles[3]); // edge 1-4 shared by 1, 2, 3
    EXPECT_EQ(e->GetNeighbour(2, 0), &mesh.m_Triangles[3]);
    EXPECT_EQ(e->GetNeighbour(3, 0), &mesh.m_Triangles[2]);
}

TEST(MeshEdges, TrianglesWithRepeatedCornersMatchBruteForce)
{
    // A triangle on a vertex twice or three times stands in its run once per corner; each of
    // its corners gets the neighbour of its own edge, a collapsed edge (a, a) the last other
    // triangle on a.
    CObjTriMesh mesh;
    for (int i = 0; i < 5; ++i)
        AddTestPoint(mesh, static_cast<float>(i), static_cast<float>(i * i % 3), 0);
    AddTestTriangle(mesh, 0, 1, 2);
    AddTestTriangle(mesh, 0, 0, 1); // edge 0-1 and the collapsed 0-0
    AddTestTriangle(mesh, 2, 1, 1);
    AddTestTriangle(mesh, 1, 3, 1);
    AddTestTriangle(mesh, 3, 3, 3);
    AddTestTriangle(mesh, 1, 2, 3);
    AddTestTriangle(mesh, 0, 2, 0);
    AddTestTriangle(mesh, 4, 3, 1);
    ExpectMatchesBruteForce(mesh);
    const CQNLMeshEdges* e = mesh.GetEdges();
    EXPECT_EQ(e->GetNeighbourIndex(1, 0), 6); // 0-0: the last other triangle on vertex 0
    EXPECT_EQ(e->GetNeighbourIndex(4, 1), 7); // 3-3
    EXPECT_EQ(e->GetNeighbourIndex(2, 1), 7); // 1-1
}

TEST(MeshEdges, ExtendedOverAppendedRecordsAsABuildWouldBe)
{
    // Every seventh triangle of a sphere left out (holes), the edges built, then the triangles
    // appended again together with a fan on a new point and a third triangle on an edge that
    // had two: old triangles gain and change neighbours, new vertices get runs.
    CObjTriMesh sphere, mesh;
    MakeIcosphere(sphere, 3);
    mesh.m_Points = sphere.m_Points;
    std::vector<CQNLMeshTri> later;
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        (t % 7 == 3 ? later : mesh.m_Triangles).push_back(sphere.m_Triangles[t]);
    mesh.BuildEdges();
    const CQNLMeshEdges* built = mesh.GetEdges();
    const CQNLMeshTri first = mesh.m_Triangles[0];
    for (const CQNLMeshTri& t : later)
        mesh.AddTriangle(t);
    AddTestPoint(mesh, 0.0f, 0.0f, 3.0f);
    const int apex = mesh.GetNumPoints() - 1;
    AddTestTriangle(mesh, first.v[0], first.v[1], apex);
    AddTestTriangle(mesh, first.v[1], first.v[2], apex);
    AddTestTriangle(mesh, first.v[2], first.v[0], apex);
    EXPECT_FALSE(built->MatchesMesh());

    mesh.DropDerivedDataAfterAppending();
    EXPECT_EQ(mesh.GetEdges(), built);
    EXPECT_TRUE(built->MatchesMesh());
    ExpectMatchesBruteForce(mesh, false);
    EXPECT_NE(built->GetNeighbour(0, 0), nullptr);
}

TEST(MeshEdges, EdgesBetweenTwoVertices)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 2, 2); // vertex (i, j) = 3 j + i; square (i, j) = triangles 2 (2 j + i), + 1
    sheet.BuildEdges();
    const CQNLMeshEdges* e = sheet.GetEdges();
    int ids[2];
    EXPECT_EQ(e->GetEdgesBetween(4, 4, ids), 0);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(ids[1], -1);
    // Inner diagonal 0-4 of square (0, 0): edge 2 of triangle 0 (4 -> 0), edge 0 of triangle 1.
    ASSERT_EQ(e->GetEdgesBetween(0, 4, ids), 2);
    EXPECT_EQ(std::set<int>(ids, ids + 2), (std::set<int>{3 * 0 + 2, 3 * 1 + 0}));
    // Border edge 0-1: edge 0 of triangle 0.
    ASSERT_EQ(e->GetEdgesBetween(1, 0, ids), 1);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(e->GetEdgesBetween(0, 8, ids), 0);
    // Every returned id names an edge between the two vertices.
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b) {
            const int n = e->GetEdgesBetween(a, b, ids);
            for (int i = 0; i < n; ++i) {
                const CQNLMeshTri& t = sheet.m_Triangles[ids[i] / 3];
                const int k = ids[i] % 3;
                EXPECT_EQ(std::set<int>({t.v[k], t.v[(k + 1) % 3]}), std::set<int>({a, b}));
            }
        }
}

TEST(MeshEdges, OneRingsAndStateMarks)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 2, 2);
    sheet.BuildEdges();
    CQNLMeshEdges* e = sheet.GetEdges();
    const std::set<int> ring4 = {0, 1, 3, 5, 7, 8}; // diagonals run from (i, j) to (i + 1, j + 1)
    auto indices = [&](const std::vector<CQNLPt*>& pts, size_t from = 0) {
        std::set<int> s;
        for (size_t i = from; i < pts.size(); ++i)
            s.insert(static_cast<int>(pts[i] - sheet.m_Points.data()));
        return s;
    };
    std::vector<CQNLPt*> ring;
    EXPECT_EQ(e->GetVertexNeighbours(4, ring), 6);
    EXPECT_EQ(indices(ring), ring4);
    EXPECT_EQ(ring.size(), 6u); // each once

    std::vector<bool> marks(sheet.GetNumPoints(), false);
    std::vector<CQNLPt*> marked;
    EXPECT_EQ(e->GetVertexNeighboursMarked(4, marked, marks), 6);
    EXPECT_EQ(marked, ring); // same order
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0);

    // Ring points with states 3 and 5: skipped by the plain query, kept by the keep-state one.
    sheet.m_Points[1].state = 3;
    sheet.m_Points[8].state = 5;
    ring.clear();
    EXPECT_EQ(e->GetVertexNeighbours(4, ring), 4);
    EXPECT_EQ(indices(ring), (std::set<int>{0, 3, 5, 7}));
    std::vector<CQNLPt*> kept = {nullptr};
    EXPECT_EQ(e->GetVertexNeighboursKeepState(4, kept), 7); // size of the output afterwards
    EXPECT_EQ(indices(kept, 1), ring4);
    EXPECT_EQ(sheet.m_Points[1].state, 3);
    EXPECT_EQ(sheet.m_Points[8].state, 5);
    EXPECT_EQ(sheet.m_Points[4].state, 0);
    for (int i : {0, 2, 3, 5, 6, 7})
        EXPECT_EQ(sheet.m_Points[i].state, 0);
}

TEST(MeshEdges, VertexRunsAndNeighboursAreTheSameOnOneAndSeveralThreads)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 5); // 20480 triangles: counted and filled on several threads
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    sphere.BuildEdges();
    std::vector<std::vector<int>> runs(sphere.m_Points.size());
    std::vector<int> neighbours;
    for (int v = 0; v < sphere.GetNumPoints(); ++v) {
        const int* first;
        const int n = sphere.GetEdges()->GetVertexTriangleIndices(v, first);
        runs[size_t(v)].assign(first, first + n);
    }
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            neighbours.push_back(sphere.GetEdges()->GetNeighbourIndex(t, k));
    omp_set_num_threads(8);
    sphere.BuildEdges();
    omp_set_num_threads(threads);
    for (int v = 0; v < sphere.GetNumPoints(); ++v) {
        const int* first;
        const int n = sphere.GetEdges()->GetVertexTriangleIndices(v, first);
        ASSERT_EQ(std::vector<int>(first, first + n), runs[size_t(v)]) << "vertex " << v;
    }
    for (int t = 0; t < sphere.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(sphere.GetEdges()->GetNeighbourIndex(t, k), neighbours[size_t(3 * t + k)]);
}
