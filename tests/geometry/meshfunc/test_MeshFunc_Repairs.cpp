// Local repairs: needles and caps, fold-overs, single vertex connections, orientation growing and
// the closing triangles of small holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/geometry/meshfunc/MeshRepairFixtures.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/support/EdgesAsBuilt.h"

using namespace repairfixtures;

TEST(MeshRepairs, CleanMeshIsCopiedUnchanged)
{
    CObjTriMesh sphere, out;
    MakeIcosphere(sphere, 2);
    fixtures::CLogCapture capture("repairs-clean");
    CQNLMeshFunc f;
    f.m_pMonitor = capture.Monitor();
    for (const float ratio : {0.0f, 0.1f}) {
        ASSERT_EQ(f.RemoveDegenerateTriangles(&sphere, ratio, ratio > 0 ? 2.6179938f : 0.0f, &out), 0);
        ExpectSameMesh(out, sphere);
    }
    EXPECT_NE(capture.Text().find("0 edge collapses (needles), 0 swaps (caps)\n"), std::string::npos);
    ASSERT_EQ(f.CorrectFoldOvers(&sphere, 1.5707964f, &out), 0);
    ExpectSameMesh(out, sphere);
    CObjTriMesh copy = sphere;
    ASSERT_EQ(f.RemoveSingleVertexConnections(&copy, &copy), 0);
    ExpectSameMesh(copy, sphere);
}

TEST(MeshRepairs, NeedleIsCollapsedAndNonManifoldInputRefused)
{
    CObjTriMesh sheet, out;
    MakeSheet(sheet, 4, 4);
    // Pull one inner vertex almost onto its neighbour: the triangles there become needles.
    const int v = 6;
    sheet.m_Points[v].x = sheet.m_Points[v - 1].x + 0.001f;
    sheet.m_Points[v].y = sheet.m_Points[v - 1].y;
    sheet.CalcNormals();
    CQNLMeshFunc f;
    ASSERT_EQ(f.RemoveDegenerateTriangles(&sheet, 0.1f, 0.0f, &out), 0);
    EXPECT_LT(out.GetNumTriangles(), sheet.GetNumTriangles());
    EXPECT_NE(out.GetEdges(), nullptr);

    CObjTriMesh fin, untouched;
    MakeFin(fin);
    MakeCube(untouched);
    CObjTriMesh dest = untouched;
    EXPECT_EQ(f.RemoveDegenerateTriangles(&fin, 0.1f, 2.6f, &dest), -1);
    EXPECT_EQ(f.CorrectFoldOvers(&fin, 1.5f, &dest), -1);
    ExpectSameMesh(dest, untouched);
}

TEST(MeshRepairs, SingleVertexConnectionsAreSplit)
{
    // Two closed cones tip to tip at vertex 0: the second fan gets a new point.
    CObjTriMesh m;
    AddTestPoint(m, 0, 0, 0);
    const int ring = 5;
    for (int side : {1, -1}) {
        const int base = m.GetNumPoints();
        for (int i = 0; i < ring; ++i)
            AddTestPoint(m, std::cos(6.2831853f * i / ring), std::sin(6.2831853f * i / ring), static_cast<float>(side));
        const int apex = AddTestPoint(m, 0, 0, 2.0f * side);
        for (int i = 0; i < ring; ++i) {
            const int a = base + i, b = base + (i + 1) % ring;
            if (side > 0)
                AddTestTriangle(m, 0, b, a), AddTestTriangle(m, a, b, apex);
            else
                AddTestTriangle(m, 0, a, b), AddTestTriangle(m, b, a, apex);
        }
    }
    const int np = m.GetNumPoints();
    fixtures::CLogCapture capture("repairs-svc");
    CQNLMeshFunc f;
    f.m_pMonitor = capture.Monitor();
    CObjTriMesh out;
    ASSERT_EQ(f.RemoveSingleVertexConnections(&m, &out), 0);
    EXPECT_NE(capture.Text().find("1 SVC points, inserting 1 points\n"), std::string::npos);
    ASSERT_EQ(out.GetNumPoints(), np + 1);
    // The first triangle of the second fan is triangle 10 (the second cone starts there).
    const CQNLMeshTri& first = m.m_Triangles[2 * ring];
    float c[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        c[0] += m.m_Points[first.v[k]].x / 3, c[1] += m.m_Points[first.v[k]].y / 3, c[2] += m.m_Points[first.v[k]].z / 3;
    const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const CQNLPt& added = out.m_Points[np];
    EXPECT_NEAR(added.x, c[0] / len * 0.001893f, 1e-7f);
    EXPECT_NEAR(added.z, c[2] / len * 0.001893f, 1e-7f);
    for (int t = 0; t < m.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (m.m_Triangles[t].v[k] == 0)
                EXPECT_EQ(out.m_Triangles[t].v[k], t < 2 * ring ? 0 : np) << t;

    // A bow-tie is split; one open fan and a repeated-index triangle: only the latter goes.
    CObjTriMesh bow;
    MakeBowTie(bow);
    ASSERT_EQ(f.RemoveSingleVertexConnections(&bow, &bow), 0);
    EXPECT_EQ(bow.GetNumPoints(), 6);
    EXPECT_EQ(bow.m_Triangles[1].v[0], 5);
    CObjTriMesh fan;
    MakeSheet(fan, 1, 1);
    AddTestTriangle(fan, 0, 0, 1);
    ASSERT_EQ(f.RemoveSingleVertexConnections(&fan, &fan), 0);
    EXPECT_EQ(fan.GetNumTriangles(), 2);
    EXPECT_EQ(fan.GetNumPoints(), 4);
}

TEST(MeshRepairs, SplitInPlaceBringsTheEdgesUpAsABuild)
{
    // Two spheres glued at five vertex pairs (two fans each), the second also at one vertex of
    // the first twice over (three fans) and along one edge (whose ends get other neighbours
    // when split), on enough triangles for the parallel passes; a bow-tie;
    // the glued spheres with a repeated-index triangle, which is removed before the split.
    const auto glued = [](CObjTriMesh& m, bool repeated) {
        CObjTriMesh other;
        MakeIcosphere(m, 3);
        MakeIcosphere(other, 3, 1.0f, {3.0f, 0, 0});
        const int shift = m.GetNumPoints();
        m.Append(&other);
        std::vector<int> to(static_cast<size_t>(m.GetNumPoints()));
        for (int v = 0; v < m.GetNumPoints(); ++v)
            to[static_cast<size_t>(v)] = v;
        for (int i = 0; i < 5; ++i)
            to[static_cast<size_t>(shift + 60 * i + 7)] = 100 * i + 3;
        to[static_cast<size_t>(shift + 400)] = 3;
        // An edge of the second glued onto an edge of the first: four triangles on it.
        for (int k = 0; k < 2; ++k)
            to[static_cast<size_t>(other.m_Triangles[900].v[k] + shift)] = m.m_Triangles[500].v[k];
        for (CQNLMeshTri& t : m.m_Triangles)
            for (int& v : t.v)
                v = to[static_cast<size_t>(v)];
        if (repeated)
            AddTestTriangle(m, 5, 5, 6);
    };
    struct Case {
        const char* name;
        int fansAdded; // points the split appends
    };
    const Case cases[] = {{"glued", 8}, {"bow-tie", 1}, {"glued, repeated index", 8}};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c].name);
        CObjTriMesh m;
        if (c == 1)
            MakeBowTie(m);
        else
            glued(m, c == 2);
        m.BuildEdges();
        const CQNLMeshEdges* before = m.GetEdges();
        // Removing a triangle compacts the points: the glued-away ones go.
        std::vector<char> used(static_cast<size_t>(m.GetNumPoints()), 0);
        for (const CQNLMeshTri& t : m.m_Triangles)
            for (int v : t.v)
                used[static_cast<size_t>(v)] = 1;
        const int points = c == 2 ? static_cast<int>(std::count(used.begin(), used.end(), 1)) : m.GetNumPoints();
        CQNLMeshFunc f;
        ASSERT_EQ(f.RemoveSingleVertexConnections(&m, &m), 0);
        ASSERT_EQ(m.GetNumPoints(), points + cases[c].fansAdded);
        if (c != 2)
            EXPECT_EQ(m.GetEdges(), before) << "kept, not built again";
        ExpectEdgesAsBuilt(m);
        // Split again: nothing left to split, the edges stay as they are.
        ASSERT_EQ(f.RemoveSingleVertexConnections(&m, &m), 0);
        EXPECT_EQ(m.GetNumPoints(), points + cases[c].fansAdded);
        ExpectEdgesAsBuilt(m);
    }

    // Moves that do not describe the mesh give a full build.
    CObjTriMesh bow;
    MakeBowTie(bow);
    bow.BuildEdges();
    AddTestPoint(bow, 0, 0, 0);
    bow.m_Triangles[1].v[0] = 5;
    bow.DropDerivedDataAfterMovingCorners({{3, 0, 4}}); // corner 3 holds 5, not 4
    ExpectEdgesAsBuilt(bow);
    const int* first;
    EXPECT_EQ(bow.GetEdges()->GetVertexTriangleIndices(5, first), 1);

    // A corner moved onto a vertex of the build, which gains a triangle (the runs cannot move
    // down in place): 0-3-4 becomes 0-2-4, which now shares the edge 0-2 with 0-1-2.
    CObjTriMesh joined;
    MakeBowTie(joined);
    joined.BuildEdges();
    joined.m_Triangles[1].v[1] = 2;
    joined.DropDerivedDataAfterMovingCorners({{4, 3, 2}});
    ExpectEdgesAsBuilt(joined);
    EXPECT_EQ(joined.GetEdges()->GetNeighbourIndex(1, 0), 0);
    EXPECT_EQ(joined.GetEdges()->GetVertexTriangleIndices(2, first), 2);
}

TEST(MeshRepairs, PropagateOrientation)
{
    for (const bool flipped : {false, true}) {
        CObjTriMesh m;
        MakeFold(m);
        if (!flipped)
            std::swap(m.m_Triangles[1].v[0], m.m_Triangles[1].v[1]);
        m.BuildEdges();
        m.m_Triangles[0].flag = 1;
        m.m_Triangles[1].flag = 0;
        std::vector<CQNLMeshTri*> stack = {&m.m_Triangles[0]};
        int plus = 1, minus = 0;
        CQNLMeshFunc().PropagateOrientation(&m, stack, plus, minus);
        EXPECT_EQ(m.m_Triangles[1].flag, flipped ? -1 : 1);
        EXPECT_EQ(plus, flipped ? 1 : 2);
        EXPECT_EQ(minus, 0);
    }
}

TEST(MeshRepairs, ThreeSidedHoleRunsAgainstTheBorder)
{
    // A fan of three triangles around a missing centre triangle: its border runs A, B, C.
    CObjTriMesh m;
    MakeCube(m);
    m.m_Triangles.erase(m.m_Triangles.begin());
    m.BuildEdges();
    std::vector<CObjPtCloud*> loops;
    CQNLMeshFunc f;
    f.GetBorders(&m, loops);
    ASSERT_EQ(loops.size(), 1u);
    std::vector<CQNLMeshTri> out;
    f.CloseThreeSidedHole(&m, loops[0], out);
    ASSERT_EQ(out.size(), 1u);
    const auto vertexOf = [&](int i) { const int id = loops[0]->m_Points[i].state; return m.m_Triangles[id / 3].v[id % 3]; };
    EXPECT_EQ(out[0].v[0], vertexOf(1));
    EXPECT_EQ(out[0].v[1], vertexOf(0));
    EXPECT_EQ(out[0].v[2], vertexOf(2));
    // A point without a valid edge id closes nothing.
    loops[0]->m_Points[2].state = 999;
    f.CloseThreeSidedHole(&m, loops[0], out);
    EXPECT_EQ(out.size(), 1u);
    delete loops[0];
}
