// Removal of marked triangles and unused points, copying, extraction and region growing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "core/services/CQNLMonitor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using Corner = std::array<float, 3>;
using TriangleKey = std::array<Corner, 3>;

// Triangles as position triples, rotated to start at the smallest corner (orientation kept),
// so that meshes can be compared whatever their index order.
std::multiset<TriangleKey> Shape(const CObjTriMesh& m)
{
    std::multiset<TriangleKey> shape;
    for (const CQNLMeshTri& t : m.m_Triangles) {
        TriangleKey key;
        for (int k = 0; k < 3; ++k)
            key[k] = {m.m_Points[t.v[k]].x, m.m_Points[t.v[k]].y, m.m_Points[t.v[k]].z};
        std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
        shape.insert(key);
    }
    return shape;
}

// The shape of the triangles whose flag is not -1.
std::multiset<TriangleKey> UnmarkedShape(const CObjTriMesh& m)
{
    CObjTriMesh copy = m;
    copy.m_Triangles.erase(std::remove_if(copy.m_Triangles.begin(), copy.m_Triangles.end(),
                                          [](const CQNLMeshTri& t) { return t.flag == -1; }),
                           copy.m_Triangles.end());
    return Shape(copy);
}

std::set<Corner> UsedPositions(const CObjTriMesh& m)
{
    std::set<Corner> used;
    for (const CQNLMeshTri& t : m.m_Triangles)
        for (int v : t.v)
            used.insert({m.m_Points[v].x, m.m_Points[v].y, m.m_Points[v].z});
    return used;
}

} // namespace

TEST(TriMeshEdit, DeleteMarkedTrianglesCompactsFromTheEnd)
{
    // Nothing marked: an unused point stays and the caches survive.
    CObjTriMesh sheet;
    MakeSheet(sheet, 2, 2);
    AddTestPoint(sheet, 9, 9, 9);
    sheet.BuildEdges();
    const float avg = sheet.GetAverageEdgeLength();
    sheet.DeleteMarkedTriangles();
    EXPECT_EQ(sheet.GetNumPoints(), 10);
    EXPECT_NE(sheet.GetEdges(), nullptr);
    EXPECT_EQ(sheet.GetAverageEdgeLength(), avg);

    // The only triangle using point 3 (a sheet corner) goes: the last point takes index 3.
    CObjTriMesh mesh;
    MakeSheet(mesh, 3, 2);
    mesh.m_Triangles[4].flag = -1;
    const CQNLPt last = mesh.m_Points.back();
    const auto expected = UnmarkedShape(mesh);
    mesh.BuildEdges();
    mesh.DeleteMarkedTriangles();
    EXPECT_EQ(mesh.GetNumTriangles(), 11);
    EXPECT_EQ(mesh.GetNumPoints(), 11);
    EXPECT_EQ(mesh.m_Points[3].x, last.x);
    EXPECT_EQ(mesh.m_Points[3].y, last.y);
    EXPECT_EQ(Shape(mesh), expected);
    EXPECT_EQ(mesh.GetEdges(), nullptr);
    EXPECT_FALSE(mesh.m_bCreaseValid);
    EXPECT_EQ(mesh.GetMaxEdgeLength(), -1.0f);

    // Many marks, including the last triangles: the result is the unmarked shape.
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2);
    for (int i = 0; i < sphere.GetNumTriangles(); ++i)
        if (i % 3 == 0 || i >= sphere.GetNumTriangles() - 4)
            sphere.m_Triangles[i].flag = -1;
    const auto unmarked = UnmarkedShape(sphere);
    sphere.DeleteMarkedTriangles();
    EXPECT_EQ(Shape(sphere), unmarked);
    EXPECT_EQ(static_cast<int>(UsedPositions(sphere).size()), sphere.GetNumPoints()); // no unused point left
    float b[6];
    sphere.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (const CQNLPt& p : sphere.m_Points)
        EXPECT_TRUE(p.x >= b[0] && p.x <= b[1] && p.z >= b[4] && p.z <= b[5]);
}

TEST(TriMeshEdit, CopyUnmarkedKeepsOrderAndStates)
{
    CObjTriMesh mesh, target;
    MakeSheet(mesh, 3, 3);
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        mesh.m_Points[i].state = 100 + i;
    for (int i = 0; i < mesh.GetNumTriangles(); i += 2)
        mesh.m_Triangles[i].flag = -1;
    mesh.m_Triangles[5].flag = 7;
    MakeCube(target); // cleared first
    mesh.CopyUnmarkedTo(&target);
    EXPECT_EQ(Shape(target), UnmarkedShape(mesh));
    EXPECT_EQ(target.GetNumTriangles(), 9);
    EXPECT_EQ(target.m_Triangles[2].flag, 7);
    EXPECT_EQ(static_cast<int>(UsedPositions(target).size()), target.GetNumPoints());
    for (size_t i = 1; i < target.m_Points.size(); ++i)
        EXPECT_LT(target.m_Points[i - 1].state, target.m_Points[i].state); // point order kept
    for (const CQNLPt& p : target.m_Points)
        EXPECT_EQ(p.state, 100 + static_cast<int>(std::lround(p.y * 4 + p.x)));
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        EXPECT_EQ(mesh.m_Points[i].state, 100 + i); // source states restored
    EXPECT_EQ(target.GetMaxEdgeLength(), -1.0f);

    // Onto itself it deletes the marked triangles.
    const auto unmarked = UnmarkedShape(mesh);
    mesh.CopyUnmarkedTo(&mesh);
    EXPECT_EQ(Shape(mesh), unmarked);
}

TEST(TriMeshEdit, RemoveNonTrianglePointsKeepsOrderAndLogs)
{
    const CMonitorLogCapture capture;
    CObjTriMesh mesh;
    AddTestPoint(mesh, 5, 5, 5); // unused
    MakeSheet(mesh, 1, 1);
    const auto shape = Shape(mesh);
    CObjTriMesh withGaps;
    AddTestPoint(withGaps, 9, 9, 9);
    for (const CQNLPt& p : mesh.m_Points) {
        withGaps.AddPoint(p);
        AddTestPoint(withGaps, -1, -1, -1);
    }
    for (CQNLMeshTri t : mesh.m_Triangles) {
        for (int& v : t.v)
            v = 1 + 2 * v;
        withGaps.AddTriangle(t);
    }
    withGaps.RemoveNonTrianglePoints();
    ASSERT_EQ(withGaps.GetNumPoints(), mesh.GetNumPoints());
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        EXPECT_EQ(withGaps.m_Points[i].x + 10 * withGaps.m_Points[i].y, mesh.m_Points[i].x + 10 * mesh.m_Points[i].y);
    EXPECT_EQ(Shape(withGaps), shape);

    mesh.RemoveNonTrianglePoints(); // nothing to remove: still logged
    const std::string& content = capture.Text();
    EXPECT_NE(content.find("#pts: 9, #non-tri pts: 5\n"), std::string::npos);
    EXPECT_NE(content.find("#pts: 4, #non-tri pts: 0\n"), std::string::npos);
}

TEST(TriMeshEdit, ExtractTrianglesCopiesSharedVerticesOnce)
{
    CObjTriMesh mesh, target;
    MakeSheet(mesh, 3, 3);
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        mesh.m_Points[i].state = 1000 + i;

    // An empty list leaves the target cleared.
    MakeCube(target);
    mesh.ExtractTriangles({}, &target);
    EXPECT_EQ(target.GetNumPoints(), 0);
    EXPECT_EQ(target.GetNumTriangles(), 0);

    const std::vector<CQNLMeshTri*> list = {&mesh.m_Triangles[4], &mesh.m_Triangles[5], &mesh.m_Triangles[13]};
    mesh.ExtractTriangles(list, &target);
    ASSERT_EQ(target.GetNumTriangles(), 3);
    EXPECT_EQ(target.GetNumPoints(), 4 + 3); // two triangles share two vertices
    EXPECT_EQ(target.m_Triangles[0].flag, 4);
    EXPECT_EQ(target.m_Triangles[2].flag, 13);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(target.m_Points[target.m_Triangles[2].v[k]].y, mesh.m_Points[mesh.m_Triangles[13].v[k]].y);
    for (const CQNLPt& p : target.m_Points)
        EXPECT_EQ(p.state, 0);
    for (const CQNLMeshTri* t : list)
        for (int v : t->v)
            EXPECT_EQ(mesh.m_Points[v].state, 0);
    EXPECT_EQ(mesh.m_Points[0].state, 1000); // vertices of other triangles untouched

    // With values: target states from the values, source vertices keep their target index.
    std::vector<int> values(mesh.GetNumPoints());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 7 * static_cast<int>(i);
    mesh.ExtractTrianglesWithValues(list, &target, values);
    for (const CQNLMeshTri* t : list)
        for (int v : t->v) {
            const int index = mesh.m_Points[v].state;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, target.GetNumPoints());
            EXPECT_EQ(target.m_Points[index].state, 7 * v);
            EXPECT_EQ(target.m_Points[index].x, mesh.m_Points[v].x);
        }
}

TEST(TriMeshEdit, CollectTrianglesInRadiusMatchesDisc)
{
    CObjTriMesh mesh;
    MakeSheet(mesh, 20, 20, 0.5f);
    for (CQNLPt& p : mesh.m_Points)
        p.state = 1;
    for (CQNLMeshTri& t : mesh.m_Triangles)
        t.flag = 1;
    mesh.UpdateEdges();
    CQNLMeshTri* seed = &mesh.m_Triangles[2 * (20 * 10 + 10)];
    float c[3];
    mesh.GetTriangleCenter(static_cast<int>(seed - mesh.m_Triangles.data()), c);

    // On a flat sheet the region is the disc: exactly the vertices closer than the radius.
    const float radius = 2.3f;
    std::vector<CQNLPt*> points;
    std::vector<CQNLMeshTri*> triangles;
    const int n = mesh.CollectTrianglesInRadius(seed, points, triangles, radius);
    std::set<const CQNLPt*> expected;
    for (const CQNLPt& p : mesh.m_Points)
        if ((p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) < radius * radius)
            expected.insert(&p);
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(std::set<const CQNLPt*>(points.begin(), points.end()), expected);
    // Every triangle with a vertex inside is reached, plus a ring wholly outside.
    std::set<const CQNLMeshTri*> reached(triangles.begin(), triangles.end());
    EXPECT_EQ(reached.size(), triangles.size());
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const bool inside = expected.count(&mesh.m_Points[t.v[0]]) || expected.count(&mesh.m_Points[t.v[1]]) ||
                            expected.count(&mesh.m_Points[t.v[2]]);
        if (inside) {
            EXPECT_TRUE(reached.count(&t));
        }
    }
    for (const CQNLPt& p : mesh.m_Points)
        EXPECT_EQ(p.state, 1);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        EXPECT_EQ(t.flag, 1);

    // A radius below every seed vertex's distance: no point, only the seed.
    points.clear();
    triangles.clear();
    EXPECT_EQ(mesh.CollectTrianglesInRadius(seed, points, triangles, 0.1f), 0);
    EXPECT_EQ(triangles, std::vector<CQNLMeshTri*>{seed});
}
