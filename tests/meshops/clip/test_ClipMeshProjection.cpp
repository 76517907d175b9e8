// Projection of polylines onto meshes: curves made of points on mesh edges that carry their
// edge ids, loops cut out, and the small topology helpers of the projection.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "geometry/CQNLMeshEdges.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/meshops/CurveOnMeshChecks.h"
#include "tests/support/TriMeshFixtures.h"

using namespace fixtures;
using curve_checks::ExpectPointsOnTheirEdges;

namespace {

// Distance in x-y from p to the open polyline.
double DistanceXY(const CQNLPt& p, const CObjPtCloud& pl)
{
    double best = 1e9;
    for (int i = 0; i + 1 < pl.GetNumPoints(); ++i) {
        const CQNLPt &a = pl.m_Points[i], &b = pl.m_Points[i + 1];
        const double ab[2] = {double(b.x) - a.x, double(b.y) - a.y}, ap[2] = {double(p.x) - a.x, double(p.y) - a.y};
        double s = (ap[0] * ab[0] + ap[1] * ab[1]) / (ab[0] * ab[0] + ab[1] * ab[1]);
        s = std::clamp(s, 0.0, 1.0);
        best = std::min(best, std::hypot(ap[0] - s * ab[0], ap[1] - s * ab[1]));
    }
    return best;
}

// Every consecutive pair of an open curve shares a mesh triangle.
void ExpectConnected(CObjTriMesh& mesh, const CObjPtCloud& curve)
{
    CQNLClipMesh clip;
    for (int i = 0; i + 1 < curve.GetNumPoints(); ++i) {
        int a = curve.m_Points[i].state, b = curve.m_Points[i + 1].state;
        EXPECT_GE(clip.SharedTriangle(&mesh, a, b), 0) << "points " << i << " and " << i + 1;
    }
}

class ClipMeshProjection : public testing::Test {
protected:
    void SetUp() override
    {
        MeshTestApp();
        MakeSheet(sheet, 20, 20);
    }
    CObjTriMesh sheet;
};

} // namespace

TEST_F(ClipMeshProjection, OpenPolylineAboveAPlaneLandsOnItsEdgesAlongTheCurve)
{
    CObjPtCloud line, out;
    SetPoints(line, {{2.3f, 3.1f, 0.5f}, {6.2f, 5.4f, 0.5f}, {9.7f, 9.9f, 0.5f}, {14.1f, 11.2f, 0.5f}, {17.6f, 16.3f, 0.5f}});
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&line, false, &sheet, &out, 2.0f), 0);
    ASSERT_GT(out.GetNumPoints(), 20);
    ExpectPointsOnTheirEdges(sheet, out);
    ExpectConnected(sheet, out);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.z, 0.0f, 1e-6);
        // Corners within a tenth of the longest edge of the cutting plane count as off it,
        // which moves a crossing by up to half that.
        EXPECT_LT(DistanceXY(p, line), 0.15);
    }
    // A direct projection of an open curve keeps its ends where the curve ends.
    EXPECT_LT(std::hypot(out.m_Points.front().x - 2.3f, out.m_Points.front().y - 3.1f), 1.5);
    EXPECT_LT(std::hypot(out.m_Points.back().x - 17.6f, out.m_Points.back().y - 16.3f), 1.5);
}

TEST_F(ClipMeshProjection, ClosedCircleAboveASphereLandsOnItAndCloses)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 10.0f);
    sphere.CalcBoundingBox();
    CObjPtCloud circle, out;
    Circle(circle, 60, 8.0f * 1.05f);
    for (CQNLPt& p : circle.m_Points)
        p.z = 6.0f * 1.05f;
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&circle, true, &sphere, &out, 2.0f), 0);
    ExpectPointsOnTheirEdges(sphere, out);
    for (const CQNLPt& p : out.m_Points) {
        const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
        EXPECT_GT(r, 9.95);
        EXPECT_LT(r, 10.001);
    }
    int holes = -1;
    EXPECT_EQ(clip.CheckPolyline(&sphere, &out, holes), 0);
    EXPECT_EQ(holes, 0);
    // Same direction as the input and about its size.
    EXPECT_NEAR(ShoelaceArea(out), kPi * 64.0, 0.05 * kPi * 64.0);
}

TEST_F(ClipMeshProjection, ProjectionAlongNormalsReachesTheSurfaceFromEitherSide)
{
    // Far from the origin, with curve points above and below the surface.
    CObjTriMesh offsetSheet;
    MakeSheet(offsetSheet, 20, 20, 1.0f, 10.0f, 100.0f, 100.0f);
    CObjPtCloud line, out;
    SetPoints(line, {{103.3f, 104.2f, 12.0f}, {108.1f, 106.7f, 9.0f}, {112.6f, 111.3f, 11.0f}, {116.2f, 115.8f, 8.5f}});
    for (CQNLPt& p : line.m_Points)
        p.nz = -1.0f;
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&line, false, &offsetSheet, &out, -1.0f), 0);
    ExpectPointsOnTheirEdges(offsetSheet, out);
    for (const CQNLPt& p : out.m_Points)
        EXPECT_NEAR(p.z, 10.0f, 1e-5);
    EXPECT_LT(std::hypot(out.m_Points.back().x - 116.2f, out.m_Points.back().y - 115.8f), 1.5);
}

TEST_F(ClipMeshProjection, FailsWithoutEnoughPointsOnTheMesh)
{
    struct Case {
        const char* what;
        std::vector<P3> points;
    };
    const Case cases[] = {
        {"no points", {}},
        {"one point", {{5.5f, 5.2f, 0.3f}}},
        {"all beyond the radius", {{2, 2, 5}, {8, 8, 5}, {14, 3, 5}}},
        {"all above one triangle", {{5.6f, 5.1f, 0.2f}, {5.7f, 5.2f, 0.2f}, {5.9f, 5.3f, 0.3f}}},
        {"one crossing only", {{5.6f, 5.3f, 0.2f}, {5.3f, 5.6f, 0.2f}}},
    };
    for (const Case& c : cases) {
        CObjPtCloud line, out;
        for (const P3& p : c.points)
            line.AddPoint(Pt(p.x, p.y, p.z));
        CQNLClipMesh clip;
        EXPECT_EQ(clip.ProjectPolyline(&line, false, &sheet, &out, 2.0f), -1) << c.what;
    }
}

TEST_F(ClipMeshProjection, LoopThroughTrianglesIsCutOut)
{
    // A closed curve with a narrow spike: out and back pass the same triangles.
    CObjPtCloud curve, out;
    SetPoints(curve, {{5.2f, 5.3f, 0.3f}, {14.7f, 5.4f, 0.3f}, {14.8f, 9.9f, 0.3f}, {18.4f, 10.1f, 0.3f},
                      {14.8f, 10.3f, 0.3f}, {14.7f, 14.6f, 0.3f}, {5.3f, 14.7f, 0.3f}});
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&curve, true, &sheet, &out, 1.0f), 0);
    std::map<int, int> touches;
    float maxX = 0.0f;
    sheet.UpdateEdges();
    for (const CQNLPt& p : out.m_Points) {
        ++touches[p.state / 3];
        const int nb = sheet.GetEdges()->GetNeighbourIndex(p.state / 3, p.state % 3);
        if (nb >= 0)
            ++touches[nb];
        maxX = std::max(maxX, p.x);
    }
    for (const auto& [tri, count] : touches)
        EXPECT_LE(count, 2) << "triangle " << tri;
    EXPECT_LT(maxX, 17.0f);
    int holes = -1;
    EXPECT_EQ(clip.CheckPolyline(&sheet, &out, holes), 0);
}

TEST_F(ClipMeshProjection, SharedTriangleRewritesCodesIntoItsFrame)
{
    // Two squares: T0 = (0, 1, 4), T1 = (0, 4, 3), T2 = (1, 2, 5), T3 = (1, 5, 4).
    CObjTriMesh mesh;
    MakeSheet(mesh, 2, 1);
    mesh.UpdateEdges();
    struct Case {
        int a, b, shared, a2, b2;
    };
    const Case cases[] = {
        {1, 2, 0, 1, 2},   // both on T0
        {0, 3, 0, 0, 2},   // T1's edge 0-4 is T0's edge 2
        {1, 9, 3, 11, 9},  // T0's edge 1-4 is T3's edge 2
        {3, 11, 0, 2, 1},  // both beside T0
        {4, 6, -1, 4, 6},  // two border edges far apart
    };
    CQNLClipMesh clip;
    for (const Case& c : cases) {
        int a = c.a, b = c.b;
        EXPECT_EQ(clip.SharedTriangle(&mesh, a, b), c.shared) << c.a << " " << c.b;
        if (c.shared >= 0) {
            EXPECT_EQ(a, c.a2) << c.a << " " << c.b;
            EXPECT_EQ(b, c.b2) << c.a << " " << c.b;
        }
    }
}

TEST_F(ClipMeshProjection, CurveObjectsProjectByKind)
{
    CObjCircle circle;
    circle.SetCenterPoint(10.37f, 10.21f, 0.5f);
    circle.SetNormal(0, 0, 1);
    circle.SetRadius(4);
    CObjLine line(1);
    line.SetStartPoint(3.3f, 4.1f, 0.5f);
    line.SetEndPoint(15.2f, 12.6f, 0.5f);
    CObjPtCloud square;
    Square(square, 10.0f);
    for (CQNLPt& p : square.m_Points)
        p.x += 4.6f, p.y += 4.3f, p.z = 0.4f;
    CObjSphere sphere(2);

    struct Case {
        CQNLObject* object;
        int result;
        bool closed;
    };
    const Case cases[] = {{&circle, 0, true}, {&line, 0, false}, {&square, 0, true}, {&sphere, -1, false}};
    for (const Case& c : cases) {
        CObjPtCloud out;
        CQNLClipMesh clip;
        ASSERT_EQ(clip.ProjectCurveObject(c.object, &sheet, 2.0f, &out), c.result) << c.object->GetType();
        if (c.result != 0)
            continue;
        ExpectPointsOnTheirEdges(sheet, out);
        // A closed curve ends where it began: its last and first points share a triangle.
        int a = out.m_Points.back().state, b = out.m_Points.front().state;
        EXPECT_EQ(clip.SharedTriangle(&sheet, a, b) >= 0, c.closed) << c.object->GetType();
    }
}

TEST(ClipMeshIsClosed, GapAgainstMeanSegment)
{
    struct Case {
        std::vector<P3> points;
        bool closed;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},             // gap of one segment
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, false}, // gap of four
        {{{0, 0, 0}}, false},
    };
    CQNLClipMesh clip;
    for (const Case& c : cases) {
        CObjPtCloud pl;
        for (const P3& p : c.points)
            pl.AddPoint(Pt(p.x, p.y, p.z));
        EXPECT_EQ(clip.IsClosed(&pl), c.closed) << pl.GetNumPoints();
    }
}
