// Normal orientation: the neighbour graph in both forms, the spanning forest and the walk,
// on small fixtures that show each rule, a chain of 10^6 points, and a real scan whose vertex
// normals were flipped at random.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/graphs/CMinSpanningTree.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLNbCloud.h"
#include "geometry/graphs/CRiemannianGraph.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/cloudfunc/NormalTestClouds.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"

using namespace normal_test;

namespace {

constexpr const char* kGraphLine = "\n ****   Riemannian graph statistics\n";

// Graph over the cloud through its grid, forest, walk; the number of roots.
int Orient(CObjPtCloud& cloud, float radius, bool onlyMarked = false)
{
    CRiemannianGraph graph(&cloud, radius, onlyMarked, true);
    CMinSpanningTree tree;
    tree.Build(graph, true);
    tree.OrientNormals();
    return tree.GetNumRoots();
}

float Nz(const CObjPtCloud& cloud, int i)
{
    return cloud.m_Points[i].nz;
}

} // namespace

TEST(NormalOrientation, SmallCloudsFollowTheForestRules)
{
    struct Case {
        const char* what;
        std::vector<CQNLPt> points;
        int nodes, edges, roots;
        std::vector<float> nz; // normal z after orientation
    };
    const Case cases[] = {
        {"empty cloud", {}, 0, 0, 0, {}},
        {"single point", {Pt(0, 0, 0, 0, 0, -1)}, 1, 0, 0, {-1}},
        {"opposite normals: the first end keeps its normal", {Pt(0, 0, 0, 0, 0, -1), Pt(0.5f, 0, 0, 0, 0, 1)}, 2, 2, 1,
         {-1, -1}},
        {"perpendicular normals: no flip", {Pt(0, 0, 0, 0, 0, 1), Pt(0.5f, 0, 0, 1, 0, 0)}, 2, 2, 1, {1, 0}},
        {"a point without neighbour: no root, unchanged",
         {Pt(0, 0, 0), Pt(0.5f, 0, 0, 0, 0, -1), Pt(9, 9, 9, 0, 0, -1)}, 3, 2, 1, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjPtCloud cloud;
        MakeCloud(cloud, c.points);
        CLogCapture log;
        CRiemannianGraph graph(&cloud, 1.0f, false, true);
        EXPECT_EQ(graph.GetNumNodes(), c.nodes);
        EXPECT_EQ(graph.GetNumEdges(), c.edges);
        CMinSpanningTree tree;
        EXPECT_EQ(&tree.Build(graph, true), &tree);
        EXPECT_EQ(tree.GetNumRoots(), c.roots);
        tree.OrientNormals();
        tree.OrientNormals(); // a second walk changes nothing
        for (size_t i = 0; i < c.nz.size(); ++i)
            EXPECT_EQ(Nz(cloud, static_cast<int>(i)), c.nz[i]) << i;
        EXPECT_EQ(log.m_Text, kGraphLine);
    }
}

TEST(NormalOrientation, SeparatePatchesAreOrientedEachFromItsRootAndWarned)
{
    std::vector<CQNLPt> points;
    for (float base : {0.0f, 50.0f})
        for (int i = 0; i < 6; ++i)
            points.push_back(Pt(base + 0.5f * i, 0, 0, 0, 0, (i % 3 == 1) ? -1.0f : 1.0f));
    CObjPtCloud cloud;
    MakeCloud(cloud, points);
    CLogCapture log;
    EXPECT_EQ(Orient(cloud, 0.7f), 2);
    EXPECT_EQ(log.m_Text, std::string(kGraphLine) + "Warning, minimum spanning tree has 2 independend surfaces!\n");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Nz(cloud, i), 1.0f) << i;
}

TEST(NormalOrientation, EscWhileBuildingTheForestTurnsNoNormal)
{
    // A row of points whose normals alternate: a whole walk turns some of them.
    CObjPtCloud cloud;
    for (int i = 0; i < 50; ++i)
        cloud.AddPoint(Pt(0.5f * i, 0, 0, 0, 0, i % 2 ? -1.0f : 1.0f));
    for (int pumps : {-1, 1, 10}) {
        SCOPED_TRACE(pumps);
        CObjPtCloud work = cloud;
        CRiemannianGraph graph(&work, 0.6f, false, true);
        CScriptedEsc esc(pumps);
        CMinSpanningTree tree;
        tree.Build(graph, false);
        tree.OrientNormals();
        EXPECT_EQ(tree.IsCancelled(), pumps > 0);
        EXPECT_EQ(esc.m_UI.m_Progress.back(), 0);
        int turned = 0;
        for (int i = 0; i < 50; ++i)
            turned += Nz(work, i) != Nz(cloud, i);
        if (pumps > 0)
            EXPECT_EQ(turned, 0);
        else
            EXPECT_GT(turned, 0) << "without ESC the walk turns normals";
    }
}

TEST(NormalOrientation, OnlyMarkedPointsTakePart)
{
    // Points 1 and 3 have negative states: neither nodes nor neighbours, normals untouched.
    std::vector<CQNLPt> points = {Pt(0, 0, 0), Pt(0.5f, 0, 0, 0, 0, -1, -1), Pt(1.0f, 0, 0, 0, 0, -1),
                                  Pt(1.2f, 0, 0, 0, 0, -1, -3), Pt(1.5f, 0, 0, 0, 0, -1)};
    CObjPtCloud cloud;
    MakeCloud(cloud, points);
    CRiemannianGraph graph(&cloud, 0.6f, true, true);
    ASSERT_EQ(graph.GetNumNodes(), 3);
    EXPECT_EQ(graph.m_Nodes[1], &cloud.m_Points[2]);
    // Marked points 0, 2, 4 are nodes 0, 1, 2; only 2 and 4 are close enough.
    ASSERT_EQ(graph.GetNumEdges(), 2);
    EXPECT_EQ(graph.m_Edges[0].first, 1);
    EXPECT_EQ(graph.m_Edges[0].second, 2);
    EXPECT_EQ(graph.m_Edges[0].weight, 0.0f);
    CMinSpanningTree tree;
    tree.Build(graph, true).OrientNormals();
    const float expected[5] = {1, -1, -1, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Nz(cloud, i), expected[i]) << i;
    EXPECT_EQ(cloud.m_Points[1].state, -1);
}

TEST(NormalOrientation, NeighbourAtExactlyTheRadius)
{
    // The grid form joins a neighbour at exactly the radius; the list form does not.
    CObjPtCloud cloud;
    MakeCloud(cloud, {Pt(0, 0, 0), Pt(1, 0, 0)});
    EXPECT_EQ(CRiemannianGraph(&cloud, 1.0f, false, true).GetNumEdges(), 2);
    CQNLNbCloud lists(&cloud, 1.0f, 3.0f);
    ASSERT_EQ(lists.GetEnd(0) - lists.GetBegin(0), 2);
    EXPECT_EQ(CRiemannianGraph(&lists, 1.0f, false, true).GetNumEdges(), 0);
    EXPECT_EQ(CRiemannianGraph(&lists, 1.001f, false, true).GetNumEdges(), 2);
}

TEST(NormalOrientation, ChainOfAMillionPointsNeedsNoDeepStack)
{
    // One path of about 10^6 points 1 apart, folded into a box: rows of 100 along x, rows 2
    // apart in y, layers 2 apart in z, each turn bridged by one point. With the radius 1.2
    // every point is joined to its two path neighbours only, so the tree is the path itself.
    std::vector<CQNLPt> points;
    const int rows = 100, layers = 100, length = 100;
    int x = 0, y = 0, dx = 1, dy = 1;
    for (int layer = 0; layer < layers; ++layer) {
        const float z = 2.0f * layer;
        for (int row = 0; row < rows; ++row) {
            for (int i = 0; i < length; ++i, x += dx)
                points.push_back(Pt(static_cast<float>(x), static_cast<float>(y), z));
            x -= dx;
            dx = -dx;
            if (row + 1 < rows) {
                points.push_back(Pt(static_cast<float>(x), static_cast<float>(y + dy), z));
                y += 2 * dy;
            }
        }
        if (layer + 1 < layers)
            points.push_back(Pt(static_cast<float>(x), static_cast<float>(y), z + 1.0f));
        dy = -dy;
    }
    ASSERT_GT(points.size(), 1000000u);
    CObjPtCloud cloud;
    MakeCloud(cloud, points);
    FlipAtRandom(cloud, 5);
    EXPECT_EQ(Orient(cloud, 1.2f), 1);
    const float first = Nz(cloud, 0);
    for (size_t i = 0; i < cloud.m_Points.size(); ++i)
        ASSERT_EQ(Nz(cloud, static_cast<int>(i)), first) << i;
}

TEST(NormalOrientation, ScanVertexNormalsFlippedAtRandomComeBackConsistent)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &mesh), 0);
    CObjPtCloud reference;
    MakeCloud(reference, mesh.m_Points);
    reference.CalcAvgPointDistance();
    const float radius = 2.8f * reference.m_fAvgPointDistance;

    std::vector<std::vector<CQNLPt>> results;
    const int threadsBefore = omp_get_max_threads();
    for (int threads : {threadsBefore, 1}) {
        omp_set_num_threads(threads);
        CObjPtCloud cloud;
        MakeCloud(cloud, mesh.m_Points);
        FlipAtRandom(cloud, 17);
        CRiemannianGraph graph(&cloud, radius, false, true);
        CMinSpanningTree tree;
        tree.Build(graph, true).OrientNormals();
        results.push_back(cloud.m_Points);
        if (threads != threadsBefore)
            continue;
        // Within each patch every normal agrees with the mesh's, or every normal is its
        // opposite (the patch's root decides) - except where the surface folds back within
        // the radius (thin walls, the scan's rim): there a neighbour facing the other way is
        // as near in the graph as one facing the same way.
        reference.UpdateGrid(3.0f * reference.m_fAvgPointDistance);
        int patchPoints = 0, folds = 0;
        for (CSpanningTreeNode* root : tree.m_Roots) {
            std::vector<int> members;
            std::vector<CSpanningTreeNode*> stack = {root};
            while (!stack.empty()) {
                CSpanningTreeNode* node = stack.back();
                stack.pop_back();
                members.push_back(static_cast<int>(node->point - cloud.m_Points.data()));
                stack.insert(stack.end(), node->neighbours.begin(), node->neighbours.end());
            }
            auto agrees = [&](int i) {
                const CQNLPt& a = cloud.m_Points[i];
                const CQNLPt& b = reference.m_Points[i];
                return a.nx * b.nx + a.ny * b.ny + a.nz * b.nz > 0.0f;
            };
            const size_t agreeing = std::count_if(members.begin(), members.end(), agrees);
            const bool majority = 2 * agreeing >= members.size();
            for (int i : members) {
                ++patchPoints;
                if (agrees(i) == majority)
                    continue;
                ++folds;
                const CQNLPt& b = reference.m_Points[i];
                std::vector<CQNLPt*> near;
                reference.GetGrid()->GetPointsInRadius(b.x, b.y, b.z, near, radius);
                EXPECT_TRUE(std::any_of(near.begin(), near.end(), [&](const CQNLPt* q) {
                    return q->nx * b.nx + q->ny * b.ny + q->nz * b.nz < 0.0f;
                })) << "point " << i << " disagrees with its patch away from any fold";
            }
        }
        EXPECT_GT(patchPoints, cloud.GetNumPoints() - 10);
        EXPECT_LT(folds, cloud.GetNumPoints() / 100);
    }
    omp_set_num_threads(threadsBefore);
    // The result does not depend on the number of threads.
    for (size_t i = 0; i < results[0].size(); ++i)
        ASSERT_EQ(results[0][i].nz, results[1][i].nz) << i;
}
