// The mesh toolbox on whole meshes: border loops, merging, parts, growing and rigid transforms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <numeric>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Every loop point i sits at the start of the border edge named by its state, that edge ends
// at point i + 1 (the last closing to the first) and has no neighbour.
void ExpectLoopFollowsEdges(CObjTriMesh& mesh, const CObjPtCloud& loop)
{
    const int n = loop.GetNumPoints();
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) {
        const int id = loop.m_Points[i].state;
        const CQNLMeshTri& t = mesh.m_Triangles[id / 3];
        const CQNLPt& a = mesh.m_Points[t.v[id % 3]];
        const CQNLPt& b = mesh.m_Points[t.v[(id % 3 + 1) % 3]];
        const CQNLPt &p = loop.m_Points[i], &q = loop.m_Points[(i + 1) % n];
        ASSERT_TRUE(a.x == p.x && a.y == p.y && a.z == p.z) << i;
        ASSERT_TRUE(b.x == q.x && b.y == q.y && b.z == q.z) << i;
        ASSERT_EQ(mesh.GetEdges()->GetNeighbourIndex(id / 3, id % 3), -1) << i;
    }
}

struct Loops {
    std::vector<CObjPtCloud*> clouds;
    ~Loops()
    {
        for (CObjPtCloud* c : clouds)
            delete c;
    }
};

// Rotation of 0.7 rad about the axis (1, 2, 2) / 3, row by row, and a translation.
void TestTrafo(float R[9], float t[3])
{
    const float a[3] = {1.0f / 3, 2.0f / 3, 2.0f / 3}, c = std::cos(0.7f), s = std::sin(0.7f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[3 * i + j] = (i == j ? c : 0) + (1 - c) * a[i] * a[j];
    R[1] -= s * a[2], R[2] += s * a[1], R[3] += s * a[2], R[5] -= s * a[0], R[6] -= s * a[1], R[7] += s * a[0];
    t[0] = 4;
    t[1] = -7;
    t[2] = 11;
}

} // namespace

TEST(MeshFuncParts, BordersOfASheetWithAHole)
{
    CQNLMeshFunc func;
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    // Square (1, 1)'s and square (2, 2)'s triangles removed: one hole of 8 edges (the two
    // squares touch at a corner, which the loop passes twice).
    for (int t : {2 * (1 * 4 + 1), 2 * (1 * 4 + 1) + 1, 2 * (2 * 4 + 2), 2 * (2 * 4 + 2) + 1})
        sheet.m_Triangles[t].flag = -1;
    sheet.DeleteMarkedTriangles();
    Loops loops;
    loops.clouds.push_back(new CObjPtCloud); // held before: the names count it
    func.GetBorders(&sheet, loops.clouds);
    ASSERT_EQ(loops.clouds.size(), 3u);
    EXPECT_EQ(loops.clouds[1]->GetNumPoints() + loops.clouds[2]->GetNumPoints(), 16 + 8);
    for (size_t i = 1; i < loops.clouds.size(); ++i) {
        EXPECT_EQ(loops.clouds[i]->GetGroupName(), "Boundary " + std::to_string(i));
        ExpectLoopFollowsEdges(sheet, *loops.clouds[i]);
    }
    // Appended in the order of their lowest edge id; each starts at it.
    auto lowest = [](const CObjPtCloud* c) {
        int m = c->m_Points[0].state;
        for (const CQNLPt& p : c->m_Points)
            m = std::min(m, p.state);
        return m;
    };
    EXPECT_EQ(lowest(loops.clouds[1]), loops.clouds[1]->m_Points[0].state);
    EXPECT_LT(lowest(loops.clouds[1]), lowest(loops.clouds[2]));

    CObjPtCloud longest;
    ASSERT_EQ(func.GetLongestBorder(&sheet, &longest), 0);
    EXPECT_EQ(longest.GetNumPoints(), 16);

    // A closed mesh: no loop, and the output is left alone.
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 1);
    Loops none;
    func.GetBorders(&sphere, none.clouds);
    EXPECT_TRUE(none.clouds.empty());
    EXPECT_EQ(func.GetLongestBorder(&sphere, &longest), -1);
    EXPECT_EQ(longest.GetNumPoints(), 16);
}

TEST(MeshFuncParts, LongestBorderTieGoesToTheFirstLoop)
{
    CQNLMeshFunc func;
    CObjTriMesh a, b, both;
    MakeSheet(a, 1, 1);
    MakeSheet(b, 1, 1, 1.0f, 0.0f, 5.0f);
    func.MergeMeshes({&a, &b}, &both);
    CObjPtCloud longest;
    ASSERT_EQ(func.GetLongestBorder(&both, &longest), 0);
    ASSERT_EQ(longest.GetNumPoints(), 4);
    for (const CQNLPt& p : longest.m_Points)
        EXPECT_LT(p.state, 6); // edges of the first square's triangles
}

TEST(MeshFuncParts, BorderLoopsOfTheIntraoralScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    // Independent count from the triangles alone: the border edges (used by one triangle), the
    // pieces they form, and which pieces can be closed (every vertex has as many border edges
    // coming in as going out; the scan has flipped and crowded spots where that fails).
    std::map<std::pair<int, int>, int> use;
    for (const CQNLMeshTri& t : scan.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++use[std::minmax(t.v[k], t.v[(k + 1) % 3])];
    const int n = scan.GetNumPoints();
    std::vector<int> parent(n), in(n, 0), out(n, 0);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<std::array<int, 3>> border; // edge id, from, to
    for (int t = 0; t < scan.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = scan.m_Triangles[t].v[k], b = scan.m_Triangles[t].v[(k + 1) % 3];
            if (use[std::minmax(a, b)] == 1) {
                border.push_back({3 * t + k, a, b});
                ++out[a];
                ++in[b];
                parent[find(a)] = find(b);
            }
        }
    std::map<int, bool> closable;
    for (const auto& e : border)
        closable.try_emplace(find(e[1]), true);
    for (const auto& e : border)
        for (int v : {e[1], e[2]})
            if (in[v] != out[v])
                closable[find(v)] = false;
    EXPECT_EQ(border.size(), 1327u);

    CQNLMeshFunc func;
    Loops loops;
    func.GetBorders(&scan, loops.clouds);
    std::set<int> covered;
    for (CObjPtCloud* loop : loops.clouds) {
        ExpectLoopFollowsEdges(scan, *loop);
        for (const CQNLPt& p : loop->m_Points)
            EXPECT_TRUE(covered.insert(p.state).second) << "edge in two loops";
    }
    // Every piece that can be closed is found; what is left lies in pieces that cannot.
    int closablePieces = 0;
    for (const auto& [root, ok] : closable)
        closablePieces += ok;
    EXPECT_GE(static_cast<int>(loops.clouds.size()), closablePieces);
    EXPECT_GT(closablePieces, 0);
    for (const auto& e : border) {
        if (closable[find(e[1])]) {
            EXPECT_TRUE(covered.count(e[0])) << "edge " << e[0];
        }
    }
}

TEST(MeshFuncParts, MergeMeshes)
{
    CQNLMeshFunc func;
    CObjTriMesh a, b;
    MakeSheet(a, 1, 1); // 4 points, 2 triangles
    MakeSheet(b, 1, 1);
    AddTestPoint(b, 9, 9, 9); // 5 points
    b.m_Points[2].state = 77;
    b.m_Points[2].colour = 0x102030;
    CObjTriMesh merged;
    func.MergeMeshes({&a, &b}, &merged);
    ASSERT_EQ(merged.GetNumPoints(), 9);
    ASSERT_EQ(merged.GetNumTriangles(), 4);
    for (int t = 0; t < 4; ++t) {
        const CQNLMeshTri& src = t < 2 ? a.m_Triangles[t] : b.m_Triangles[t - 2];
        EXPECT_EQ(merged.m_Triangles[t].flag, t < 2 ? 0 : 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(merged.m_Triangles[t].v[k], src.v[k] + (t < 2 ? 0 : 4));
    }
    EXPECT_EQ(merged.m_Points[6].state, 77);
    EXPECT_EQ(merged.m_Points[6].colour, 0x102030);

    // Appending to a mesh that holds data, itself among the inputs: indices stay right.
    func.MergeMeshes({&merged, &a}, &merged);
    ASSERT_EQ(merged.GetNumPoints(), 9 + 9 + 4);
    ASSERT_EQ(merged.GetNumTriangles(), 4 + 4 + 2);
    EXPECT_EQ(merged.m_Triangles[4].v[0], a.m_Triangles[0].v[0] + 9);
    EXPECT_EQ(merged.m_Triangles[8].v[0], a.m_Triangles[0].v[0] + 18);
    EXPECT_EQ(merged.m_Triangles[9].flag, 1);
}

TEST(MeshFuncParts, SplitIntoPartsAndGrow)
{
    CQNLMeshFunc func;
    // Two triangles that share only point 0, then a sphere: three parts.
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 1, 0, 0);
    AddTestPoint(mesh, 0, 1, 0);
    AddTestPoint(mesh, -1, 0, 0);
    AddTestPoint(mesh, 0, -1, 0);
    AddTestTriangle(mesh, 0, 1, 2);
    AddTestTriangle(mesh, 0, 3, 4);
    CObjTriMesh sphere, pair;
    MakeIcosphere(sphere, 1, 1.0f, {5, 5, 5});
    pair.Swap(&mesh);
    func.MergeMeshes({&pair, &sphere}, &mesh);

    std::vector<CObjTriMesh*> parts = {nullptr};
    func.SplitIntoParts(&mesh, parts);
    std::unique_ptr<CObjTriMesh> owned[3];
    ASSERT_EQ(parts.size(), 4u);
    for (int i = 0; i < 3; ++i)
        owned[i].reset(parts[i + 1]);
    EXPECT_EQ(parts[1]->GetNumTriangles(), 1);
    EXPECT_EQ(parts[2]->GetNumTriangles(), 1);
    EXPECT_EQ(parts[3]->GetNumTriangles(), sphere.GetNumTriangles());
    EXPECT_EQ(parts[3]->GetNumPoints(), sphere.GetNumPoints());
    for (int i = 1; i <= 3; ++i) {
        const CObjTriMesh& part = *parts[i];
        for (int p = 0; p < part.GetNumPoints(); ++p)
            EXPECT_EQ(part.m_Points[p].state, p);
        for (const CQNLMeshTri& t : part.m_Triangles) {
            // Each triangle names its source and sits at the source's positions.
            const CQNLMeshTri& src = mesh.m_Triangles[t.flag];
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(part.m_Points[t.v[k]].x, mesh.m_Points[src.v[k]].x);
                EXPECT_EQ(part.m_Points[t.v[k]].z, mesh.m_Points[src.v[k]].z);
            }
        }
    }
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        EXPECT_EQ(t.flag, 0);
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_EQ(p.state, -1);

    // Growing from triangle 0: over edges it stays alone, over vertices it takes triangle 1.
    for (bool overVertices : {false, true}) {
        for (CQNLMeshTri& t : mesh.m_Triangles)
            t.flag = 1;
        mesh.m_Triangles[0].flag = 0;
        std::vector<CQNLMeshTri*> stack = {&mesh.m_Triangles[0]};
        CObjTriMesh grown;
        if (overVertices)
            func.GrowMeshOverVertices(&mesh, &grown, stack);
        else
            func.GrowMeshOverEdges(&mesh, &grown, stack);
        EXPECT_EQ(grown.GetNumTriangles(), overVertices ? 2 : 1);
        EXPECT_EQ(grown.GetNumPoints(), overVertices ? 5 : 3);
        EXPECT_EQ(mesh.m_Triangles[1].flag, overVertices ? 0 : 1);
    }

    CObjTriMesh empty;
    std::vector<CObjTriMesh*> none;
    func.SplitIntoParts(&empty, none);
    EXPECT_TRUE(none.empty());
}

TEST(MeshFuncParts, RigidTransforms)
{
    CQNLMeshFunc func;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 2.0f, {1, 2, 3});
    for (int i = 0; i < sphere.GetNumPoints(); ++i) {
        sphere.m_Points[i].state = i % 7;
        sphere.m_Points[i].colour = 0x010203 * (i % 50);
    }
    const CObjTriMesh original(sphere);

    // Identity into another mesh: equal records, states and colours kept.
    const float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
    CObjTriMesh copy;
    copy.SetName("Copy");
    func.TransformMesh(&sphere, &copy, I, zero);
    EXPECT_EQ(copy.GetName(), "Copy");
    ASSERT_EQ(copy.GetNumPoints(), sphere.GetNumPoints());
    for (int i = 0; i < sphere.GetNumPoints(); ++i) {
        const CQNLPt &p = sphere.m_Points[i], &q = copy.m_Points[i];
        EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.nx == q.nx && p.ny == q.ny && p.nz == q.nz);
        EXPECT_EQ(q.state, p.state);
        EXPECT_EQ(q.colour, p.colour);
    }

    float R[9], t[3];
    TestTrafo(R, t);
    // Forward then inverse, in place and into another mesh, restores positions and normals.
    func.TransformMesh(&sphere, &sphere, R, t);
    EXPECT_NEAR(sphere.m_Points[0].x, R[0] * original.m_Points[0].x + R[1] * original.m_Points[0].y +
                                          R[2] * original.m_Points[0].z + t[0], 1e-4);
    CObjTriMesh back;
    func.InverseTransformMesh(&sphere, &back, R, t);
    func.InverseTransformMesh(&sphere, &sphere, R, t);
    for (const CObjTriMesh* m : {&sphere, &back}) {
        for (int i = 0; i < m->GetNumPoints(); ++i) {
            const CQNLPt &p = m->m_Points[i], &q = original.m_Points[i];
            EXPECT_NEAR(p.x, q.x, 1e-5);
            EXPECT_NEAR(p.y, q.y, 1e-5);
            EXPECT_NEAR(p.z, q.z, 1e-5);
            EXPECT_NEAR(p.nx, q.nx, 1e-6);
            EXPECT_NEAR(p.nz, q.nz, 1e-6);
            EXPECT_EQ(p.colour, q.colour);
        }
        for (int i = 0; i < m->GetNumTriangles(); ++i) {
            EXPECT_NEAR(m->m_Triangles[i].nx, original.m_Triangles[i].nx, 1e-6);
            EXPECT_NEAR(m->m_Triangles[i].ny, original.m_Triangles[i].ny, 1e-6);
        }
    }
    float c[3];
    sphere.GetCenter(c); // recomputed after the in-place moves
    EXPECT_NEAR(c[0], 1, 1e-4);
    EXPECT_NEAR(c[2], 3, 1e-4);
}
