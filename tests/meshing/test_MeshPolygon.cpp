// Ear-clipping triangulation of planar polygons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "meshing/CQNLMeshPolygon.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/meshing/MeshingChecks.h"
#include "tests/support/LogCapture.h"

using namespace fixtures;
using namespace meshing_checks;

namespace {
const float kUp[3] = {0, 0, 1};

// Keeps the corner order as stored, so the expected lists below also fix which corner each
// triangle starts with: {2, 0, 1} does not equal {0, 1, 2}.
std::vector<std::array<int, 3>> Corners(const std::vector<CQNLMeshTri>& triangles)
{
    std::vector<std::array<int, 3>> out;
    for (const CQNLMeshTri& t : triangles)
        out.push_back({t.v[0], t.v[1], t.v[2]});
    return out;
}

// A comb-shaped polygon with many reflex vertices (teeth pointing up).
void Comb(CObjPtCloud& polygon, int teeth)
{
    // Runs counterclockwise: along the base, then back from the right with a tip at height 3 and a
    // notch at height 1 for each tooth, closing at (0, 3). That makes 2 * teeth + 3 points, so 15
    // for six teeth.
    polygon.Clear();
    polygon.AddPoint(Pt(0, 0));
    polygon.AddPoint(Pt(static_cast<float>(2 * teeth), 0));
    for (int k = teeth; k > 0; --k) {
        polygon.AddPoint(Pt(static_cast<float>(2 * k), 3));
        polygon.AddPoint(Pt(static_cast<float>(2 * k) - 1.0f, 1));
    }
    polygon.AddPoint(Pt(0, 3));
    polygon.CalcBoundingBox();
}

// Signed area of the triangles in the x-y plane, summed.
double SignedArea(const CObjPtCloud& polygon, const std::vector<CQNLMeshTri>& triangles)
{
    // Counterclockwise triangles count positive and clockwise ones negative, so a flipped triangle
    // lowers the sum. The z coordinate is ignored, which makes this the true area only for
    // polygons parallel to the x-y plane.
    double area = 0.0;
    for (const CQNLMeshTri& t : triangles) {
        const CQNLPt& a = polygon.m_Points[t.v[0]];
        const CQNLPt& b = polygon.m_Points[t.v[1]];
        const CQNLPt& c = polygon.m_Points[t.v[2]];
        area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
}
} // namespace

TEST(MeshPolygon, SmallPolygonsGiveTheDocumentedTriangles)
{
    struct Case {
        const char* name;
        std::vector<P3> points;
        std::vector<std::array<int, 3>> expected;
    } cases[] = {
        {"ccw triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 0, 1}}},
        {"ccw square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 0, 2}}},
        {"cw square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 1, 2}, {3, 0, 2}}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{2, 0, 1}}},
    };
    for (const Case& c : cases) {
        CObjPtCloud polygon;
        polygon.Clear();
        for (const P3& p : c.points)
            polygon.AddPoint(Pt(p.x, p.y, p.z));
        polygon.CalcBoundingBox();
        std::vector<CQNLMeshTri> triangles;
        // The collinear case also has to return 0 and yield its one triangle, although that has no
        // area.
        ASSERT_EQ(CQNLMeshPolygon().TriangulatePlanar(&polygon, kUp, triangles), 0) << c.name;
        EXPECT_EQ(Corners(triangles), c.expected) << c.name;
        for (const CQNLMeshTri& t : triangles) {
            // The clockwise square keeps its index order, so its triangles wind clockwise, yet nz
            // is 1 there too: the stored normal follows kUp and not the winding.
            EXPECT_EQ(t.nz, 1.0f) << c.name;
            EXPECT_EQ(t.flag, 0);
        }
    }
}

TEST(MeshPolygon, FigureEightIsRefusedWithTheCheck)
{
    CObjPtCloud polygon;
    // The edges 0-1 and 2-3 cross at (1, 1).
    SetPoints(polygon, {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
    // The one entry already present shows what each call does to a list that isn't empty.
    std::vector<CQNLMeshTri> triangles(1);
    {
        CMonitorLogCapture log;
        CQNLMeshPolygon mesher;
        mesher.m_bCheckSelfIntersection = 1;
        EXPECT_EQ(mesher.TriangulatePlanar(&polygon, kUp, triangles), -1);
        EXPECT_TRUE(log.Has("Polygon has self-intersection!\n")) << log.Text();
        EXPECT_EQ(triangles.size(), 1u);
    }
    // Without the check it still gives n - 2 triangles.
    EXPECT_EQ(CQNLMeshPolygon().TriangulatePlanar(&polygon, kUp, triangles), 0);
    // Four points give two triangles, and they are appended to the entry already there: 1 + 2 = 3.
    EXPECT_EQ(triangles.size(), 3u);
}

TEST(MeshPolygon, ConcavePolygonsAreCoveredExactly)
{
    // A comb, its mirror image listed clockwise, and a tilted copy: n - 2 triangles that
    // cover the polygon's area once, each polygon edge used once.
    for (int variant = 0; variant < 3; ++variant) {
        CObjPtCloud polygon;
        Comb(polygon, 6);
        float normal[3] = {0, 0, 1};
        if (variant == 1)
            polygon.ReverseOrder();
        if (variant == 2) {
            // Turns the comb about the x axis: (12, 3, 0) goes to about (12, 2.683, 1.342). z has
            // to be set first because it needs the old y. The normal turns along and stays
            // perpendicular to the plane.
            for (CQNLPt& p : polygon.m_Points) {
                p.z = 0.4472136f * p.y;
                p.y = p.y * 0.8944272f;
            }
            normal[1] = -0.4472136f;
            normal[2] = 0.8944272f;
        }
        const int n = polygon.GetNumPoints();
        std::vector<CQNLMeshTri> triangles;
        CQNLMeshPolygon mesher;
        ASSERT_EQ(mesher.TriangulatePlanar(&polygon, normal, triangles), 0) << variant;
        ASSERT_EQ(static_cast<int>(triangles.size()), n - 2);
        CObjTriMesh mesh;
        mesh.m_Points = polygon.m_Points;
        mesh.m_Triangles = triangles;
        EXPECT_TRUE(CornersValid(mesh));
        for (const auto& [edge, count] : Edges(mesh)) {
            // Polygon edges join consecutive indices, or 0 and n - 1 where the outline closes;
            // this reads each pair with the smaller index first. With n = 15, the 13 triangles
            // have 39 sides: 15 borders used once and 12 diagonals used twice.
            const bool border = edge.second - edge.first == 1 || (edge.first == 0 && edge.second == n - 1);
            EXPECT_EQ(count, border ? 1 : 2) << variant << ": " << edge.first << "-" << edge.second;
        }
        // The 12 x 3 box less six notches of area 2 leaves 24. Only the first variant is compared,
        // since the sign depends on the winding and the tilted comb covers only about 21.5 in the
        // x-y plane.
        if (variant == 0)
            EXPECT_NEAR(SignedArea(polygon, triangles), 6 * 2 * 3 - 6 * 2.0, 1e-4);
    }
}

TEST(MeshPolygon, MeshPolygonAppendsBehindExistingVertices)
{
    CObjTriMesh mesh;
    for (int k = 0; k < 5; ++k)
        mesh.AddPoint(Pt(100.0f + k, 0, 0));
    CObjPtCloud polygon;
    Circle(polygon, 9, 2.0f);
    // The plane z = 0.01 x + 3 has a unit normal with |nz| = 1 / sqrt(1.0001), about 0.99995. No
    // normal is passed, so it must come from the points, and its sign is left open below.
    for (CQNLPt& p : polygon.m_Points)
        p.z = 0.01f * p.x + 3.0f;
    ASSERT_EQ(CQNLMeshPolygon().MeshPolygon(&polygon, &mesh, nullptr), 0);
    EXPECT_EQ(mesh.GetNumPoints(), 14);
    EXPECT_EQ(mesh.GetNumTriangles(), 7);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int v : t.v)
            EXPECT_TRUE(v >= 5 && v <= 13) << v;
    // Every appended vertex carries the fitted plane's normal.
    for (int v = 5; v < 14; ++v)
        EXPECT_NEAR(std::fabs(mesh.m_Points[v].nz), 0.99995f, 1e-4f);
    // Too few points leave the mesh alone.
    CObjPtCloud two;
    SetPoints(two, {{0, 0, 0}, {1, 0, 0}});
    // A normal is passed here, so the refusal is due to the number of points and not to a plane
    // fit.
    EXPECT_EQ(CQNLMeshPolygon().MeshPolygon(&two, &mesh, kUp), -1);
    EXPECT_EQ(mesh.GetNumPoints(), 14);
}

TEST(MeshPolygon, StepDisplayAnsweredNoEmptiesTheTriangles)
{
    // The user interface object is shared, so it is reset before and after; otherwise queued
    // answers and recorded messages would carry over between tests.
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDYES);
    HeadlessUI().m_Answers.push_back(IDNO);
    CObjPtCloud polygon;
    Circle(polygon, 6, 1.0f);
    std::vector<CQNLMeshTri> triangles(2);
    CQNLMeshPolygon mesher;
    mesher.m_bShowSteps = 1;
    EXPECT_EQ(mesher.TriangulatePlanar(&polygon, kUp, triangles), -1);
    // The two entries present before the call are gone as well, unlike after the self-intersection
    // refusal, which leaves the list as it was.
    EXPECT_TRUE(triangles.empty());
    // Two questions for a polygon that needs four triangles: the yes lets the work go on, and the
    // no ends it partway.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Continue?");
    HeadlessUI().Reset();
}
