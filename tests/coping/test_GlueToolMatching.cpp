// The bridge tool's point and curve matching routines.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CVorlo_GlueTool.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

CQNLPt At(float x, float y, float z = 0.0f, int state = 0)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.state = state;
    return p;
}

// A closed square polyline of side 2 s around the origin in the plane z, n points a side.
void MakeSquare(CObjPtCloud& curve, float s, int n, float z = 0.0f)
{
    const float corners[5][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}, {-s, -s}};
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            curve.AddPoint(At(corners[side][0] + f * (corners[side + 1][0] - corners[side][0]),
                              corners[side][1] + f * (corners[side + 1][1] - corners[side][1]), z));
        }
}

} // namespace

TEST(GlueToolMatching, NearestPointPrefersTheLowestIndexAndReportsEmptyClouds)
{
    CObjPtCloud cloud;
    for (int i = 0; i < 9; ++i)
        cloud.AddPoint(At(10.0f + static_cast<float>(i), 0));
    cloud.m_Points[3] = At(0, 2);
    cloud.m_Points[7] = At(0, -2);
    CVorlo_GlueTool tool;
    const CQNLPt query = At(0, 0);
    int index = -5;
    EXPECT_FLOAT_EQ(tool.FindNearestCloudPoint(&query, &cloud, index), 2.0f);
    EXPECT_EQ(index, 3);
    CObjPtCloud empty;
    EXPECT_EQ(tool.FindNearestCloudPoint(&query, &empty, index), -1.0f);
    EXPECT_EQ(index, -1);

    CObjPtCloud polyline;
    polyline.AddPoint(At(0, 0));
    polyline.AddPoint(At(0, 1));
    EXPECT_FLOAT_EQ(tool.MeanNearestDistance(&polyline, &cloud), 1.5f);
    EXPECT_EQ(tool.MeanNearestDistance(&empty, &cloud), -1.0f) << "no mean of no points";
}

TEST(GlueToolMatching, ValidCurvesAreTheTwoLongest)
{
    CVorlo_GlueTool tool;
    CObjPtCloud small, large, equal, point;
    MakeSquare(small, 1, 3);
    MakeSquare(large, 3, 3);
    MakeSquare(equal, 3, 3, 5.0f);
    point.AddPoint(At(1, 1));
    int first = 0, second = 0;
    EXPECT_EQ(tool.ChooseValidCurves({}, first, second), -1);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(tool.ChooseValidCurves({&small}, first, second), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(tool.ChooseValidCurves({&small, &large, &equal}, first, second), 0);
    EXPECT_EQ(first, 1) << "ties go to the lower index";
    EXPECT_EQ(second, 2);
    EXPECT_EQ(tool.ChooseValidCurves({&point}, first, second), -1) << "no curve has a length";
}

TEST(GlueToolMatching, ShortCurvesAreRemovedInOrder)
{
    CVorlo_GlueTool tool;
    std::vector<CObjPtCloud*> curves;
    for (int n : {20, 21, 5, 30}) {
        auto* c = new CObjPtCloud;
        for (int i = 0; i < n; ++i)
            c->AddPoint(At(static_cast<float>(i), 0));
        curves.push_back(c);
    }
    tool.RemoveShortCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->GetNumPoints(), 21);
    EXPECT_EQ(curves[1]->GetNumPoints(), 30);
    for (CObjPtCloud* c : curves)
        delete c;
}

TEST(GlueToolMatching, OffsetStopsShortOfTheLimitCurve)
{
    CVorlo_GlueTool tool;
    // A curve along x in the plane z = 0: its chord turned clockwise points to -y, where the
    // side y = -2 of the limit square lies 2 mm from the end points and 0.05 mm from the middle.
    CObjPtCloud curve, limit, offsetCurve, limitPoints;
    curve.AddPoint(At(-1, 0));
    curve.AddPoint(At(0, -1.95f));
    curve.AddPoint(At(1, 0));
    MakeSquare(limit, 2, 8);
    const float up[3] = {0, 0, 1};
    float direction[3];
    ASSERT_EQ(tool.OffsetCurveInPlane(&curve, 3.0f, up, &limit, direction, &offsetCurve, &limitPoints), 0);
    EXPECT_NEAR(direction[0], 0.0f, 1e-6f);
    EXPECT_NEAR(direction[1], -1.0f, 1e-6f);
    ASSERT_EQ(offsetCurve.GetNumPoints(), 3);
    EXPECT_NEAR(offsetCurve.m_Points[0].y, -1.9f, 1e-5f) << "2 mm to the limit: moved by 1.9 mm";
    EXPECT_NEAR(offsetCurve.m_Points[1].y, -1.95f, 1e-5f) << "0.05 mm to the limit: not moved";
    EXPECT_NEAR(offsetCurve.m_Points[2].y, -1.9f, 1e-5f);
    ASSERT_EQ(limitPoints.GetNumPoints(), 3);
    EXPECT_NEAR(limitPoints.m_Points[0].y, -1.99f, 1e-5f) << "the crossing, 0.01 back";

    // A limit curve the rays never reach: -1.
    CObjPtCloud far, out, points;
    MakeSquare(far, 1, 4);
    for (CQNLPt& p : far.m_Points)
        p.y += 10.0f;
    EXPECT_EQ(tool.OffsetCurveInPlane(&curve, 3.0f, up, &far, direction, &out, &points), -1);
}

TEST(GlueToolMatching, OffsetWithoutLimitMovesEveryPointInItsPlane)
{
    CVorlo_GlueTool tool;
    // A curve in the plane y = 0: the offset direction is perpendicular to the plane normal
    // and to the chord.
    CObjPtCloud curve, offsetCurve;
    curve.AddPoint(At(0, 0, 0));
    curve.AddPoint(At(1, 0, 0.5f));
    curve.AddPoint(At(2, 0, 0));
    const float normal[3] = {0, 1, 0};
    float d[3];
    ASSERT_EQ(tool.OffsetCurveInPlane(&curve, 1.5f, normal, nullptr, d, &offsetCurve, nullptr), 0);
    EXPECT_NEAR(std::fabs(d[2]), 1.0f, 1e-5f);
    ASSERT_EQ(offsetCurve.GetNumPoints(), 3);
    for (int i = 0; i < 3; ++i) {
        const CQNLPt& p = curve.m_Points[static_cast<size_t>(i)];
        const CQNLPt& q = offsetCurve.m_Points[static_cast<size_t>(i)];
        EXPECT_NEAR(q.x, p.x + 1.5f * d[0], 1e-5f);
        EXPECT_NEAR(q.y, p.y + 1.5f * d[1], 1e-5f);
        EXPECT_NEAR(q.z, p.z + 1.5f * d[2], 1e-5f);
    }
}

TEST(GlueToolMatching, BridgeQuadsNeedLoopsRunningOppositeWays)
{
    CVorlo_GlueTool tool;
    CObjTriMesh mesh;
    MakeSheet(mesh, 2, 2);
    // Loop A along y = 0 going -x, its points on a triangle facing +z; loop B along y = 1 going
    // +x, the opposite way.
    CObjPtCloud a, b;
    for (int i = 0; i < 4; ++i) {
        a.AddPoint(At(static_cast<float>(3 - i), 0, 0, 0));
        b.AddPoint(At(static_cast<float>(i), 1.0f, 0, 0));
    }
    std::vector<CQNLPt*> corners;
    ASSERT_EQ(tool.FindBridgeQuads(&mesh, &a, &b, corners), 0);
    // The first place (all cost 1, the first wins): A[0], B[3], B[2] and A[1], A[0], B[2]; the
    // closing place A[3] -> A[0] faces away and is dropped. The opposite half starts at index 1.
    const std::vector<CQNLPt*> expected = {&a.m_Points[0], &b.m_Points[3], &b.m_Points[2],
                                           &a.m_Points[1], &a.m_Points[0], &b.m_Points[2],
                                           &a.m_Points[1], &b.m_Points[2], &b.m_Points[1],
                                           &a.m_Points[2], &a.m_Points[1], &b.m_Points[1]};
    EXPECT_EQ(corners, expected);

    // B running the same way as A: the nearest points follow each other forwards, no place.
    CObjPtCloud same;
    for (int i = 0; i < 4; ++i)
        same.AddPoint(At(static_cast<float>(3 - i), 1.0f, 0, 0));
    corners.clear();
    EXPECT_EQ(tool.FindBridgeQuads(&mesh, &a, &same, corners), -1);
    CObjPtCloud empty;
    EXPECT_EQ(tool.FindBridgeQuads(&mesh, &empty, &b, corners), -1);
    EXPECT_EQ(tool.FindBridgeQuads(&mesh, &a, &empty, corners), -1);
    EXPECT_TRUE(corners.empty());
}

TEST(GlueToolMatching, CornerTriangleUsesTheVerticesItsCodesName)
{
    CVorlo_GlueTool tool;
    CObjTriMesh mesh;
    MakeSheet(mesh, 1, 1);
    // Triangles (0, 1, 3) and (0, 3, 2): codes 3 t + corner.
    const CQNLPt p = At(0, 0, 0, 1), q = At(0, 0, 0, 3 * 1 + 2), r = At(0, 0, 0, 3 * 1 + 1);
    tool.AddCornerTriangle(&mesh, &p, &q, &r);
    ASSERT_EQ(mesh.GetNumTriangles(), 3);
    const CQNLMeshTri& t = mesh.m_Triangles.back();
    EXPECT_EQ(t.v[0], 1);
    EXPECT_EQ(t.v[1], 2);
    EXPECT_EQ(t.v[2], 3);
    EXPECT_EQ(t.flag, 0);
    EXPECT_NEAR(std::fabs(t.nz), 1.0f, 1e-6f);
    const CQNLPt bad = At(0, 0, 0, 3 * 50);
    tool.AddCornerTriangle(&mesh, &p, &q, &bad);
    EXPECT_EQ(mesh.GetNumTriangles(), 3) << "a code that names no corner adds nothing";
}
