#include <gtest/gtest.h>

#include <cmath>

#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/primitives/CObjBSplineSurface.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjQuadric.h"
#include "objects/primitives/CObjSplineCurve.h"
#include "fitting/CCalcFitQuadric.h"
#include "platform/CFile.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/objects/SplineFixtures.h"

using namespace fixtures;

namespace {

// Cubic with knots 0 0 0 0 0.5 1 1 1 1 and five control points along a bent line.
void TwoSpanCubic(CObjSplineCurve& c)
{
    c.Clear();
    c.m_Knots = {0, 0, 0, 0, 0.5f, 1, 1, 1, 1};
    const float pts[5][3] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 2}, {4, 1, 0}};
    for (const auto& p : pts)
        c.m_ControlPoints.AddPoint(Pt(p[0], p[1], p[2]));
}

// The same curve as a double-precision B-spline curve.
void ToBSpline(const CObjSplineCurve& c, CObjBSplineCurve& b)
{
    const int n = static_cast<int>(c.m_ControlPoints.m_Points.size());
    auto* points = new CMathMatrix(n, 3);
    for (int i = 0; i < n; ++i) {
        (*points)(i, 0) = c.m_ControlPoints.m_Points[i].x;
        (*points)(i, 1) = c.m_ControlPoints.m_Points[i].y;
        (*points)(i, 2) = c.m_ControlPoints.m_Points[i].z;
    }
    auto* knots = new CMathVector(static_cast<int>(c.m_Knots.size()));
    for (size_t i = 0; i < c.m_Knots.size(); ++i)
        (*knots)[static_cast<int>(i)] = c.m_Knots[i];
    b.SetDimension(3);
    b.SetDegree(static_cast<int>(c.m_Knots.size()) - n - 1);
    b.SetControlPoints(points);
    b.SetKnots(knots);
}

} // namespace

// Basis functions sum to one, reproduce the curve, and the last one is 1 at the last knot;
// the derivative curve has K - 2 knots, N - 1 control points and matches difference quotients.
TEST(SplineCurve, BasisFunctionsAndDerivative)
{
    CObjSplineCurve c;
    TwoSpanCubic(c);
    for (float x : {0.0f, 0.2f, 0.5f, 0.73f, 0.99f}) {
        float sum = 0, px = 0, x0, y0, z0;
        for (int i = 0; i < 5; ++i) {
            const float b = c.BasisFunction(i, 5, x);
            sum += b;
            px += b * c.m_ControlPoints.m_Points[i].x;
        }
        c.Evaluate(x, x0, y0, z0);
        EXPECT_NEAR(sum, 1.0f, 1e-5) << x;
        EXPECT_NEAR(px, x0, 1e-4) << x;
    }
    EXPECT_EQ(c.BasisFunction(4, 5, 1.0f), 1.0f);
    EXPECT_EQ(c.BasisFunction(0, 5, 1.0f), 0.0f);
    EXPECT_EQ(c.BasisFunction(0, 1, 0.5f), 0.0f) << "k below 2 has no basis function";

    CObjSplineCurve d;
    ASSERT_EQ(c.CalcDerivative(&d), 0);
    EXPECT_EQ(d.m_Knots.size(), 7u);
    EXPECT_EQ(d.m_ControlPoints.GetNumPoints(), 4);
    EXPECT_EQ(d.GetDegree(), 2);
    for (float x : {0.1f, 0.4f, 0.6f, 0.9f}) {
        float a[3], b[3], g[3];
        const float h = 1e-3f;
        c.Evaluate(x - h, a[0], a[1], a[2]);
        c.Evaluate(x + h, b[0], b[1], b[2]);
        d.Evaluate(x, g[0], g[1], g[2]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(g[k], (b[k] - a[k]) / (2 * h), 2e-2) << x;
    }
    // Degree 0 has no derivative; the result is left alone.
    CObjSplineCurve flat;
    flat.m_Knots = {0, 1};
    flat.m_ControlPoints.AddPoint(Pt(1, 1));
    EXPECT_EQ(flat.CalcDerivative(&d), -1);
    EXPECT_EQ(d.m_ControlPoints.GetNumPoints(), 4);
}

// The B-spline curve evaluates like the single-precision spline, samples 10 points per span
// plus knots and ends, and its record is an empty spline-curve record: a reader of type code
// 6 consumes it exactly and stays in step with what follows.
TEST(BSplineCurve, EvaluationSamplesAndRecord)
{
    CObjSplineCurve c;
    TwoSpanCubic(c);
    CObjBSplineCurve b(5);
    ToBSpline(c, b);
    EXPECT_EQ(b.GetType(), CQNLObject::kSplineCurve);
    for (double x : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        double p[3];
        ASSERT_TRUE(b.Evaluate(x, p));
        float q[3];
        c.Evaluate(static_cast<float>(x), q[0], q[1], q[2]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], q[k], 1e-4) << x;
    }
    b.CalcBoundingBox();
    // First control point, 10 inner points of span 3, the knot 0.5, 10 of span 4, last point.
    ASSERT_EQ(b.GetSamples()->GetNumPoints(), 23);
    EXPECT_EQ(b.GetSamples()->m_Points.back().x, 4.0f);
    std::string info;
    b.GetInfo(info);
    EXPECT_EQ(info, "Dimension: 3\nDegree: 3\n");

    CMemFile mem;
    ASSERT_TRUE(b.Write(mem));
    const float marker = 123.0f;
    mem.WriteValue(marker);
    mem.Seek(0, CFile::begin);
    CObjSplineCurve asSpline;
    ASSERT_TRUE(asSpline.Read(mem));
    EXPECT_TRUE(asSpline.m_Knots.empty());
    EXPECT_EQ(asSpline.m_ControlPoints.GetNumPoints(), 0);
    float after = 0;
    ASSERT_TRUE(mem.ReadValue(after));
    EXPECT_EQ(after, marker) << "the next bytes are still in step";
    mem.Seek(0, CFile::begin);
    CObjBSplineCurve back(1);
    ASSERT_TRUE(back.Read(mem));
    EXPECT_EQ(back.GetNumControlPoints(), 0) << "no geometry is stored";
    ASSERT_TRUE(mem.ReadValue(after));
    EXPECT_EQ(after, marker);
}

// Iso-curves of a bilinear patch are the straight interpolations of the net; the surface
// writes nothing and reads nothing.
TEST(BSplineSurface, IsoCurvesAndEmptyRecord)
{
    CObjBSplineSurface s(3);
    EXPECT_TRUE(s.IsoCurveU(0.5).empty()) << "no nets: nothing to evaluate";
    MakeBilinearPatch(s, {0, 0, 2, 2}, {0, 4, 0, 4}, {0, 1, 1, 2});
    ASSERT_TRUE(s.IsEvaluable());
    const std::vector<float> u = s.IsoCurveU(0.25);
    ASSERT_EQ(u.size(), 6u);
    EXPECT_FLOAT_EQ(u[1], 1.0f);  // row 0 at v = 0.25: y = 4 x 0.25
    EXPECT_FLOAT_EQ(u[5], 1.25f); // row 1: z from 1 to 2
    const std::vector<float> v = s.IsoCurveV(0.5);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[5], 1.5f);
    s.SetKnotsV(new CMathVector(3));
    EXPECT_FALSE(s.IsEvaluable()) << "knots that do not fit the net";

    CMemFile mem;
    ASSERT_TRUE(s.Write(mem));
    EXPECT_EQ(mem.GetLength(), 0u);
    ASSERT_TRUE(s.Read(mem));
}

// Line intersection (quadratic and degenerate), picking at and beyond the border, residuals
// of the display points on a tilted patch, the box and the 52-byte record.
TEST(Quadric, IntersectionPickBoxAndRecord)
{
    CObjQuadric q(1);
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1}, coeff[5] = {1, 0, 0, 0, 0};
    q.SetCenterPoint(origin);
    q.SetNormal(up);
    q.SetCoefficients(coeff); // z = x^2
    q.SetExtents(2.0f, 1.0f);

    // Along x at height 1 from x = -5: hits at x = -1 (nearer) and x = 1.
    const float p[3] = {-5, 0, 1}, alongX[3] = {1, 0, 0};
    float foot[3];
    EXPECT_FLOAT_EQ(q.ProjectPoint(p, alongX, foot), 16.0f);
    EXPECT_FLOAT_EQ(foot[0], -1.0f);
    // Along the normal the equation is linear: z = 0.25 at x = 0.5.
    const float above[3] = {0.5f, 0, 10}, down[3] = {0, 0, -1};
    EXPECT_NEAR(q.ProjectPoint(above, down, foot), 9.75f * 9.75f, 1e-3);
    EXPECT_FLOAT_EQ(foot[2], 0.25f);
    const float high[3] = {-5, 0, -1};
    EXPECT_EQ(q.ProjectPoint(high, alongX, nullptr), -1.0f) << "below the parabola: no hit";

    int element = 0, second = 0;
    float hit[3];
    EXPECT_FLOAT_EQ(q.PickDistance(p, alongX, 0.01f, element, second, hit), 4.0f) << "x = -ex/2 is on the border";
    EXPECT_EQ(element, -1);
    q.SetExtents(1.9f, 1.0f);
    EXPECT_EQ(q.PickDistance(p, alongX, 0.01f, element, second, hit), -1.0f);

    // A tilted patch: every display point lies on the surface.
    float n[3] = {0.3f, -0.4f, 0.866f}, c[3] = {1, 2, 3}, k[5] = {0.5f, -0.2f, 0.3f, 0.1f, -0.4f};
    q.SetCenterPoint(c);
    q.SetNormal(n);
    q.SetCoefficients(k);
    q.SetExtents(4, 3);
    float ext[2] = {4, 3};
    CObjPointCloud points(0, true);
    CCalcFitQuadric(c, n, ext, k)
        .MakeDisplayPoints(7, 5, &points);
    ASSERT_EQ(points.GetNumPoints(), 35);
    for (int i = 0; i < points.GetNumPoints(); ++i) {
        const CQNLPoint* pt = points.GetPoint(i);
        const float w[3] = {pt->x, pt->y, pt->z};
        EXPECT_LT(q.DistanceToPoint(w), 1e-8f) << i;
    }

    // A flat patch: its box is the rectangle.
    const float zero[5] = {0, 0, 0, 0, 0};
    q.SetCenterPoint(origin);
    q.SetNormal(up);
    q.SetCoefficients(zero);
    q.SetExtents(4, 2);
    q.CalcBoundingBox();
    float b[6];
    q.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_FLOAT_EQ(b[0], -2.0f);
    EXPECT_FLOAT_EQ(b[1], 2.0f);
    EXPECT_FLOAT_EQ(b[3], 1.0f);

    q.SetCoefficients(k);
    CMemFile mem;
    ASSERT_TRUE(q.Write(mem));
    ASSERT_EQ(mem.GetLength(), 52u);
    mem.Seek(0, CFile::begin);
    CObjQuadric r(2);
    ASSERT_TRUE(r.Read(mem));
    float rk[5];
    r.GetCoefficients(rk);
    EXPECT_EQ(rk[4], -0.4f);
    float rex, rey;
    r.GetExtents(rex, rey);
    EXPECT_EQ(rex, 4.0f);
    CMemFile shortFile(std::vector<unsigned char>(51, 0));
    EXPECT_FALSE(r.Read(shortFile));
    r.GetCoefficients(rk);
    EXPECT_EQ(rk[4], -0.4f) << "a short record leaves the quadric as it was";
}
