// The coping mends against self-crossing: moves that fold a mesh taken back as far as needed,
// a ragged margin evened, the outer layer's margin rings left out of the glueing; on small
// sheets and grids where the fault shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "coping/CVorlo_CrossingMend.h"
#include "coping/CVorlo_Tools.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/ShapeGridFixtures.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

// A flat n x n sheet of unit squares, each cut into two triangles; vertex (i, j) at i + n j.
CObjTriMesh Sheet(int n)
{
    CObjTriMesh mesh;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i);
            p.y = static_cast<float>(j);
            mesh.AddPoint(p);
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = i + n * j, b = a + 1, c = a + n, d = c + 1;
            CQNLMeshTri t;
            t.v[0] = a, t.v[1] = b, t.v[2] = d;
            mesh.AddTriangle(t);
            t.v[0] = a, t.v[1] = d, t.v[2] = c;
            mesh.AddTriangle(t);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    return mesh;
}

int Crossings(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    CObjPtCloud points;
    return CQNLMeshFunc().FindSelfIntersections(&copy, &points);
}

float BorderLength(CObjTriMesh mesh)
{
    mesh.UpdateEdges();
    float length = 0;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.GetEdges()->GetNeighbourIndex(t, k) < 0) {
                const CQNLPt& a = mesh.m_Points[mesh.m_Triangles[t].v[k]];
                const CQNLPt& b = mesh.m_Points[mesh.m_Triangles[t].v[(k + 1) % 3]];
                length += std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
            }
    return length;
}

} // namespace

TEST(CrossingMend, MovesThatFoldTheSheetAreTakenBackAndTheOthersKept)
{
    const int n = 12;
    const CObjTriMesh before = Sheet(n);
    CObjTriMesh moved(before);
    // One vertex dipped, another dragged far over it just above the dip: their fans cross.
    moved.m_Points[6 + n * 6].z = -1.0f;
    CQNLPt& dragged = moved.m_Points[2 + n * 2];
    dragged.x = 6.3f, dragged.y = 6.4f, dragged.z = -0.3f;
    // A move far from both that folds nothing.
    moved.m_Points[10 + n * 1].z = 0.2f;
    ASSERT_GT(Crossings(moved), 0) << "the fixture folds the sheet";

    EXPECT_EQ(vorlo::UndoCrossingMoves(moved, before), 0);
    EXPECT_EQ(Crossings(moved), 0);
    EXPECT_FLOAT_EQ(moved.m_Points[10 + n * 1].z, 0.2f) << "a move that folds nothing stays";

    CObjTriMesh other = Sheet(n + 1);
    EXPECT_EQ(vorlo::UndoCrossingMoves(other, before), -1) << "meshes of different points";

    // A mesh that kept the search grid of its points before the moves: its crossings are
    // found where the triangles lie now.
    CObjTriMesh kept(before);
    kept.UpdateMeshGrid(kept.GetAverageEdgeLength());
    kept.m_Points[6 + n * 6].z = -1.0f;
    kept.m_Points[2 + n * 2] = dragged;
    kept.CalcNormals();
    ASSERT_GT(Crossings(kept), 0);
    EXPECT_EQ(vorlo::UndoCrossingMoves(kept, before), 0);
    EXPECT_EQ(Crossings(kept), 0) << "the moves were judged by the grid of the points before them";
}

TEST(CrossingMend, ARaggedBorderIsEvenedAndItsEarsCutOff)
{
    const int n = 12;
    CObjTriMesh sheet = Sheet(n);
    // A staircase along the side y = 0: every other vertex pulled out to y = -0.8.
    for (int i = 1; i + 1 < n; i += 2)
        sheet.m_Points[i].y = -0.8f;
    // And an ear: a triangle on the side x = n - 1 with two border edges.
    CQNLPt tip;
    tip.x = static_cast<float>(n - 1) + 0.9f;
    tip.y = 5.5f;
    sheet.AddPoint(tip);
    CQNLMeshTri ear;
    ear.v[0] = (n - 1) + n * 5, ear.v[1] = sheet.GetNumPoints() - 1, ear.v[2] = (n - 1) + n * 6;
    sheet.AddTriangle(ear);
    const float ragged = BorderLength(sheet);

    EXPECT_GT(vorlo::EvenBorder(sheet, 5), 0);
    sheet.UpdateEdges();
    for (int t = 0; t < sheet.GetNumTriangles(); ++t) {
        int open = 0;
        for (int k = 0; k < 3; ++k)
            open += sheet.GetEdges()->GetNeighbourIndex(t, k) < 0;
        EXPECT_LT(open, 2) << "an ear is left at triangle " << t;
    }
    for (const CQNLPt& p : sheet.m_Points)
        EXPECT_LT(p.x, static_cast<float>(n - 1) + 0.5f) << "the ear's tip is gone";
    EXPECT_LT(BorderLength(sheet), ragged - 0.2f * static_cast<float>(n)) << "the staircase is evened";
    // The staircase side away from its corners.
    float lowest = 0, highest = -1;
    for (const CQNLPt& p : sheet.m_Points)
        if (p.y < 0.5f && p.x >= 2.0f && p.x <= static_cast<float>(n - 3)) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
    EXPECT_LT(highest - lowest, 0.4f) << "the steps of 0.8 at least halved";
    EXPECT_EQ(Crossings(sheet), 0);

    // Two borders meeting at a vertex: the mesh stays as it was.
    CObjTriMesh bow = Sheet(3);
    bow.m_Triangles.erase(bow.m_Triangles.begin() + 1);
    bow.m_Triangles.erase(bow.m_Triangles.begin() + 5);
    const CObjTriMesh kept(bow);
    vorlo::EvenBorder(bow, 5);
    ASSERT_EQ(bow.m_Points.size(), kept.m_Points.size());
    for (size_t i = 0; i < bow.m_Points.size(); ++i)
        EXPECT_EQ(bow.m_Points[i].x, kept.m_Points[i].x);
}

TEST(CrossingMend, TheMarginRingsOfAnOpenShapeGo)
{
    const int rings = 8, meridians = 16;
    CObjPtCloud grid;
    shapefixtures::MakeGrid(grid, rings, meridians, false);
    CObjTriMesh shape;
    CObjPtCloud border;
    ASSERT_GE(CVorlo_Tools().MeshStump(&grid, &shape, &border), 0);
    ASSERT_EQ(shape.GetNumPoints(), meridians * (rings - 1) + 1);
    const CObjTriMesh whole(shape);

    EXPECT_EQ(vorlo::DropMarginRings(shape, 2), 2);
    EXPECT_EQ(shape.GetNumPoints(), whole.GetNumPoints() - 2 * meridians);
    EXPECT_EQ(shape.GetNumTriangles(), whole.GetNumTriangles() - 4 * meridians);
    EXPECT_EQ(shape.m_nScanId, meridians + ((rings - 2) << 16)) << "the grid size word follows";
    for (int i = 0; i < shape.GetNumPoints(); ++i)
        EXPECT_EQ(shape.m_Points[i].z, whole.m_Points[i].z) << "the pole's side stays";
    const EdgeCensus edges = CountEdges(shape);
    EXPECT_EQ(edges.open, meridians) << "open along one ring";
    EXPECT_EQ(edges.nonManifold, 0);

    // Too few rings left, or no open shape: nothing changes.
    CObjTriMesh small(whole);
    EXPECT_EQ(vorlo::DropMarginRings(small, rings - 3), 0);
    EXPECT_EQ(small.GetNumPoints(), whole.GetNumPoints());
    CObjTriMesh sheet = Sheet(6);
    EXPECT_EQ(vorlo::DropMarginRings(sheet, 1), 0);
}

TEST(CrossingMend, MovesTakenBackComeAgainAsFarAsEachVertexCanGoUncrossed)
{
    // A 12 x 12 sheet with a lid over its middle, 0.55 above it; the target raises four middle
    // vertices by 1, through the lid, and two vertices away from it.
    const int n = 12;
    CObjTriMesh mesh = Sheet(n);
    const int lid = mesh.GetNumPoints();
    for (const float y : {3.5f, 7.5f})
        for (const float x : {3.5f, 7.5f}) {
            CQNLPt p;
            p.x = x, p.y = y, p.z = 0.55f;
            mesh.AddPoint(p);
        }
    CQNLMeshTri t;
    t.v[0] = lid, t.v[1] = lid + 1, t.v[2] = lid + 3;
    mesh.AddTriangle(t);
    t.v[0] = lid, t.v[1] = lid + 3, t.v[2] = lid + 2;
    mesh.AddTriangle(t);
    mesh.CalcNormals();
    const int middle[] = {5 + n * 5, 6 + n * 5, 5 + n * 6, 6 + n * 6}, away[] = {1 + n * 1, 10 + n * 10};
    CObjTriMesh target(mesh);
    for (const int i : middle)
        target.m_Points[static_cast<size_t>(i)].z = 1.0f;
    for (const int i : away)
        target.m_Points[static_cast<size_t>(i)].z = 1.0f;
    ASSERT_GT(Crossings(target), 0) << "the target crosses the lid";

    EXPECT_EQ(vorlo::RedoMovesUncrossed(mesh, Sheet(n)), -1) << "meshes of other points";
    EXPECT_EQ(vorlo::RedoMovesUncrossed(mesh, target), 6);
    EXPECT_EQ(Crossings(mesh), 0);
    // Under the lid the vertices stop in the last step below it; away from it, at the target.
    for (const int i : middle)
        EXPECT_FLOAT_EQ(mesh.m_Points[static_cast<size_t>(i)].z, 0.5f) << "vertex " << i;
    for (const int i : away)
        EXPECT_FLOAT_EQ(mesh.m_Points[static_cast<size_t>(i)].z, 1.0f) << "vertex " << i;
    for (int i = lid; i < mesh.GetNumPoints(); ++i)
        EXPECT_FLOAT_EQ(mesh.m_Points[static_cast<size_t>(i)].z, 0.55f) << "the lid stays";
}

TEST(CrossingMend, AVertexWhoseStepsTurnItsFanOverATightClusterTakesTheClusterAlong)
{
    // A patch of an offset coping (mm, about its vertex 9): vertices 6 and 19..22 lie within
    // 0.05 of vertex 9 and 0.001 of each other; vertices 5, 7, 8 and 9 move onto the hull
    // (their targets), the rest stay. Vertex 9 going straight on turns its fan over the cluster.
    const struct {
        float start[3], target[3];
    } points[] = {
{{0.09088f, -0.29020f, -0.01152f}, {0.09088f, -0.29020f, -0.01152f}},
        {{0.18148f, -0.17954f, -0.01941f}, {0.18148f, -0.17954f, -0.01941f}},
        {{0.02958f, -0.17885f, 0.01776f}, {0.02958f, -0.17885f, 0.01776f}},
        {{0.11094f, -0.06536f, 0.00707f}, {0.11094f, -0.06536f, 0.00707f}},
        {{0.23025f, -0.05308f, -0.00953f}, {0.23025f, -0.05308f, -0.00953f}},
        {{0.05249f, -0.00050f, 0.03221f}, {0.07546f, -0.01677f, 0.05049f}},
        {{-0.00987f, 0.00490f, -0.02526f}, {-0.00987f, 0.00490f, -0.02526f}},
        {{0.00197f, -0.00693f, -0.00288f}, {0.04909f, -0.05130f, 0.04715f}},
        {{0.01721f, -0.05114f, 0.03139f}, {0.03340f, -0.06638f, 0.04856f}},
        {{0.00000f, 0.00000f, 0.00000f}, {0.04893f, -0.04606f, 0.05194f}},
        {{0.02322f, 0.01648f, 0.13193f}, {0.02322f, 0.01648f, 0.13193f}},
        {{-0.06709f, -0.10341f, 0.12586f}, {-0.06709f, -0.10341f, 0.12586f}},
        {{-0.08032f, 0.03918f, 0.25993f}, {-0.08032f, 0.03918f, 0.25993f}},
        {{0.09580f, 0.06440f, 0.09720f}, {0.09580f, 0.06440f, 0.09720f}},
        {{0.07841f, 0.12546f, 0.16927f}, {0.07841f, 0.12546f, 0.16927f}},
        {{0.01089f, 0.14323f, 0.25916f}, {0.01089f, 0.14323f, 0.25916f}},
        {{0.17590f, 0.06149f, 0.04225f}, {0.17590f, 0.06149f, 0.04225f}},
        {{0.21130f, 0.15984f, 0.08243f}, {0.21130f, 0.15984f, 0.08243f}},
        {{0.14822f, 0.15389f, 0.12496f}, {0.14822f, 0.15389f, 0.12496f}},
        {{-0.01913f, 0.00818f, -0.03598f}, {-0.01913f, 0.00818f, -0.03598f}},
        {{-0.01876f, 0.00845f, -0.03584f}, {-0.01876f, 0.00845f, -0.03584f}},
        {{-0.01025f, 0.00384f, -0.02404f}, {-0.01025f, 0.00384f, -0.02404f}},
        {{-0.02312f, 0.01009f, -0.04293f}, {-0.02312f, 0.01009f, -0.04293f}},
        {{-0.08754f, -0.23112f, 0.06076f}, {-0.08754f, -0.23112f, 0.06076f}},
    };
    const int triangles[][3] = {{0, 1, 2}, {3, 2, 1}, {3, 1, 4}, {5, 6, 7}, {5, 7, 8}, {5, 8, 3}, {8, 7, 9}, {8, 9, 10}, {8, 10, 11}, {10, 12, 11}, {10, 13, 14}, {10, 14, 15}, {10, 15, 12}, {16, 17, 18}, {16, 18, 13}, {16, 13, 5}, {18, 14, 13}, {5, 13, 10}, {5, 10, 9}, {19, 20, 9}, {19, 9, 21}, {19, 22, 20}, {2, 8, 11}, {2, 11, 23}, {7, 21, 9}, {6, 5, 9}, {6, 9, 20}, {6, 19, 21}, {6, 21, 7}, {6, 20, 22}, {6, 22, 19}, {3, 4, 16}, {3, 16, 5}, {3, 8, 2}};
    CObjTriMesh mesh, target;
    for (const auto& p : points) {
        CQNLPt a, b;
        a.x = p.start[0], a.y = p.start[1], a.z = p.start[2];
        b.x = p.target[0], b.y = p.target[1], b.z = p.target[2];
        mesh.AddPoint(a);
        target.AddPoint(b);
    }
    for (const auto& v : triangles) {
        CQNLMeshTri t;
        t.v[0] = v[0], t.v[1] = v[1], t.v[2] = v[2];
        mesh.AddTriangle(t);
        target.AddTriangle(t);
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    target.CalcNormals();
    target.CalcBoundingBox();
    const int before = Crossings(mesh);
    ASSERT_GT(Crossings(target), before) << "the targets fold the patch";
    const CObjTriMesh start(mesh);

    EXPECT_GT(vorlo::RedoMovesUncrossed(mesh, target), 0);
    EXPECT_LE(Crossings(mesh), before);
    // The share of its way each vertex went.
    const auto share = [&](int i) {
        const CQNLPt &a = start.m_Points[static_cast<size_t>(i)], &b = target.m_Points[static_cast<size_t>(i)],
                     &p = mesh.m_Points[static_cast<size_t>(i)];
        const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        return ((p.x - a.x) * d[0] + (p.y - a.y) * d[1] + (p.z - a.z) * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    // Vertices 7 and 9 stop at a quarter of their way without the cluster carried along.
    for (int i : {5, 8})
        EXPECT_FLOAT_EQ(share(i), 1.0f) << "vertex " << i;
    for (int i : {7, 9})
        EXPECT_GE(share(i), 0.6f) << "vertex " << i;
    // The cluster goes with them, their way and by no more than they go; the rest stays.
    const auto move = [&](int i) {
        const CQNLPt &a = start.m_Points[static_cast<size_t>(i)], &p = mesh.m_Points[static_cast<size_t>(i)];
        return std::vector<float>{p.x - a.x, p.y - a.y, p.z - a.z};
    };
    const auto moved = [&](int i) {
        const std::vector<float> d = move(i);
        return std::hypot(d[0], d[1], d[2]);
    };
    const std::vector<float> way = move(9);
    for (int i : {6, 19, 20, 21}) {
        const std::vector<float> d = move(i);
        EXPECT_GT(moved(i), 0.005f) << "vertex " << i;
        EXPECT_LE(moved(i), moved(9)) << "vertex " << i;
        EXPECT_GT(d[0] * way[0] + d[1] * way[1] + d[2] * way[2], 0.9f * moved(i) * moved(9)) << "vertex " << i;
    }
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        if (i < 5 || (i >= 10 && i <= 18) || i >= 22) {
            EXPECT_EQ(moved(i), 0.0f) << "vertex " << i;
        }
}
