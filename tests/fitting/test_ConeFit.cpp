// The cone fits: around a given axis (start, direction of the axis, points left out, the
// offset axis) and with six parameters from two slices, and the rim points.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/CTesk_Matrix.h"
#include "core/math/CTesk_Vector.h"
#include "fitting/CCalcFitCone.h"
#include "objects/CObjPointCloud.h"
#include "tests/fitting/ShapeFixtures.h"

using fitfix::Dist;
using fitfix::Forms;
using shapes::V;

namespace {

struct AxisResult {
    int code;
    float axis[3], apex[3], radius, halfAngle, mean;
};

AxisResult FitAroundAxis(Forms& f, V axis)
{
    AxisResult r{};
    r.axis[0] = axis.x, r.axis[1] = axis.y, r.axis[2] = axis.z;
    r.code = CCalcFitCone().Fit(&f.list, r.axis, r.apex, r.radius, r.halfAngle, r.mean);
    return r;
}

float Dot(const float* a, V b)
{
    return a[0] * b.x + a[1] * b.y + a[2] * b.z;
}

} // namespace

TEST(ConeFit, AroundAGivenAxis)
{
    const float angle = 0.4f;
    const V apex{1, -2, 3}, up = shapes::Unit({0.3f, 0.2f, 1.0f});
    struct Case {
        const char* name;
        V axis, given; // the cone's axis and the direction handed to the fit
        float from, to;
    };
    const std::vector<Case> cases = {
        {"widens along the given axis", up, up, 2.0f, 6.0f},
        // Narrows towards the given +z: the fit turns the axis round; the apex lies above the
        // points' centre.
        {"narrows along the given axis", up, {-up.x, -up.y, -up.z}, 2.0f, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms f(shapes::Cone(apex, c.axis, angle, c.from, c.to, 400));
        const AxisResult r = FitAroundAxis(f, c.given);
        ASSERT_EQ(r.code, 0);
        EXPECT_NEAR(Dot(r.axis, c.axis), 1.0f, 1e-6f);
        EXPECT_LT(Dist(r.apex, &apex.x), 1e-3f);
        EXPECT_NEAR(r.halfAngle, angle, 1e-4f);
        EXPECT_LT(r.mean, 1e-4f);
        // The radius is the cone's at the height of the points' centre.
        float centre[3];
        f.list.GetCenter(centre);
        const float h = (centre[0] - apex.x) * c.axis.x + (centre[1] - apex.y) * c.axis.y + (centre[2] - apex.z) * c.axis.z;
        EXPECT_NEAR(r.radius, h * std::tan(angle), 1e-3f);
    }
}

TEST(ConeFit, AxisOffsetFromTheCentreIsFound)
{
    // The given direction is the cone's, but the points are not centred on its axis: half of
    // the cone's points are left out, so the centre lies off the axis and the fit must move
    // the axis by (cx, cy).
    const V apex{0, 0, 0}, axis{0, 0, 1};
    std::vector<V> points;
    for (const V& p : shapes::Cone(apex, axis, 0.5f, 1.0f, 5.0f, 800))
        if (p.x > -0.3f * p.z)
            points.push_back(p);
    Forms f(points);
    const AxisResult r = FitAroundAxis(f, axis);
    ASSERT_EQ(r.code, 0);
    EXPECT_LT(Dist(r.apex, &apex.x), 1e-3f);
    EXPECT_NEAR(r.halfAngle, 0.5f, 1e-4f);
    EXPECT_LT(r.mean, 1e-4f);
}

TEST(ConeFit, AroundAGivenAxisRefusesDegenerateInput)
{
    struct Case {
        const char* name;
        std::vector<V> points;
    };
    std::vector<V> fourWithOneOnAxis = shapes::Cone({0, 0, 0}, {0, 0, 1}, 0.5f, 1, 3, 3);
    fourWithOneOnAxis.push_back({0, 0, 0}); // its frame point is on the axis once centred
    const std::vector<Case> cases = {
        {"three points", shapes::Cone({0, 0, 0}, {0, 0, 1}, 0.5f, 1, 3, 3)},
        {"a cylinder around the axis", {{2, 0, 0}, {0, 2, 1}, {-2, 0, 2}, {0, -2, 3}, {2, 0, 4}, {0, 2, 5}}},
        {"one height", shapes::Circle({0, 0, 1}, {0, 0, 1}, 2.0f, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms f(c.points);
        AxisResult r = FitAroundAxis(f, {0, 0, 1});
        r.apex[0] = r.code == 0 ? r.apex[0] : -1;
        EXPECT_EQ(r.code, -1);
    }
    // Four points pass the count check; with fewer than four usable ones the step fails.
    std::vector<V> four = {{0, 0, 0}, {1, 0, 1}, {0, 2, 2}, {0, 0, 3}};
    Forms f(four);
    float centre[3];
    f.list.GetCenter(centre);
    // Two of them on the axis through the centre.
    Forms g({{centre[0], centre[1], 0}, {1 + centre[0], centre[1], 1}, {centre[0], centre[1] + 2, 2}, {centre[0], centre[1], 3}});
    EXPECT_EQ(FitAroundAxis(g, {0, 0, 1}).code, -1);
}

TEST(ConeFit, PointsBeyondTheApexAreLeftOut)
{
    // A double cone: the few points of the far nappe lie below the apex of the fitted cone.
    const V apex{0, 0, 0}, axis{0, 0, 1};
    std::vector<V> points = shapes::Cone(apex, axis, 0.3f, 2.0f, 8.0f, 500);
    for (const V& p : shapes::Cone(apex, axis, 0.3f, -1.5f, -0.5f, 20))
        points.push_back(p);
    Forms f(points);
    const AxisResult r = FitAroundAxis(f, axis);
    ASSERT_EQ(r.code, 0);
    EXPECT_LT(Dist(r.apex, &apex.x), 1e-3f);
    EXPECT_NEAR(r.halfAngle, 0.3f, 1e-4f);
}

TEST(ConeFit, SixParametersFromSlices)
{
    struct Case {
        const char* name;
        V apex, axis;
    };
    const std::vector<Case> cases = {
        {"widens upwards", {1, 2, -3}, shapes::Unit({0.05f, -0.1f, 1.0f})},
        {"widens downwards", {1, 2, 9}, shapes::Unit({0.1f, 0.05f, -1.0f})},
    };
    const float angle = 0.35f, from = 2.0f, to = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms f(shapes::Cone(c.apex, c.axis, angle, from, to, 3000));
        f.refs.CalcBoundingBox();
        float apex[3], axisPoint[3], sigma = 0;
        CCalcFitCone fit;
        ASSERT_EQ(fit.CalcStartFromSlices(&f.refs, apex, axisPoint, sigma), 0);
        fit.Iterate(&f.refs, apex, axisPoint, sigma);
        EXPECT_LT(Dist(apex, &c.apex.x), 1e-2f);
        EXPECT_NEAR(sigma, std::tan(angle), 1e-3f);
        // The axis point lies one unit from the apex into the cone.
        const float into[3] = {axisPoint[0] - apex[0], axisPoint[1] - apex[1], axisPoint[2] - apex[2]};
        EXPECT_NEAR(Dot(into, c.axis), 1.0f, 1e-3f);

        float base[3], top[3], rb = 0, rt = 0;
        ASSERT_EQ(fit.FitPointCloud(&f.refs, base, rb, top, rt), 0);
        const V near = shapes::Add(c.apex, c.axis, from), far = shapes::Add(c.apex, c.axis, to);
        // The extreme feet: the rings of the first and the last point along the axis.
        const float first = from + (to - from) * 0.5f / 3000, last = from + (to - from) * 2999.5f / 3000;
        const bool nearIsBase = Dist(base, &near.x) < Dist(base, &far.x);
        EXPECT_NEAR(nearIsBase ? rb : rt, first * std::tan(angle), 2e-2f);
        EXPECT_NEAR(nearIsBase ? rt : rb, last * std::tan(angle), 2e-2f);
    }
}

TEST(ConeFit, SixParametersRefuseAnUndefinedStart)
{
    // An elliptic cylinder of equal rings at the heights 0 .. 9: both slices hold the same
    // ellipse, so the two generators through the ends of their major axes are parallel.
    std::vector<V> stack;
    for (int z = 0; z < 10; ++z)
        for (int i = 0; i < 60; ++i)
            stack.push_back({3.0f * std::cos(0.10472f * i), 1.5f * std::sin(0.10472f * i), static_cast<float>(z)});
    Forms cylinder(stack);
    // Points at two heights only: the slices at a third and two thirds are empty.
    std::vector<V> rings = shapes::Circle({0, 0, 0}, {0, 0, 1}, 3.0f, 100);
    for (const V& p : shapes::Circle({0, 0, 9}, {0, 0, 1}, 1.0f, 100))
        rings.push_back(p);
    Forms twoHeights(rings);
    for (Forms* f : {&cylinder, &twoHeights}) {
        f->refs.CalcBoundingBox();
        float base[3] = {-7, -7, -7}, top[3], rb = -7, rt = -7;
        EXPECT_EQ(CCalcFitCone().FitPointCloud(&f->refs, base, rb, top, rt), -1);
        EXPECT_EQ(rb, -7.0f);
    }
}

TEST(ConeFit, SixParameterDerivativesAndPointsOnTheAxis)
{
    // Jacobian columns against central differences of the model points p - residual.
    const float p0[6] = {0.5f, -0.3f, 0.2f, 0.3f, -0.2f, 0.4f};
    const float pts[9] = {2, 1, 5, -1, 2, 4, 0.5f, -2, 3};
    CTesk_Vector xyz(9), params(6), plus(6), minus(6), rp(9), rm(9);
    for (int k = 0; k < 9; ++k)
        xyz.m_pData[k] = pts[k];
    for (int k = 0; k < 6; ++k)
        params.m_pData[k] = p0[k];
    CTesk_Matrix J(9, 6);
    CCalcFitCone fit;
    fit.CalcJacobian(xyz, params, J);
    for (int k = 0; k < 6; ++k) {
        const float h = 1e-3f;
        for (int j = 0; j < 6; ++j)
            plus.m_pData[j] = minus.m_pData[j] = p0[j];
        plus.m_pData[k] += h;
        minus.m_pData[k] -= h;
        fit.CalcResiduals(xyz, plus, rp);
        fit.CalcResiduals(xyz, minus, rm);
        for (int row = 0; row < 9; ++row)
            EXPECT_NEAR(J.m_pData[k * 9 + row], -(rp.m_pData[row] - rm.m_pData[row]) / (2 * h), 5e-3f)
                << "row " << row << " parameter " << k;
    }
    // A point on the axis: its distance from the axis counts as 1, so the rows stay finite.
    CTesk_Vector onAxis(3), r(3);
    const float axisPoint[3] = {0, 0, 2}, apex[3] = {0, 0, 0};
    fit.StartParametersFromCircles(apex, 0.0f, axisPoint, 1.0f, params);
    fit.CalcResiduals(onAxis, params, r);
    CTesk_Matrix Ja(3, 6);
    onAxis.m_pData[2] = 1.0f;
    fit.CalcJacobian(onAxis, params, Ja);
    for (int k = 0; k < 18; ++k)
        EXPECT_TRUE(std::isfinite(Ja.m_pData[k]));
    EXPECT_TRUE(std::isfinite(r.m_pData[0]));
    // Angles of the start turn the axis onto +z: here the axis is +z and the half-angle
    // atan(1 / 2).
    EXPECT_NEAR(params.m_pData[3], 0.0f, 1e-6f);
    EXPECT_NEAR(params.m_pData[4], 0.0f, 1e-6f);
    EXPECT_NEAR(params.m_pData[5], std::atan(0.5f), 1e-6f);
}

TEST(ConeFit, RimPointsAlternateBetweenBaseAndTop)
{
    const float base[3] = {0, 0, 0}, top[3] = {0, 0, 4};
    CObjPointCloud rim(0, true);
    CCalcFitCone().MakeDisplayPoints(100, base, top, 3.0f, 1.0f, &rim);
    ASSERT_EQ(rim.GetNumPoints(), 200);
    for (int i = 0; i < 200; i += 37) {
        const CQNLPoint* p = rim.GetPoint(i);
        EXPECT_NEAR(std::hypot(p->x, p->y), i % 2 == 0 ? 3.0f : 1.0f, 1e-5f);
        EXPECT_EQ(p->z, i % 2 == 0 ? 0.0f : 4.0f);
    }
}
