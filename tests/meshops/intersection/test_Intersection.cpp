// The intersection steps one by one: separation of touching vertices, edge-edge crossings
// turned into twin pairs, a loop inside one triangle, open meshes, the lowest curve, the
// curves as polylines, and the polygons of one cut triangle.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "meshops/intersection/CQNLBoole.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A closed tetrahedron, outward.
void MakeTetra(CObjTriMesh& m, const float (&p)[4][3])
{
    for (const auto& q : p)
        AddTestPoint(m, q[0], q[1], q[2]);
    const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& f : faces)
        AddTestTriangle(m, f[0], f[1], f[2]);
    if (EnclosedVolume(m) < 0)
        for (CQNLMeshTri& t : m.m_Triangles)
            std::swap(t.v[1], t.v[2]);
    m.DropDerivedData();
    m.CalcBoundingBox();
    m.CalcNormals();
}

} // namespace

TEST(Intersection, TouchingVertexMovesOffTheSurface)
{
    MeshTestDocument();
    // A vertex of the small cube lies on the big cube's top face (z = 2); it ends 0.0002 above
    // the face, on the normal side: fewer than half of its neighbours lie below the plane.
    CObjTriMesh big, small;
    MakeCube(big, 2.0f);
    MakeCube(small, 0.5f);
    TranslateMesh(small, 0.7f, 0.6f, 2.0f);
    CQNLIntersection isec;
    CObjTriMesh result;
    isec.SetMeshes(&small, &big, &result);
    isec.SeparateTouchingVertices();
    int moved = 0;
    for (int i = 0; i < small.GetNumPoints(); ++i) {
        const CQNLPt& before = small.m_Points[static_cast<size_t>(i)];
        const CQNLPt& after = isec.m_Mesh[0].m_Points[static_cast<size_t>(i)];
        if (before.z == 2.0f) {
            EXPECT_FLOAT_EQ(after.z, 2.0002f) << "vertex " << i;
            EXPECT_FLOAT_EQ(after.x, before.x);
            ++moved;
        } else {
            EXPECT_EQ(after.z, before.z);
        }
    }
    EXPECT_EQ(moved, 4);
    // The big cube's vertices are far from the small one: none moves in the second pass.
    for (int i = 0; i < big.GetNumPoints(); ++i)
        EXPECT_EQ(isec.m_Mesh[1].m_Points[static_cast<size_t>(i)].z, big.m_Points[static_cast<size_t>(i)].z);
}

TEST(Intersection, CornerHitsMoveTheSecondMeshOnce)
{
    MeshTestDocument();
    // The cube's edge on the x axis runs exactly through the apex of a tetrahedron below it,
    // a corner of each of the apex's triangles. A second apex lies 0.001893 off the axis on
    // every coordinate, so that the one shift of the second mesh brings it onto the axis. A
    // third tetrahedron crosses the cube's side x = 1 in general position, so that the
    // meshes still cross after the shift.
    CObjTriMesh cube, tetra, twoTetras;
    MakeCube(cube, 1.0f);
    const float base[3][3] = {{-0.3f, -1.0f, -0.4f}, {0.4f, -1.0f, -0.3f}, {-0.05f, -0.3f, -1.0f}};
    auto addTetra = [&](CObjTriMesh& m, float x, float yz) {
        CObjTriMesh t;
        MakeTetra(t, {{x, yz, yz},
                      {x + base[0][0], yz + base[0][1], yz + base[0][2]},
                      {x + base[1][0], yz + base[1][1], yz + base[1][2]},
                      {x + base[2][0], yz + base[2][1], yz + base[2][2]}});
        const int offset = m.GetNumPoints();
        m.m_Points.insert(m.m_Points.end(), t.m_Points.begin(), t.m_Points.end());
        for (CQNLMeshTri tri : t.m_Triangles) {
            for (int& v : tri.v)
                v += offset;
            m.AddTriangle(tri);
        }
        m.CalcBoundingBox();
        m.CalcNormals();
    };
    addTetra(tetra, 0.5f, 0.0f);
    addTetra(tetra, 1.1f, 0.75f);
    addTetra(twoTetras, 0.5f, 0.0f);
    addTetra(twoTetras, 1.1f, 0.75f);
    addTetra(twoTetras, 0.3f, 0.001893f);
    for (CObjTriMesh* second : {&tetra, &twoTetras}) {
        CMonitorLogCapture log;
        CQNLIntersection isec;
        CObjTriMesh scratch;
        isec.SetMeshes(&cube, second, &scratch);
        ASSERT_GT(isec.CalcIntersectionPoints(), 0);
        int corners = 0;
        for (const auto& [key, index] : isec.m_PointMap)
            corners += isec.m_Points[static_cast<size_t>(index)].type >= FOOT_PT_VERTEX1;
        EXPECT_GE(corners, 1);
        const int rc = isec.ResolveVertexHits();
        for (int i = 0; i < second->GetNumPoints(); ++i) {
            EXPECT_FLOAT_EQ(isec.m_Mesh[1].m_Points[static_cast<size_t>(i)].x, second->m_Points[static_cast<size_t>(i)].x - 0.001893f);
            EXPECT_FLOAT_EQ(isec.m_Mesh[1].m_Points[static_cast<size_t>(i)].z, second->m_Points[static_cast<size_t>(i)].z - 0.001893f);
        }
        if (second == &tetra) {
            // Moved once, off the axis: no corner hit is left.
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(log.Has("0 vertex-triangle intersections\n")) << log.Text();
            for (const auto& [key, index] : isec.m_PointMap)
                EXPECT_LT(isec.m_Points[static_cast<size_t>(index)].type, FOOT_PT_VERTEX1);
        } else {
            // The second apex now lies on the axis: the second count fails.
            EXPECT_EQ(rc, -1);
            EXPECT_FALSE(log.Has("0 vertex-triangle intersections\n")) << log.Text();
        }
    }
}

TEST(Intersection, EdgeThroughEdgeBecomesTwinPair)
{
    MeshTestDocument();
    // A's edge on the x axis and B's edge on the y axis cross exactly at the origin, each
    // surface passing through the other there (both are nearly flat around their edge).
    CObjTriMesh a, b;
    MakeTetra(a, {{-1, 0, 0}, {1, 0, 0}, {0, 0.7f, 0.8f}, {0, -0.7f, -0.6f}});
    MakeTetra(b, {{0, -1, 0}, {0, 1, 0}, {-0.3f, 0.1f, 1}, {0.35f, -0.2f, -1}});
    CMonitorLogCapture log;
    CQNLIntersection isec;
    CObjTriMesh scratch;
    isec.SetMeshes(&a, &b, &scratch);
    isec.SeparateTouchingVertices();
    ASSERT_GT(isec.CalcIntersectionPoints(), 0);
    ASSERT_EQ(isec.ResolveVertexHits(), 0);
    ASSERT_EQ(isec.ResolveEdgeEdgeHits(), 0);
    EXPECT_TRUE(log.Has("Edge-edge intersection\n"));
    int twins = 0;
    for (const auto& [key, index] : isec.m_PointMap) {
        const CQNLIsecPoint& p = isec.m_Points[static_cast<size_t>(index)];
        EXPECT_LE(p.type, 0) << "no edge or corner type remains";
        if (p.twin >= 0) {
            ++twins;
            const CQNLIsecPoint& q = isec.m_Points[static_cast<size_t>(p.twin)];
            EXPECT_NE(q.edgeMesh, p.edgeMesh);
            EXPECT_NEAR(q.x, p.x, 1e-6);
            EXPECT_NEAR(q.y, p.y, 1e-6);
            EXPECT_NEAR(q.z, p.z, 1e-6);
        }
    }
    EXPECT_GE(twins, 1);
    ASSERT_EQ(isec.BuildCurves(), 0) << log.Text();
    EXPECT_EQ(isec.m_Curves[0].size(), 1u);
    // The Boolean succeeds at once through the crossing.
    CMonitorLogCapture boolLog;
    CQNLBoole boole;
    CObjTriMesh result;
    ASSERT_EQ(boole.Union(&a, &b, &result), 0);
    EXPECT_TRUE(boolLog.Has("BoolIt 0\n"));
    EXPECT_TRUE(CheckBooleResult(result).AllNone()) << CheckBooleResult(result).Text();
}

TEST(Intersection, LoopInsideOneTriangleSplitsIt)
{
    MeshTestDocument();
    // A small sphere poking through one large face triangle of a box.
    CObjTriMesh box, ball;
    MakeCube(box, 10.0f);
    MakeIcosphere(ball, 2, 0.5f, {6.0f, 2.5f, 10.0f});
    CMonitorLogCapture log;
    CQNLBoole boole;
    CObjTriMesh result;
    ASSERT_EQ(boole.Union(&box, &ball, &result), 0);
    EXPECT_TRUE(log.Has("1/1 single triangle intersection curves\n")) << log.Text().substr(0, 2000);
    EXPECT_TRUE(log.Has("Curves in mesh 0, triangle "));
    EXPECT_TRUE(CheckBooleResult(result).AllNone()) << CheckBooleResult(result).Text();
    const double half = EnclosedVolume(ball) / 2;
    EXPECT_NEAR(EnclosedVolume(result), 1000.0 + half, 0.05 * half);
}

TEST(Intersection, CurvesOfCrossingDisjointAndOpenMeshes)
{
    MeshTestDocument();
    CObjTriMesh a, b, far, sheet;
    MakeCube(a, 1.0f);
    MakeCube(b, 1.0f);
    TranslateMesh(b, 0.5f, 0.3f, 0.2f);
    MakeCube(far, 1.0f);
    TranslateMesh(far, 5, 0, 0);
    MakeSheet(sheet, 4, 4, 1.0f, 0.5f, 0.5f, -1.0f);
    {
        CQNLIntersection isec;
        std::vector<CObjPtCloud> curves;
        ASSERT_EQ(isec.IntersectionCurves(&a, &b, curves), 0);
        ASSERT_EQ(curves.size(), 1u);
        // An open polyline on both surfaces: no closing repeat, zero normals.
        const CObjPtCloud& c = curves[0];
        ASSERT_GT(c.GetNumPoints(), 3);
        for (const CQNLPt& p : c.m_Points) {
            EXPECT_EQ(p.nx, 0.0f);
            const bool onA = std::fabs(p.x - 1) < 1e-3 || std::fabs(p.y - 1) < 1e-3 || std::fabs(p.z - 1) < 1e-3;
            const bool onB = std::fabs(p.x - 0.5f) < 1e-3 || std::fabs(p.y - 0.3f) < 1e-3 || std::fabs(p.z - 0.2f) < 1e-3;
            EXPECT_TRUE(onA && onB) << p.x << " " << p.y << " " << p.z;
        }
        // The curve lists of both meshes hold the same closed loop.
        EXPECT_EQ(isec.m_Curves[0][0].front(), isec.m_Curves[0][0].back());
        EXPECT_EQ(isec.m_Curves[1][0].size(), isec.m_Curves[0][0].size());
    }
    {
        CQNLIntersection isec;
        std::vector<CObjPtCloud> curves(1);
        EXPECT_EQ(isec.IntersectionCurves(&a, &far, curves), 0);
        EXPECT_EQ(curves[0].GetNumPoints(), 0) << "left as it was";
    }
    {
        // The sheet's border runs through the cube: the walk meets an open edge.
        CMonitorLogCapture log;
        CQNLIntersection isec;
        std::vector<CObjPtCloud> curves;
        EXPECT_EQ(isec.IntersectionCurves(&sheet, &a, curves), -1);
        EXPECT_TRUE(log.Has("Bordered Mesh!\n"));
        EXPECT_TRUE(curves.empty());
    }
}

TEST(Intersection, LowestCurveIsDropped)
{
    MeshTestDocument();
    // A tall box through a thin plate-like box crosses it in two loops, top and bottom face.
    CObjTriMesh plate, post, low;
    MakeCube(plate, 4.0f);
    MakeCube(post, 1.0f);
    for (CQNLPt& p : post.m_Points)
        p.z = p.z * 6.0f - 1.0f; // z from -1 to 5
    TranslateMesh(post, 1.3f, 1.2f, 0.0f);
    {
        CQNLIntersection isec;
        CObjTriMesh scratch;
        isec.SetMeshes(&plate, &post, &scratch);
        isec.m_bDropLowestCurve = true;
        ASSERT_EQ(isec.Intersect(), 0);
        ASSERT_EQ(isec.m_Curves[0].size(), 1u);
        for (int p : isec.m_Curves[0][0])
            EXPECT_NEAR(isec.m_Points[static_cast<size_t>(p)].z, 4.0f, 1e-3);
    }
    {
        // Only one curve: the Boolean returns a copy of the first mesh and 1.
        MakeCube(low, 1.0f);
        TranslateMesh(low, 1.3f, 1.2f, -0.5f);
        // The line is written even while logging is off.
        CMonitorLogCapture log;
        CQNLMonitor::GetInstance()->m_bEnabled = false;
        CQNLBoole boole;
        boole.m_bDropLowestCurve = true;
        CObjTriMesh result;
        EXPECT_EQ(boole.Union(&plate, &low, &result), 1);
        CQNLMonitor::GetInstance()->m_bEnabled = true;
        EXPECT_TRUE(log.Has("Just lower curve!\n"));
        EXPECT_FALSE(log.Has("Build curves")) << "other lines stay off";
        EXPECT_EQ(result.GetNumTriangles(), plate.GetNumTriangles());
        EXPECT_EQ(result.m_Points[3].x, plate.m_Points[3].x);
    }
}

TEST(Intersection, TrianglePolygonsOfOneAndTwoCuts)
{
    MeshTestDocument();
    CObjTriMesh tri;
    AddTestPoint(tri, 0, 0, 0);
    AddTestPoint(tri, 4, 0, 0);
    AddTestPoint(tri, 0, 4, 0);
    AddTestTriangle(tri, 0, 1, 2);
    tri.CalcBoundingBox();
    auto line = [](std::initializer_list<std::array<float, 2>> pts) {
        auto* c = new CObjPtCloud;
        for (auto p : pts) {
            CQNLPt q;
            q.x = p[0];
            q.y = p[1];
            c->AddPoint(q);
        }
        return c;
    };
    struct Case {
        std::vector<CObjPtCloud*> curves;
        std::vector<int> sizes; // points per polygon
    };
    Case cases[] = {
        // one cut from edge 0 to edge 2, with an inner point: a corner triangle and the rest
        {{line({{1, 0}, {0.6f, 0.6f}, {0, 1}})}, {5, 4}},
        // two cuts: three polygons
        {{line({{1, 0}, {0, 1}}), line({{3, 0}, {0, 3}})}, {4, 4, 3}},
        // in and out through the same edge: a cap on edge 0 and the rest
        {{line({{1, 0}, {2, 1}, {3, 0}})}, {6, 3}},
    };
    for (Case& c : cases) {
        CQNLBoole boole;
        std::vector<CObjPtCloud*> polygons;
        ASSERT_EQ(boole.TrianglePolygons(&tri, c.curves, polygons), 0);
        ASSERT_EQ(polygons.size(), c.sizes.size());
        std::vector<int> sizes;
        double area = 0;
        for (CObjPtCloud* p : polygons) {
            sizes.push_back(p->GetNumPoints());
            double a = 0; // shoelace, counter-clockwise positive like the triangle
            for (int i = 0; i < p->GetNumPoints(); ++i) {
                const CQNLPt& u = p->m_Points[static_cast<size_t>(i)];
                const CQNLPt& v = p->m_Points[static_cast<size_t>((i + 1) % p->GetNumPoints())];
                a += 0.5 * (double(u.x) * v.y - double(v.x) * u.y);
            }
            EXPECT_GT(a, 0) << "every polygon keeps the triangle's orientation";
            area += a;
            delete p;
        }
        std::sort(sizes.begin(), sizes.end(), std::greater<int>());
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_NEAR(area, 8.0, 1e-4) << "the polygons tile the triangle";
        for (CObjPtCloud* curve : c.curves)
            delete curve;
    }
}

TEST(Intersection, CrossingTriangleOfTwoEdgesSeenFromEitherSide)
{
    MeshTestDocument();
    CObjTriMesh ball;
    MakeIcosphere(ball, 1);
    ball.UpdateEdges();
    const CQNLMeshEdges* edges = ball.GetEdges();
    // The id of edge k of triangle t as seen from the neighbour across it.
    auto other = [&](int t, int k) {
        const int n = edges->GetNeighbourIndex(t, k);
        const int u = ball.m_Triangles[static_cast<size_t>(t)].v[k], w = ball.m_Triangles[static_cast<size_t>(t)].v[(k + 1) % 3];
        for (int j = 0; j < 3; ++j) {
            const int* v = ball.m_Triangles[static_cast<size_t>(n)].v;
            if (v[j] == w && v[(j + 1) % 3] == u)
                return 3 * n + j;
        }
        return -1;
    };
    CQNLIntersection isec;
    for (int t = 0; t < ball.GetNumTriangles(); ++t)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                if (j == k)
                    continue;
                for (int variant = 0; variant < 4; ++variant) {
                    int a = (variant & 1) ? other(t, j) : 3 * t + j;
                    int b = (variant & 2) ? other(t, k) : 3 * t + k;
                    ASSERT_EQ(isec.FindCrossingTriangle(&ball, a, b), 1);
                    EXPECT_EQ(a, 3 * t + j) << t << " " << j << " " << k << " " << variant;
                    EXPECT_EQ(b, 3 * t + k) << t << " " << j << " " << k << " " << variant;
                }
                int a = 3 * t + j, b = other(t, j);
                EXPECT_EQ(isec.FindCrossingTriangle(&ball, a, b), 2) << "the same edge from both sides";
            }
}

// Where an edge of one mesh passes within rounding of an edge of the other, the crossing of
// each with the other's triangle can be found apart, a float step from the other: two curve
// vertices of the joined result that are one point, joined by two slivers, which the
// self-crossing check reads as a crossing pair (a swept bar minus a real scan came out so).
// The join welds them; two curve vertices farther apart, or a vertex not on a curve, stay.
TEST(Intersection, CurveVerticesARoundingStepApartAreWelded)
{
    MeshTestDocument();
    const struct {
        float gap;
        bool bothOnCurve, welded;
    } cases[] = {{1e-6f, true, true}, {1e-6f, false, false}, {1e-4f, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << (c.bothOnCurve ? ", both on a curve" : ""));
        // A cube whose bottom diagonal 0-3 is split at a vertex the gap from corner 0.
        CObjTriMesh mesh;
        MakeCube(mesh, 1.0f);
        const float d = c.gap / std::sqrt(2.0f);
        const int v = AddTestPoint(mesh, d, d, 0);
        ASSERT_EQ(mesh.m_Triangles[0].v[2], 3);
        mesh.m_Triangles[0].v[2] = v; // (0, 2, v)
        mesh.m_Triangles[1].v[0] = v; // (v, 3, 1)
        AddTestTriangle(mesh, v, 2, 3);
        AddTestTriangle(mesh, 0, v, 1);
        for (CQNLPt& p : mesh.m_Points)
            p.state = -1;
        mesh.m_Points[static_cast<size_t>(v)].state = 7;
        if (c.bothOnCurve)
            mesh.m_Points[0].state = 3;
        mesh.DropDerivedData();
        ASSERT_TRUE(CheckBooleResult(mesh).AllNone()) << CheckBooleResult(mesh).Text();
        CQNLIntersection intersection;
        intersection.m_pResult = &mesh;
        EXPECT_EQ(intersection.WeldCloseCurveVertices(), c.welded ? 1 : 0);
        EXPECT_EQ(mesh.GetNumPoints(), c.welded ? 8 : 9);
        EXPECT_EQ(mesh.GetNumTriangles(), c.welded ? 12 : 14);
        const BooleCheckReport r = CheckBooleResult(mesh);
        EXPECT_TRUE(r.AllNone()) << r.Text();
        EXPECT_NEAR(EnclosedVolume(mesh), 1.0, 1e-5);
    }
}
