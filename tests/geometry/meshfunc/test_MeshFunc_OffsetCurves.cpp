// The mesh toolbox: offset curves on meshes (side, direction, closing, border and error cases)
// and splines laid onto meshes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/meshops/CurveOnMeshChecks.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

using namespace fixtures;
using curve_checks::ExpectPointsOnTheirEdges;

namespace {

// Near the middle of the 40 x 40 sheet but off its grid lines. The borders are between 19.63 and
// 20.37 away, which the failure case with offset 16 relies on.
constexpr float kCx = 20.37f, kCy = 20.21f;

// Circle of n points and radius r around (kCx, kCy) at height z, anticlockwise seen from +z
// unless clockwise.
void FlatCircle(CObjPtCloud& pl, float r, bool clockwise, float z = 0.2f)
{
    Circle(pl, 72, r, kCx, kCy);
    for (CQNLPt& p : pl.m_Points) {
        p.z = z;
        p.state = 0;
    }
    if (clockwise)
        pl.ReverseOrder();
}

// The last and the first point of a closed curve on mesh edges share a triangle.
bool ClosesOnMesh(CObjTriMesh& mesh, const CObjPtCloud& curve)
{
    int a = curve.m_Points.back().state, b = curve.m_Points.front().state;
    CQNLClipMesh clip;
    return clip.SharedTriangle(&mesh, a, b) >= 0;
}

// Distance from p to the nearest mesh surface point (large when none within 1).
float DistanceToMesh(CObjTriMesh& mesh, const CQNLPt& p)
{
    float s, t, dist = 0.0f;
    int code;
    const CQNLMeshTri* tri = mesh.GetMeshGrid()->FindClosestTriangle(&p.x, 1.0f, s, t, dist, code, 0);
    // dist starts at 0, which would read as a point on the surface, so a failed search returns a
    // huge value that no tolerance accepts.
    return tri ? dist : 1e9f;
}

// The framework makes a new fixture object for each test, so every test starts with a fresh sheet:
// 3200 triangles in the plane z = 0, facing +z.
class OffsetCurveOnMesh : public testing::Test {
protected:
    void SetUp() override
    {
        MeshTestApp();
        MakeSheet(sheet, 40, 40);
    }
    CObjTriMesh sheet;
    CQNLMeshFunc func;
};

} // namespace

TEST_F(OffsetCurveOnMesh, CircleOnAPlaneIsOffsetToTheRightOfItsRun)
{
    struct Case {
        bool clockwise;
        float expectedRadius;
    };
    // Anticlockwise seen from the normals' side the right-hand side is outside; clockwise it
    // is inside. The result runs the way the input does.
    for (const Case& c : {Case{false, 7.0f}, Case{true, 3.0f}}) {
        CObjPtCloud circle, out;
        FlatCircle(circle, 5.0f, c.clockwise);
        ASSERT_EQ(func.OffsetCurveOnMesh(&circle, 0, &sheet, 2.0f, &out), 0) << c.clockwise;
        ASSERT_GT(out.GetNumPoints(), 10);
        ExpectPointsOnTheirEdges(sheet, out);
        for (const CQNLPt& p : out.m_Points) {
            EXPECT_NEAR(std::hypot(p.x - kCx, p.y - kCy), c.expectedRadius, 0.2) << c.clockwise;
            // Exactly 0, not the input's height of 0.2: the result lies on the sheet itself.
            EXPECT_EQ(p.z, 0.0f);
        }
        EXPECT_TRUE(ClosesOnMesh(sheet, out));
        // The signed area is negative for a clockwise run, so this compares the direction of the
        // result with that of the input.
        EXPECT_EQ(ShoelaceArea(out) < 0.0, c.clockwise);
    }
}

// Offsets the same circle twice, once projected inside OffsetCurveOnMesh and once projected
// beforehand and passed with onMesh 1. Both ways have to give the same curve point for point, so a
// projected curve is not projected or resampled again.
TEST_F(OffsetCurveOnMesh, CurveAlreadyOnTheMeshIsTakenAsItIs)
{
    CObjPtCloud circle, before, projected, fromInput, fromProjected;
    FlatCircle(circle, 5.0f, false);
    before.m_Points = circle.m_Points;
    ASSERT_EQ(func.OffsetCurveOnMesh(&circle, 0, &sheet, 1.5f, &fromInput), 0);
    // The curve handed in for projection is not changed.
    ASSERT_EQ(circle.GetNumPoints(), before.GetNumPoints());
    for (int i = 0; i < circle.GetNumPoints(); ++i) {
        EXPECT_EQ(circle.m_Points[i].x, before.m_Points[i].x);
        EXPECT_EQ(circle.m_Points[i].state, before.m_Points[i].state);
    }
    CQNLClipMesh clip;
    ASSERT_EQ(clip.ProjectPolyline(&circle, true, &sheet, &projected, 7.5f), 0);
    ASSERT_EQ(func.OffsetCurveOnMesh(&projected, 1, &sheet, 1.5f, &fromProjected), 0);
    ASSERT_EQ(fromProjected.GetNumPoints(), fromInput.GetNumPoints());
    for (int i = 0; i < fromInput.GetNumPoints(); ++i) {
        // Edge ids have to match exactly; the coordinates may differ by rounding in the last few
        // bits.
        EXPECT_EQ(fromProjected.m_Points[i].state, fromInput.m_Points[i].state);
        EXPECT_FLOAT_EQ(fromProjected.m_Points[i].x, fromInput.m_Points[i].x);
    }
}

TEST_F(OffsetCurveOnMesh, FailuresLeaveNoCurve)
{
    CObjPtCloud two, ccw, cw, unprojected;
    SetPoints(two, {{10, 10, 0.2f}, {15, 12, 0.2f}});
    FlatCircle(ccw, 5.0f, false);
    FlatCircle(cw, 5.0f, true);
    FlatCircle(unprojected, 5.0f, false);
    for (CQNLPt& p : unprojected.m_Points)
        p.state = -1;
    struct Case {
        const char* what;
        CObjPtCloud* curve;
        int onMesh;
        float offset;
        bool touched; // the output is emptied (else left as it was)
    };
    // The border case needs radius 5 + 16 = 21, more than the distance to any border. The inside
    // case asks for 7 within a circle of radius 5, where no point is that far from the curve.
    const Case cases[] = {
        {"two points", &two, 0, 1.0f, false},
        {"offset runs off the border", &ccw, 0, 16.0f, true},
        {"nothing inside at that distance", &cw, 0, 7.0f, false},
        {"zero offset", &ccw, 0, 0.0f, false},
        {"states are no edge ids", &unprojected, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        CObjPtCloud out;
        // One point put in beforehand tells an emptied output from an untouched one. Where touched
        // is false both 0 and 1 points pass, but a partial curve does not.
        out.AddPoint(Pt(1, 2, 3));
        EXPECT_EQ(func.OffsetCurveOnMesh(c.curve, c.onMesh, &sheet, c.offset, &out), -1) << c.what;
        if (c.touched)
            EXPECT_EQ(out.GetNumPoints(), 0) << c.what;
        else
            EXPECT_LE(out.GetNumPoints(), 1) << c.what;
    }
}

TEST_F(OffsetCurveOnMesh, CircleOnASphereIsOffsetTowardsTheEquator)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 10.0f);
    sphere.CalcBoundingBox();
    CObjPtCloud circle, out;
    // Radius 8 at height 6 lies on the sphere of radius 10, since 64 + 36 = 100. Seen from outside
    // above the pole the circle runs anticlockwise, so its right-hand side faces away from the
    // pole.
    Circle(circle, 90, 8.0f);
    for (CQNLPt& p : circle.m_Points)
        p.z = 6.0f;
    ASSERT_EQ(func.OffsetCurveOnMesh(&circle, 0, &sphere, 1.5f, &out), 0);
    ExpectPointsOnTheirEdges(sphere, out);
    for (const CQNLPt& p : out.m_Points) {
        // Distance to the circle z = 6, x^2 + y^2 = 64.
        const double d = std::hypot(std::hypot(p.x, p.y) - 8.0, p.z - 6.0);
        // This is the straight distance, while an offset along the surface is an arc. For an arc
        // of 1.5 on radius 10 the chord is 20 * sin(0.075), about 1.499, so the difference
        // vanishes in the tolerance.
        EXPECT_NEAR(d, 1.5, 0.15);
        EXPECT_LT(p.z, 6.0f);
    }
    EXPECT_TRUE(ClosesOnMesh(sphere, out));
    EXPECT_GT(ShoelaceArea(out), 0.0);
}

TEST(FitSplineOnMesh, ClosedPolylineBecomesADenseLoopOnASphere)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 10.0f);
    sphere.CalcBoundingBox();
    CObjPtCloud square, out;
    SetPoints(square, {{8, 0, 6}, {0, 8, 6}, {-8, 0, 6}, {0, -8, 6}});
    CQNLMeshFunc func;
    ASSERT_EQ(func.FitSplineOnMesh(&square, &sphere, 0.1f, 1, &out), 0);
    // The four chords between the corners are about 11.3 long each, 45 in all. At a spacing of 0.1
    // that is some 450 points even without the bulge of the spline.
    ASSERT_GT(out.GetNumPoints(), 400);
    const int n = out.GetNumPoints();
    for (int i = 0; i < n; ++i) {
        EXPECT_LT(DistanceToMesh(sphere, out.m_Points[i]), 1e-3) << i;
        // The index wraps round, so the last point is compared with the first. A step above 0 also
        // rules out a loop that repeats its first point at the end.
        const double step = Dist(out.m_Points[i], out.m_Points[(i + 1) % n]);
        EXPECT_GT(step, 0.0) << i;
        EXPECT_LT(step, 0.25) << i; // including the closing step
    }
}

TEST(FitSplineOnMesh, OpenPolylineEndsAtItsLastPoint)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20);
    CObjPtCloud line, out;
    SetPoints(line, {{3.3f, 4.1f, 0.4f}, {8.2f, 9.7f, 0.4f}, {14.6f, 11.3f, 0.4f}, {19.2f, 17.8f, 0.4f}});
    CQNLMeshFunc func;
    ASSERT_EQ(func.FitSplineOnMesh(&line, &sheet, 0.2f, 0, &out), 0);
    // The straight pieces add up to about 22, which makes some 110 points at a spacing of 0.2.
    ASSERT_GT(out.GetNumPoints(), 80);
    // The input floats 0.4 above the sheet, so its ends are expected straight below, with x and y
    // unchanged.
    EXPECT_LT(Dist(out.m_Points.front(), Pt(3.3f, 4.1f, 0.0f)), 1e-4);
    EXPECT_LT(Dist(out.m_Points.back(), Pt(19.2f, 17.8f, 0.0f)), 1e-4);
    for (int i = 0; i + 1 < out.GetNumPoints(); ++i) {
        EXPECT_EQ(out.m_Points[i].z, 0.0f);
        const double step = Dist(out.m_Points[i], out.m_Points[i + 1]);
        EXPECT_GT(step, 0.0) << i;
        EXPECT_LT(step, 0.3) << i;
    }
}

TEST(FitSplineOnMesh, BadInputGivesNoCurve)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10);
    CObjPtCloud far, line, out;
    SetPoints(far, {{2, 2, 5}, {6, 6, 5}, {8, 3, 5}});
    SetPoints(line, {{2, 2, 0.2f}, {6, 6, 0.2f}});
    CQNLMeshFunc func;
    // A line too far from the mesh is not reported as an error: the result is 0 and the output
    // empty. A caller has to look at the number of points as well as the return value.
    EXPECT_EQ(func.FitSplineOnMesh(&far, &sheet, 0.2f, 0, &out), 0);
    EXPECT_EQ(out.GetNumPoints(), 0);
    // This line is close enough to the sheet, so the spacing of 0 is what makes the call fail.
    EXPECT_EQ(func.FitSplineOnMesh(&line, &sheet, 0.0f, 0, &out), -1);
    EXPECT_EQ(out.GetNumPoints(), 0);
}

TEST(FitSplineOnMesh, SplineAcrossARealScanStaysOnItsSurface)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    CQNLImportData importer(1);
    ASSERT_EQ(importer.ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &scan), 0);
    scan.CalcBoundingBox();
    scan.CalcNormals();
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // A coarse line drawn across the arch: every 12th point of the longest section contour.
    const float centre[3] = {0.5f * (box[0] + box[1]), 0.5f * (box[2] + box[3]), 0.5f * (box[4] + box[5])};
    const float normal[3] = {1, 0, 0};
    std::vector<CObjPtCloud*> contours;
    CQNLMeshFunc func;
    func.PlaneSection(&scan, centre, normal, contours, true);
    ASSERT_FALSE(contours.empty());
    std::unique_ptr<CObjPtCloud> longest;
    // The contours come as raw pointers that have to be deleted here. reset() deletes the previous
    // longest and the shorter ones go at once, so each is freed exactly once. Longest means most
    // points, and on a tie the earlier contour stays.
    for (CObjPtCloud* c : contours) {
        if (!longest || c->GetNumPoints() > longest->GetNumPoints())
            longest.reset(c);
        else
            delete c;
    }
    CObjPtCloud coarse, out;
    for (int i = 0; i < longest->GetNumPoints() - 1; i += 12)
        coarse.AddPoint(longest->m_Points[i]);
    // Four points, at 0, 12, 24 and 36, need a contour of at least 38 points, because the loop
    // stops before the last one.
    ASSERT_GE(coarse.GetNumPoints(), 4);
    ASSERT_EQ(func.FitSplineOnMesh(&coarse, &scan, 0.2f, 0, &out), 0);
    CQNLPtCloudFunc cloudFunc;
    // Length / 0.2 is the number of points expected along the coarse line, and half of that is
    // enough: a length of 60 would give 300 and require more than 150.
    EXPECT_GT(out.GetNumPoints(), 0.5f * cloudFunc.PolylineLength(&coarse, 0) / 0.2f);
    for (int i = 0; i < out.GetNumPoints(); ++i)
        EXPECT_LT(DistanceToMesh(scan, out.m_Points[i]), 0.01f) << i;
}
