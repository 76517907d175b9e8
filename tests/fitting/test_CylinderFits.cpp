// The cylinder fits: the direction scan, exact cylinders, too few points, reproducibility
// (also across thread counts) and the point-reference fit from scratch and from an axis.
#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <cmath>

#include "core/math/CMathFloatVector.h"
#include "fitting/CCalcFitCylinder.h"
#include "fitting/CCalcFitCylinderOld.h"
#include "tests/fitting/ShapeFixtures.h"
#include "tests/support/LogCapture.h"

using fitfix::Dist;
using fitfix::Forms;
using shapes::V;

namespace {

float AxisDistance(const float* p, V base, V axis)
{
    const V d{p[0] - base.x, p[1] - base.y, p[2] - base.z};
    const V c = shapes::Cross(d, axis);
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// Parameter of p along the unit axis from base.
float Along(const V& p, V base, V axis)
{
    return (p.x - base.x) * axis.x + (p.y - base.y) * axis.y + (p.z - base.z) * axis.z;
}

struct Cyl {
    V base, axis;
    float radius, length;
};

// Base and top lie on the axis at the feet of the first and last point along it.
void ExpectCylinder(const Cyl& c, const std::vector<V>& points, const float* base, const float* top, float radius,
                    float tol)
{
    EXPECT_NEAR(radius, c.radius, tol);
    EXPECT_LT(AxisDistance(base, c.base, c.axis), tol);
    EXPECT_LT(AxisDistance(top, c.base, c.axis), tol);
    float low = 1e30f, high = -1e30f;
    for (const V& p : points)
        low = std::min(low, Along(p, c.base, c.axis)), high = std::max(high, Along(p, c.base, c.axis));
    const float b = Along({base[0], base[1], base[2]}, c.base, c.axis), t = Along({top[0], top[1], top[2]}, c.base, c.axis);
    EXPECT_NEAR(std::min(b, t), low, tol);
    EXPECT_NEAR(std::max(b, t), high, tol);
}

} // namespace

TEST(CylinderFit, ScanDirections)
{
    ASSERT_EQ(CCalcFitCylinder::ScanDirectionCount(), 9289);
    float d[3];
    CCalcFitCylinder::ScanDirection(0, d);
    EXPECT_EQ(d[2], 1.0f);
    // The last ring lies on the equator with 240 azimuths, opposite directions both present.
    CCalcFitCylinder::ScanDirection(9289 - 240, d);
    EXPECT_NEAR(d[0], 1.0f, 1e-6f);
    EXPECT_NEAR(d[2], 0.0f, 1e-6f);
    CCalcFitCylinder::ScanDirection(9289 - 120, d);
    EXPECT_NEAR(d[0], -1.0f, 1e-6f);
    for (int i = 0; i < 9289; i += 97) {
        CCalcFitCylinder::ScanDirection(i, d);
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-5f);
        EXPECT_GE(d[2], -1e-6f);
    }
}

TEST(CylinderFit, ExactCylindersGiveTheirAxisRadiusAndEnds)
{
    const std::vector<Cyl> cases = {
        {{1, 2, 3}, shapes::Unit({0.3f, -0.5f, 0.8f}), 4.0f, 12.0f},
        {{-5, 0, 0}, {1, 0, 0}, 2.5f, 10.0f},  // axis along x
        {{0, 0, -3}, {0, 0, -1}, 1.0f, 6.0f},  // axis along -z
    };
    for (const Cyl& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis.x << ", " << c.axis.y << ", " << c.axis.z);
        const std::vector<V> points = shapes::Cylinder(c.base, c.axis, c.radius, c.length, 400);
        Forms f(points);
        CMonitorLogCapture log;
        float base[3], top[3], radius = 0;
        ASSERT_EQ(CCalcFitCylinder().Fit(&f.list, base, top, radius), 0);
        ExpectCylinder(c, points, base, top, radius, 1e-3f);
        EXPECT_TRUE(log.Has("/9289 fit circles\n"));
        EXPECT_TRUE(log.Has("Starting values: "));
    }
}

TEST(CylinderFit, TooFewPointsFail)
{
    for (int n : {4, 5, 6}) {
        SCOPED_TRACE(n);
        Forms f(shapes::Cylinder({0, 0, 0}, {0, 0, 1}, 2.0f, 3.0f, n));
        float base[3] = {7, 7, 7}, top[3], radius = 7;
        EXPECT_EQ(CCalcFitCylinder().Fit(&f.list, base, top, radius), -1);
        EXPECT_EQ(base[0], 7.0f);
        EXPECT_EQ(radius, 7.0f);
    }
}

TEST(CylinderFit, SameResultTwiceAndOnAnyNumberOfThreads)
{
    // A noisy cylinder, so that the sample and the scan decide the result.
    std::vector<V> points = shapes::Cylinder({2, -1, 4}, shapes::Unit({1, 1, 1}), 3.0f, 15.0f, 3000);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = shapes::Add(points[i], {0.01f * ((i * 13) % 7 - 3.0f), 0.01f * ((i * 5) % 3 - 1.0f), 0});
    Forms f(points);
    auto fit = [&](CCalcFitCylinder& cylinder, std::array<float, 7>& out) {
        ASSERT_EQ(cylinder.Fit(&f.list, out.data(), out.data() + 3, out[6]), 0);
    };
    std::array<float, 7> first{}, again{}, fresh{}, single{};
    CCalcFitCylinder used;
    fit(used, first);
    Forms other(shapes::Cylinder({0, 0, 0}, {0, 1, 0}, 1.0f, 5.0f, 50));
    float b[3], t[3], r;
    ASSERT_EQ(used.Fit(&other.list, b, t, r), 0);
    fit(used, again);
    CCalcFitCylinder newOne;
    fit(newOne, fresh);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    CCalcFitCylinder alone;
    fit(alone, single);
    omp_set_num_threads(threads);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(first, single);
    EXPECT_NEAR(first[6], 3.0f, 0.01f);
}

TEST(CylinderFit, StartFrameMapsTheAxisOntoZ)
{
    const std::vector<V> axes = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, shapes::Unit({0.2f, -0.7f, -0.3f})};
    for (const V axis : axes) {
        SCOPED_TRACE(testing::Message() << axis.x << ", " << axis.y << ", " << axis.z);
        const V a{1, 2, 3}, b = shapes::Add(a, axis, 2.0f);
        Forms f({shapes::Add(a, axis, 1.0f), shapes::Ring(a, axis, 2.0f, 0.7f, 0.5f)});
        CCalcFitCylinder fit;
        CMathFloatVector params(5);
        fit.SetStartFrame(&f.list, &a.x, &b.x, 2.0f, params);
        // The point on the axis lands on +z, the other point on the +y side at distance 2.
        const CQNLPt& onAxis = f.list.m_Points[0];
        EXPECT_NEAR(onAxis.x, 0.0f, 1e-5f);
        EXPECT_NEAR(onAxis.y, 0.0f, 1e-5f);
        EXPECT_NEAR(onAxis.z, 1.0f, 1e-5f);
        const CQNLPt& off = f.list.m_Points[1];
        EXPECT_NEAR(off.x, 0.0f, 1e-5f);
        EXPECT_NEAR(off.y, 2.0f, 1e-5f);
        EXPECT_EQ(params[4], 2.0f);
    }
}

TEST(CylinderFitOld, CountsAndExactCylinders)
{
    for (int n : {5, 6}) {
        SCOPED_TRACE(n);
        Forms f(shapes::Cylinder({0, 0, 0}, {0, 0, 1}, 2.0f, 3.0f, n));
        float base[3] = {7, 7, 7}, top[3], radius = 7;
        EXPECT_EQ(CCalcFitCylinderOld().Fit(&f.refs, base, top, radius), 1);
        EXPECT_EQ(base[0], 7.0f);
    }
    // The second case has its mean at the origin, where a second axis point taken relative to
    // the origin would coincide with the first.
    const std::vector<Cyl> cases = {
        {{3, -2, 1}, shapes::Unit({0.2f, 0.9f, -0.4f}), 1.5f, 8.0f},
        {{0, 0, -4}, {0, 0, 1}, 2.0f, 8.0f},
        {{0, 0, 0}, shapes::Unit({1, 1, 0}), 5.0f, 4.0f},
    };
    for (const Cyl& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base.x << ", " << c.base.y << ", " << c.base.z);
        const std::vector<V> points = shapes::Cylinder(c.base, c.axis, c.radius, c.length, 300);
        Forms f(points);
        float base[3], top[3], radius = 0;
        ASSERT_EQ(CCalcFitCylinderOld().Fit(&f.refs, base, top, radius), 0);
        ExpectCylinder(c, points, base, top, radius, 2e-3f);
    }
}

TEST(CylinderFitOld, FitWithAxisAcceptsOnlyABetterCylinder)
{
    const Cyl c{{1, 1, 1}, shapes::Unit({0, 1, 1}), 2.0f, 6.0f};
    const std::vector<V> points = shapes::Cylinder(c.base, c.axis, c.radius, c.length, 200);
    Forms f(points);
    CCalcFitCylinderOld fit;
    // A rough axis: refined, clipped and accepted.
    float base[3] = {1.1f, 1.0f, 1.0f}, top[3] = {1.0f, 1.9f, 2.1f}, radius = 1.7f;
    ASSERT_EQ(fit.FitWithAxis(&f.refs, base, top, radius), 0);
    ExpectCylinder(c, points, base, top, radius, 2e-3f);

    // The rule itself: accepted exactly when the refined error is at most the mean squared
    // distance of the points from the given axis. Points filling a thin rod around the given
    // axis lie on no cylinder: the refined error exceeds their small mean distance and the
    // fit is refused with the arguments unchanged.
    std::vector<V> bundle;
    for (int i = 0; i < 100; ++i)
        bundle.push_back(shapes::Ring({0, 0, 0}, {0, 0, 1}, 0.01f * ((i * 7) % 10), shapes::kGolden * i, 0.01f * i));
    Forms g(bundle);
    struct Case {
        Forms* forms;
        std::array<float, 7> given;
        int expected;
    };
    for (const Case& k : {Case{&f, {1, 1, 1, 1, 1 + c.axis.y, 1 + c.axis.z, 2.0f}, 0},
                          Case{&g, {0, 0, 0, 0, 0, 1, 3.0f}, 1}}) {
        std::array<float, 7> probe = k.given, args = k.given;
        float error = -1;
        ASSERT_EQ(fit.Iterate(&k.forms->refs, probe.data(), probe.data() + 3, probe[6], error), 0);
        const V from{k.given[0], k.given[1], k.given[2]};
        const V along = shapes::Unit({k.given[3] - from.x, k.given[4] - from.y, k.given[5] - from.z});
        double mean = 0;
        for (const CQNLPt& p : k.forms->list.m_Points)
            mean += std::pow(AxisDistance(&p.x, from, along), 2) / k.forms->Count();
        EXPECT_EQ(error <= mean ? 0 : 1, k.expected);
        EXPECT_EQ(fit.FitWithAxis(&k.forms->refs, args.data(), args.data() + 3, args[6]), k.expected);
        if (k.expected != 0)
            EXPECT_EQ(args, k.given);
    }
}
