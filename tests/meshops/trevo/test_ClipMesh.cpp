// Clip Mesh: a closed curve through the vertices of a sheet cuts it into the smaller inner and
// the outer part (sparse curve points joined over the surface), the curve's repeated snaps count
// once, a curve point off the surface and a curve that does not separate fail, and thin border
// triangles are eroded once each.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/trevo/CTrevo_Main.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using cloud_fixtures::Pt;

// The border of the square [x0, x1] x [y0, y1] of the sheet, through every `step`-th vertex
// (spacing 1).
CObjPtCloud SquareCurve(int x0, int y0, int x1, int y1, int step)
{
    CObjPtCloud curve;
    for (int x = x0; x < x1; x += step)
        curve.AddPoint(Pt(static_cast<float>(x), static_cast<float>(y0), 0));
    for (int y = y0; y < y1; y += step)
        curve.AddPoint(Pt(static_cast<float>(x1), static_cast<float>(y), 0));
    for (int x = x1; x > x0; x -= step)
        curve.AddPoint(Pt(static_cast<float>(x), static_cast<float>(y1), 0));
    for (int y = y1; y > y0; y -= step)
        curve.AddPoint(Pt(static_cast<float>(x0), static_cast<float>(y), 0));
    curve.CalcBoundingBox();
    return curve;
}

} // namespace

TEST(TrevoClip, ACurveRoundASquareCutsItOutAsTheSmallerInnerPart)
{
    for (int step : {1, 3}) {
        CObjTriMesh sheet;
        MakeSheet(sheet, 30, 30, 1.0f);
        CObjPtCloud curve = SquareCurve(5, 5, 15, 15, step);
        CObjTriMesh inner, outer;
        CMonitorLogCapture log;
        CTrevo_Main trevo;
        ASSERT_EQ(trevo.ClipMesh(&curve, &sheet, &inner, &outer), 0) << step;
        CQNLMeshFunc func;
        EXPECT_NEAR(func.Area(&inner), 100.0f, 1e-3f) << step << " the square, its sparse curve joined over the edges";
        EXPECT_NEAR(func.Area(&outer), 800.0f, 1e-3f) << step;
        EXPECT_EQ(inner.GetNumTriangles() + outer.GetNumTriangles(), sheet.GetNumTriangles());
        EXPECT_TRUE(log.Has("area(inner) = 800.0")) << log.Text();
        EXPECT_TRUE(log.Has("Swapped inner with outer")) << "the first region grown is the outer one";
        float b[6];
        inner.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_FLOAT_EQ(b[0], 5.0f);
        EXPECT_FLOAT_EQ(b[3], 15.0f);
    }
}

TEST(TrevoClip, RepeatedSnapsCountOnceAndAPointOffTheSurfaceFails)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f);
    CTrevo_Main trevo;
    CObjPtCloud curve;
    for (const auto& xy : {std::pair{2.0f, 2.0f}, {2.05f, 2.0f}, {5.0f, 2.0f}, {5.0f, 5.0f}, {2.0f, 5.0f}, {2.0f, 2.04f}})
        curve.AddPoint(Pt(xy.first, xy.second, 0));
    std::vector<int> chain;
    ASSERT_TRUE(trevo.SnapCurveToVertices(&curve, &sheet, chain));
    EXPECT_EQ(chain, (std::vector<int>{2 * 11 + 2, 2 * 11 + 5, 5 * 11 + 5, 5 * 11 + 2}));

    curve.AddPoint(Pt(3.0f, 3.5f, 0.0f)); // 0.5 mm from every vertex
    CObjTriMesh inner, outer;
    EXPECT_EQ(trevo.ClipMesh(&curve, &sheet, &inner, &outer), -1);
    CObjPtCloud lifted = SquareCurve(2, 2, 5, 5, 1);
    for (CQNLPt& p : lifted.m_Points)
        p.z = 0.15f;
    EXPECT_EQ(trevo.ClipMesh(&lifted, &sheet, &inner, &outer), -1);
}

TEST(TrevoClip, ACurveThatDoesNotSeparateTheMeshFails)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f);
    CObjPtCloud there;
    there.AddPoint(Pt(2, 2, 0));
    there.AddPoint(Pt(7, 2, 0));
    CObjTriMesh inner, outer;
    CTrevo_Main trevo;
    EXPECT_EQ(trevo.ClipMesh(&there, &sheet, &inner, &outer), -1) << "the path there and back bounds nothing";
}

TEST(TrevoClip, ThinBorderTrianglesAreErodedOnceEach)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 1.0f);
    const int before = sheet.GetNumTriangles();
    // A sliver on the border edge y = 0 (altitude 0.01) and a thin triangle beyond it.
    const int a = AddTestPoint(sheet, 1.5f, -0.01f, 0.0f);
    const int b = AddTestPoint(sheet, 1.6f, -0.02f, 0.0f);
    AddTestTriangle(sheet, 1, 0, a);
    AddTestTriangle(sheet, 0, b, a);
    CMonitorLogCapture log;
    CTrevo_Main trevo;
    EXPECT_EQ(trevo.RemoveThinBorderTriangles(&sheet, 0.02f, 20), 2);
    EXPECT_EQ(sheet.GetNumTriangles(), before);
    EXPECT_EQ(sheet.GetNumPoints(), 25) << "the points no triangle uses are dropped";
    EXPECT_TRUE(log.Has("Deleted 2/34 tris with small height")) << log.Text();
}
