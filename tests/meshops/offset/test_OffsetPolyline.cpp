// Polyline offset: a square offset outwards with rounded corners in both orientations, offset
// 0, an offset inwards beyond half the width, duplicates dropped, heights of clockwise input
// with close points, the in-plane entry on a tilted polyline, bad input, and a margin-like loop
// cut from a real scan.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

namespace {

// Square [0, side]^2 sampled every step along its sides, counter-clockwise unless reversed;
// z from the height function.
CObjPtCloud Square(float side, float step, bool clockwise, float (*height)(float, float) = nullptr)
{
    CObjPtCloud square;
    const int perSide = static_cast<int>(std::lround(side / step));
    const float corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < perSide; ++i) {
            const float* a = corners[s];
            const float* b = corners[(s + 1) % 4];
            const float t = static_cast<float>(i) / perSide;
            CQNLPt p;
            p.x = a[0] + t * (b[0] - a[0]);
            p.y = a[1] + t * (b[1] - a[1]);
            p.z = height ? height(p.x, p.y) : 0.0f;
            square.AddPoint(p);
        }
    if (clockwise)
        square.ReverseOrder();
    square.CalcBoundingBox();
    return square;
}

// Distance in x-y from a point to the closed polyline.
float Distance2D(const CQNLPt& p, const CObjPtCloud& polyline)
{
    float best = std::numeric_limits<float>::max();
    const size_t n = polyline.m_Points.size();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& a = polyline.m_Points[i];
        const CQNLPt& b = polyline.m_Points[(i + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float l2 = dx * dx + dy * dy;
        float t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0f;
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        best = std::fmin(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

struct Contours {
    std::vector<CObjPtCloud*> v;
    ~Contours()
    {
        for (CObjPtCloud* c : v)
            delete c;
    }
};

TEST(OffsetPolyline, ASquareOffsetOutwardsHasRoundedCornersAndKeepsItsTurn)
{
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        CObjPtCloud square = Square(10.0f, 0.5f, clockwise);
        Contours out;
        CQNLOffsetPolyline offset;
        ASSERT_EQ(offset.Offset2D(&square, 1.0f, 0.1f, 0.0f, 1, &out.v), 0);
        ASSERT_EQ(out.v.size(), 1u);
        const CObjPtCloud& contour = *out.v[0];
        ASSERT_GT(contour.GetNumPoints(), 100);
        float nearCorner = std::numeric_limits<float>::max();
        for (const CQNLPt& p : contour.m_Points) {
            EXPECT_NEAR(Distance2D(p, square), 1.0f, 0.01f);
            EXPECT_TRUE(p.x < 0 || p.x > 10 || p.y < 0 || p.y > 10) << "outside the square";
            nearCorner = std::fmin(nearCorner, std::hypot(p.x - 10.0f, p.y - 10.0f));
        }
        // A sharp offset corner would lie sqrt(2) from the square's corner; a rounded one, 1.
        EXPECT_LT(nearCorner, 1.02f);
        CQNLPtCloudFunc func;
        EXPECT_EQ(func.IsCounterClockwiseXY(&contour), !clockwise);
        EXPECT_EQ(offset.WorkingPolygon().GetNumPoints(), square.GetNumPoints());
        EXPECT_TRUE(func.IsCounterClockwiseXY(&offset.WorkingPolygon()));
    }
}

TEST(OffsetPolyline, OffsetZeroFollowsThePolygonAndInwardsBeyondHalfTheWidthFails)
{
    CObjPtCloud square = Square(10.0f, 0.5f, false);
    {
        Contours out;
        ASSERT_EQ(CQNLOffsetPolyline().Offset2D(&square, 0.0f, 0.1f, 0.0f, 1, &out.v), 0);
        ASSERT_EQ(out.v.size(), 1u);
        for (const CQNLPt& p : out.v[0]->m_Points)
            EXPECT_LT(Distance2D(p, square), 0.01f);
    }
    {
        Contours out;
        ASSERT_EQ(CQNLOffsetPolyline().Offset2D(&square, -2.0f, 0.1f, 0.0f, 1, &out.v), 0);
        ASSERT_EQ(out.v.size(), 1u);
        for (const CQNLPt& p : out.v[0]->m_Points)
            EXPECT_NEAR(Distance2D(p, square), 2.0f, 0.01f);
    }
    Contours out;
    EXPECT_EQ(CQNLOffsetPolyline().Offset2D(&square, -6.0f, 0.1f, 0.0f, 1, &out.v), -1);
    EXPECT_TRUE(out.v.empty());
}

TEST(OffsetPolyline, TwoSquaresGiveTwoContoursAndResamplingSpacesThem)
{
    // A dumbbell: two squares joined by a narrow neck; an inward offset beyond the neck's half
    // width splits into one contour per square.
    CObjPtCloud shape;
    const float outline[][2] = {{0, 0}, {4, 0}, {4, 1.8f}, {6, 1.8f}, {6, 0}, {10, 0}, {10, 4}, {6, 4}, {6, 2.2f},
                                {4, 2.2f}, {4, 4}, {0, 4}};
    for (auto& xy : outline) {
        CQNLPt p;
        p.x = xy[0];
        p.y = xy[1];
        shape.AddPoint(p);
    }
    Contours out;
    ASSERT_EQ(CQNLOffsetPolyline().Offset2D(&shape, -0.5f, 0.05f, 0.2f, 1, &out.v), 0);
    ASSERT_EQ(out.v.size(), 2u);
    for (CObjPtCloud* c : out.v) {
        for (const CQNLPt& p : c->m_Points)
            EXPECT_NEAR(Distance2D(p, shape), 0.5f, 0.02f);
        // Points 0.2 apart along the contour: chords of 0.2, shorter across the sharp inner
        // corners.
        const size_t n = c->m_Points.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            const CQNLPt& a = c->m_Points[i];
            const CQNLPt& b = c->m_Points[i + 1];
            EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y), 0.201f);
            EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), 0.14f);
        }
    }
}

float Tilt(float x, float y) { return 0.2f * x + 0.05f * y; }

TEST(OffsetPolyline, HeightsComeFromTheSourcePointsAlsoForClockwiseInputWithClosePoints)
{
    // Clockwise, with a point doubled at 0.005 from its successor: the mean of the points
    // between a contour point's neighbours' segments carries the tilted plane's height.
    CObjPtCloud square = Square(10.0f, 0.5f, true, Tilt);
    CQNLPt twin = square.m_Points[7];
    twin.x += 0.005f;
    twin.z = Tilt(twin.x, twin.y);
    square.m_Points.insert(square.m_Points.begin() + 7, twin);
    Contours out;
    CQNLOffsetPolyline offset;
    ASSERT_EQ(offset.Offset2D(&square, 0.5f, 0.05f, 0.0f, 0, &out.v), 0);
    EXPECT_EQ(offset.WorkingPolygon().GetNumPoints(), square.GetNumPoints() - 1) << "the close point is dropped";
    ASSERT_EQ(out.v.size(), 1u);
    // The nearest source points of a contour point lie within 0.5 + a spacing of it in x-y;
    // their heights differ from the plane's at the contour point by at most the tilt over that.
    for (const CQNLPt& p : out.v[0]->m_Points)
        EXPECT_NEAR(p.z, Tilt(p.x, p.y), 0.25f) << p.x << " " << p.y;
}

TEST(OffsetPolyline, InPlaneOffsetOfATiltedSquareLiesInItsPlane)
{
    // The square turned by 30 degrees about the x axis and shifted.
    CObjPtCloud square = Square(10.0f, 0.5f, false);
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    for (CQNLPt& p : square.m_Points) {
        const float y = p.y;
        p.y = c * y + 3.0f;
        p.z = s * y - 2.0f;
    }
    square.CalcBoundingBox();
    Contours out;
    ASSERT_EQ(CQNLOffsetPolyline().OffsetPolylineInPlane(&square, 1.0f, 0.1f, 0.0f, 1, &out.v), 0);
    ASSERT_EQ(out.v.size(), 1u);
    for (const CQNLPt& p : out.v[0]->m_Points) {
        // Plane through (0, 3, -2) with normal (0, -s, c).
        EXPECT_NEAR(-s * (p.y - 3.0f) + c * (p.z + 2.0f), 0.0f, 1e-3f);
        // Back in the square's own frame the contour lies 1 outside it.
        CQNLPt q = p;
        q.y = c * (p.y - 3.0f) + s * (p.z + 2.0f);
        EXPECT_NEAR(Distance2D(q, Square(10.0f, 0.5f, false)), 1.0f, 0.01f);
    }
}

TEST(OffsetPolyline, BadInputFails)
{
    Contours out;
    CQNLOffsetPolyline offset;
    CObjPtCloud two;
    two.AddPoint(CQNLPt{});
    CQNLPt q;
    q.x = 1;
    two.AddPoint(q);
    EXPECT_EQ(offset.Offset2D(&two, 1.0f, 0.1f, 0.0f, 1, &out.v), -1);
    CObjPtCloud square = Square(10.0f, 0.5f, false);
    EXPECT_EQ(offset.Offset2D(&square, 1.0f, 0.0f, 0.0f, 1, &out.v), -1) << "cell 0";
    EXPECT_EQ(offset.Offset2D(&square, std::nanf(""), 0.1f, 0.0f, 1, &out.v), -1);
    EXPECT_EQ(offset.Offset2D(&square, 1.0f, 1e-6f, 0.0f, 1, &out.v), -1) << "a grid beyond the node limit";
    square.m_Points[3].y = std::nanf("");
    EXPECT_EQ(offset.Offset2D(&square, 1.0f, 0.1f, 0.0f, 1, &out.v), -1);
    EXPECT_EQ(offset.OffsetPolylineInPlane(&square, 1.0f, 0.1f, 0.0f, 1, &out.v), -1);
    EXPECT_TRUE(out.v.empty());
}

// A margin-like closed loop of a real scan: the border of the patch of triangles within 4 mm of
// a point on a tooth of the gap scan.
bool MarginLoop(CObjPtCloud& loop)
{
    CObjTriMesh scan;
    if (CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), &scan) != 0)
        return false;
    scan.CalcBoundingBox();
    float x0, x1, y0, y1, z0, z1;
    scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    // The highest vertex: a cusp tip.
    int top = 0;
    for (int i = 1; i < scan.GetNumPoints(); ++i)
        if (scan.m_Points[i].z > scan.m_Points[top].z)
            top = i;
    const CQNLPt tip = scan.m_Points[top];
    CObjTriMesh patch;
    for (const CQNLMeshTri& t : scan.m_Triangles) {
        bool near = true;
        for (int k = 0; k < 3 && near; ++k) {
            const CQNLPt& p = scan.m_Points[t.v[k]];
            near = std::hypot(p.x - tip.x, p.y - tip.y, p.z - tip.z) < 4.0f;
        }
        if (near)
            patch.AddTriangle(t);
    }
    patch.m_Points = scan.m_Points;
    return CQNLMeshFunc().GetLongestBorder(&patch, &loop) == 0 && loop.GetNumPoints() > 20;
}

TEST(OffsetPolyline, AMarginLoopOfARealScanIsOffsetInItsPlane)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud loop;
    ASSERT_TRUE(MarginLoop(loop));
    loop.CalcBoundingBox();
    Contours out;
    CQNLOffsetPolyline offset;
    ASSERT_EQ(offset.OffsetPolylineInPlane(&loop, 0.5f, 0.05f, 0.1f, 0, &out.v), 0);
    ASSERT_GE(out.v.size(), 1u);
    // Measured in the loop's fitted plane, every contour point lies 0.5 from the loop.
    float centre[3], normal[3];
    ASSERT_EQ(CCalcFitPlane().FitPlane(&loop, centre, normal), 0);
    float u[3] = {normal[1], -normal[0], 0.0f};
    const float lu = std::hypot(u[0], u[1]);
    u[0] /= lu, u[1] /= lu;
    const float v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                        normal[0] * u[1] - normal[1] * u[0]};
    auto inPlane = [&](const CQNLPt& p) {
        const float d[3] = {p.x - centre[0], p.y - centre[1], p.z - centre[2]};
        CQNLPt q;
        q.x = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        q.y = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
        q.z = d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2];
        return q;
    };
    CObjPtCloud flat;
    float zmin = 1e9f, zmax = -1e9f;
    for (const CQNLPt& p : loop.m_Points) {
        flat.AddPoint(inPlane(p));
        zmin = std::fmin(zmin, flat.m_Points.back().z);
        zmax = std::fmax(zmax, flat.m_Points.back().z);
    }
    for (const CQNLPt& p : out.v[0]->m_Points) {
        const CQNLPt q = inPlane(p);
        EXPECT_NEAR(Distance2D(q, flat), 0.5f, 0.03f);
        // Heights stay within the loop's own height range about its plane.
        EXPECT_GE(q.z, zmin - 1e-3f);
        EXPECT_LE(q.z, zmax + 1e-3f);
    }
}

} // namespace
