// The min/max fits on point sets built in code: status codes, the covered-sector tests, exact
// answers (smallest enclosing circle and sphere by brute force, the inscribed circle of two
// rings), probe radii, sampling and the statistics record.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/math/CQNLMathCore.h"
#include "fitting/minmax/CCalcMinMaxCircle.h"
#include "fitting/minmax/CCalcMinMaxCone.h"
#include "fitting/minmax/CCalcMinMaxCylinder.h"
#include "fitting/minmax/CCalcMinMaxLine.h"
#include "fitting/minmax/CCalcMinMaxLine3D.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "fitting/minmax/CCalcMinMaxSphere.h"
#include "tests/fitting/MinMaxFixtures.h"

using fitfix::V;
using minmax::FitRun;

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// count random points about the origin: in the plane z = 0 at distances 0.2 to 1, or in space
// at 0.7 to 1 (the sphere's cap test needs points around its start centre), their directions
// jittered around an even spread.
std::vector<V> RandomPoints(unsigned seed, int count, bool flat)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> normal;
    std::vector<V> out;
    for (int i = 0; i < count; ++i) {
        const float r = flat ? 0.2f + 0.8f * unit(gen) : 0.7f + 0.3f * unit(gen);
        if (flat) {
            const float t = 6.2831853f * (static_cast<float>(i) + unit(gen)) / static_cast<float>(count);
            out.push_back({r * std::cos(t), r * std::sin(t), 0.0f});
        } else {
            // Around the i-th direction of an even lattice, tilted at random by up to ~0.3.
            const V base = shapes::Sphere({0, 0, 0}, 1.0f, count)[static_cast<std::size_t>(i)];
            const V d = shapes::Unit({base.x + 0.3f * normal(gen), base.y + 0.3f * normal(gen),
                                      base.z + 0.3f * normal(gen)});
            out.push_back({r * d.x, r * d.y, r * d.z});
        }
    }
    return out;
}

double Dist(const double* a, const V& b)
{
    return std::sqrt((a[0] - b.x) * (a[0] - b.x) + (a[1] - b.y) * (a[1] - b.y) + (a[2] - b.z) * (a[2] - b.z));
}

// Circumcentre of up to four points in double (2: midpoint, 3: in their plane, 4: in space);
// false when degenerate.
bool Circumcentre(const std::vector<const V*>& p, double* c)
{
    const double ax = p[0]->x, ay = p[0]->y, az = p[0]->z;
    if (p.size() == 2) {
        c[0] = (ax + p[1]->x) / 2, c[1] = (ay + p[1]->y) / 2, c[2] = (az + p[1]->z) / 2;
        return true;
    }
    // Solve for c = a + s u + t v (+ w n) with |c - p_i| = |c - a| via the normal equations.
    double e[3][3];
    for (std::size_t i = 1; i < p.size(); ++i)
        e[i - 1][0] = p[i]->x - ax, e[i - 1][1] = p[i]->y - ay, e[i - 1][2] = p[i]->z - az;
    const int n = static_cast<int>(p.size()) - 1;
    double G[3][3], b[3];
    for (int i = 0; i < n; ++i) {
        b[i] = 0.5 * (e[i][0] * e[i][0] + e[i][1] * e[i][1] + e[i][2] * e[i][2]);
        for (int j = 0; j < n; ++j)
            G[i][j] = e[i][0] * e[j][0] + e[i][1] * e[j][1] + e[i][2] * e[j][2];
    }
    // Gaussian elimination on the n x n Gram system.
    double x[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        if (std::fabs(G[k][k]) < 1e-12)
            return false;
        for (int i = k + 1; i < n; ++i) {
            const double f = G[i][k] / G[k][k];
            for (int j = k; j < n; ++j)
                G[i][j] -= f * G[k][j];
            b[i] -= f * b[k];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        double s = b[k];
        for (int j = k + 1; j < n; ++j)
            s -= G[k][j] * x[j];
        x[k] = s / G[k][k];
    }
    c[0] = ax, c[1] = ay, c[2] = az;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            c[k] += x[i] * e[i][k];
    return true;
}

// Radius of the smallest ball holding all points, by trying every ball through 2 to maxSupport
// of them.
double SmallestEnclosingRadius(const std::vector<V>& pts, int maxSupport)
{
    double best = 1e30;
    const int n = static_cast<int>(pts.size());
    std::vector<int> idx;
    auto test = [&](const std::vector<int>& s) {
        std::vector<const V*> p;
        for (int i : s)
            p.push_back(&pts[static_cast<std::size_t>(i)]);
        double c[3];
        if (!Circumcentre(p, c))
            return;
        const double r = Dist(c, *p[0]);
        for (const V& q : pts)
            if (Dist(c, q) > r * (1 + 1e-9) + 1e-9)
                return;
        best = std::min(best, r);
    };
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            test({a, b});
            for (int c = b + 1; c < n; ++c) {
                test({a, b, c});
                if (maxSupport > 3)
                    for (int d = c + 1; d < n; ++d)
                        test({a, b, c, d});
            }
        }
    return best;
}

} // namespace

TEST(MinMaxFits, StatusCodesAndTheirLogLines)
{
    const std::vector<V> line3 = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<V> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<V> many = shapes::Sphere({0, 0, 0}, 1.0f, 60);
    struct Case {
        const char* name;
        int shape;  // 0 circle, 1 sphere, 2 3-D line, 3 plane
        const std::vector<V>* points;
        int type;
        int expected;
        const char* line;
    } cases[] = {
        {"circle on two points", 0, nullptr, 0, -1, "Too less points!\n"},
        {"circle on collinear points", 0, &line3, 0, -2, "All points collinear\n"},
        {"sphere on coplanar points", 1, &square, 0, -2, "All points coplanar\n"},
        {"tangential circle", 0, &many, 3, -3, ""},
        {"circumscribing 3-D line", 2, &many, 1, -3, ""},
        {"inscribing 3-D line", 2, &many, 2, -3, ""},
        {"tangential 3-D line", 2, &many, 3, -3, ""},
        {"circumscribing plane", 3, &many, 1, -3, ""},
        {"3-D line on a plane", 2, &square, 0, -2, "All points coplanar\n"},
    };
    const std::vector<V> two = {{0, 0, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        FitRun run;
        CCalcMinMaxCircle circle;
        CCalcMinMaxSphere sphere;
        CCalcMinMaxLine3D line;
        CCalcMinMaxPlane plane;
        CQNLMinMaxFitBase* fits[] = {&circle, &sphere, &line, &plane};
        EXPECT_EQ(run.Fit(*fits[c.shape], c.points ? *c.points : two, c.type), c.expected) << c.name;
        EXPECT_TRUE(run.Logged(c.line)) << c.name;
        if (c.expected == -3) { // refused before any point is read
            EXPECT_FALSE(run.Logged("Initial values")) << c.name;
        }
        EXPECT_EQ(run.output.m_dRange, -1) << c.name << ": a failed run leaves the record alone";
    }
}

TEST(MinMaxFits, ConeHalfAngleLimits)
{
    const std::vector<V> cone = shapes::Cone({0, 0, 0}, {0, 0, 1}, 20 * kDeg, 2.0f, 6.0f, 80);
    for (float degrees : {0.5f, 0.6f, 89.4f, 89.5f}) {
        FitRun run;
        run.modes[4] = 2;
        run.halfAngle = degrees * kDeg;
        CCalcMinMaxCone fit;
        const int rc = run.Fit(fit, cone, 0);
        if (degrees == 0.5f || degrees == 89.5f)
            EXPECT_EQ(rc, -3) << degrees;
        else
            EXPECT_NE(rc, -3) << degrees;
    }
}

TEST(MinMaxFits, EnclosingCirclesNeedTwoHundredDegrees)
{
    for (float arc : {199.0f, 201.0f}) {
        const auto points = shapes::Circle({0, 0, 0}, {0, 0, 1}, 10.0f, 200, arc * kDeg * 200.0f / 199.0f);
        for (int type : {0, 1, 2}) {
            FitRun run;
            CCalcMinMaxCircle fit;
            const int rc = run.Fit(fit, points, type);
            // The points span arc degrees (the last one sits at the arc's end).
            if (type != 0 && arc < 200.0f)
                EXPECT_EQ(rc, -2) << arc << " type " << type;
            else
                EXPECT_EQ(rc, 0) << arc << " type " << type;
        }
    }
}

TEST(MinMaxFits, SphereCapTestOnAHemisphere)
{
    std::vector<V> hemisphere;
    for (const V& v : shapes::Sphere({1, 2, 3}, 5.0f, 400))
        if (v.z >= 3.0f)
            hemisphere.push_back(v);
    hemisphere.push_back({1 + 5, 2, 3});
    hemisphere.push_back({1 - 5, 2, 3});
    for (int type : {1, 2}) {
        FitRun run;
        CCalcMinMaxSphere fit;
        EXPECT_EQ(run.Fit(fit, hemisphere, type), -2) << type;
    }
    FitRun run;
    CCalcMinMaxSphere fit;
    ASSERT_EQ(run.Fit(fit, hemisphere, 0), 0);
    EXPECT_NEAR(run.output.m_dFirstAngle, 90 * kDeg, 0.5 * kDeg);
    EXPECT_NEAR(run.output.m_dSecondAngle, 2 * 3.14159265, 0.1);
    EXPECT_TRUE(run.Logged("\xC2\xB0 (rad: = ")) << "the degree sign is written as UTF-8";
    // A whole sphere covers 180 degrees and passes both enclosing types.
    for (int type : {1, 2}) {
        FitRun whole;
        CCalcMinMaxSphere sphere;
        ASSERT_EQ(whole.Fit(sphere, shapes::Sphere({0, 0, 0}, 2.0f, 100), type), 0);
        EXPECT_NEAR(whole.radius, 2.0f, 1e-3f);
    }
}

TEST(MinMaxFits, SectorOfPointsOnTheAxisIsZero)
{
    CCalcMinMaxCircle fit;
    CMonitorLogCapture log;
    CObjPtCloud atCentre = minmax::Cloud({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    double angle = -5;
    fit.CalcSectorAngle(&atCentre, 0.0f, 0.0f, angle);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(fit.CheckSectorAngle(angle), -2);
}

TEST(MinMaxFits, CircumscribingCircleAndSphereAreTheSmallestEnclosingOnes)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto flat = RandomPoints(seed, 9, true);
        FitRun run;
        CCalcMinMaxCircle circle;
        ASSERT_EQ(run.Fit(circle, flat, 1), 0) << seed;
        EXPECT_NEAR(run.radius, SmallestEnclosingRadius(flat, 3), 1e-4) << seed;

        const auto cube = RandomPoints(100 + seed, 14, false);
        FitRun srun;
        CCalcMinMaxSphere sphere;
        ASSERT_EQ(srun.Fit(sphere, cube, 1), 0) << seed;
        EXPECT_NEAR(srun.radius, SmallestEnclosingRadius(cube, 4), 1e-4) << seed;
        // Every point inside, at least one on it.
        EXPECT_LE(srun.output.m_dOuterDeviation, 1e-5);
    }
}

TEST(MinMaxFits, InscribingAndChebyshevCircleOfTwoRings)
{
    // Two concentric rings of radii 3 and 5, turned by half a step against each other.
    std::vector<V> rings;
    for (int i = 0; i < 36; ++i) {
        const float t = static_cast<float>(i) * 10 * kDeg;
        rings.push_back({4 + 3 * std::cos(t), -2 + 3 * std::sin(t), 1});
        rings.push_back({4 + 5 * std::cos(t + 5 * kDeg), -2 + 5 * std::sin(t + 5 * kDeg), 1});
    }
    struct { int type; float radius; } cases[] = {{2, 3.0f}, {1, 5.0f}, {0, 4.0f}};
    for (const auto& c : cases) {
        FitRun run;
        CCalcMinMaxCircle fit;
        ASSERT_EQ(run.Fit(fit, rings, c.type), 0) << c.type;
        EXPECT_NEAR(run.radius, c.radius, 1e-4f) << c.type;
        EXPECT_NEAR(run.position[0], 4.0f, 1e-4f);
        EXPECT_NEAR(run.position[1], -2.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(run.direction1[2]), 1.0f, 1e-6f);
    }
}

TEST(MinMaxFits, ConstantProbeRadiusChangesTheCircleRadius)
{
    const auto points = shapes::Circle({1, 1, 1}, shapes::Unit({1, 2, 2}), 6.0f, 50);
    for (int type : {0, 1, 2})
        for (float probe : {0.5f, -0.25f}) {
            FitRun plain, probed;
            probed.probes.assign(points.size(), probe);
            CCalcMinMaxCircle a, b;
            ASSERT_EQ(plain.Fit(a, points, type), 0);
            ASSERT_EQ(probed.Fit(b, points, type), 0);
            EXPECT_NEAR(probed.radius - plain.radius, probe, 1e-4f) << type << " " << probe;
        }
}

TEST(MinMaxFits, PlaneOfFourCoplanarPointsAndItsTangentialFaces)
{
    const std::vector<V> four = {{0, 0, 2}, {3, 0, 2}, {3, 1, 2.5f}, {0, 1, 2.5f}};
    FitRun cheb;
    CCalcMinMaxPlane plane;
    ASSERT_EQ(cheb.Fit(plane, four, 0), 0);
    EXPECT_NEAR(cheb.Largest(), 0.0, 1e-5);
    FitRun tang;
    CCalcMinMaxPlane faces;
    ASSERT_EQ(tang.Fit(faces, four, 3), 0);
    CQNLMathCore math;
    for (const float* face : {tang.position, tang.position2})
        EXPECT_NEAR(math.SignedPlaneDistance(face, cheb.position, cheb.direction1), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(fitfix::Dot(tang.direction1, cheb.direction1)), 1.0f, 1e-6f);
}

TEST(MinMaxFits, ChebyshevPlaneIsTheMiddleOfTheThinnestSlab)
{
    // A box 10 x 6 x 1 (tilted): the thinnest slab is 1 thick, its middle plane the box's.
    const V n = shapes::Unit({0.2f, -0.3f, 1.0f});
    V u, v;
    shapes::Across(n, u, v);
    std::vector<V> box;
    for (int i = 0; i < 400; ++i) {
        const float a = static_cast<float>(i % 20) / 19 * 10 - 5, b = static_cast<float>((i / 20) % 10) / 9 * 6 - 3;
        const float h = (i * 7919 % 400) / 399.0f - 0.5f;
        box.push_back(shapes::Add(shapes::Add(shapes::Add({1, 2, 3}, u, a), v, b), n, (i % 3 == 0) ? 0.5f * (h > 0 ? 1 : -1) : h));
    }
    FitRun run;
    CCalcMinMaxPlane fit;
    ASSERT_EQ(run.Fit(fit, box, 0), 0);
    EXPECT_NEAR(run.Largest(), 0.5, 1e-5);
    EXPECT_NEAR(run.output.m_dRange, 1.0, 1e-5);
    const float dot = run.direction1[0] * n.x + run.direction1[1] * n.y + run.direction1[2] * n.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

TEST(MinMaxFits, TangentialLinesBoundTheNarrowestStrip)
{
    // Points in the plane z = 1 inside the strip |y - 0.5 x| <= 1 with one point on each edge.
    std::vector<V> pts = {{-4, -3, 1}, {4, 3, 1}};
    for (int i = 0; i < 30; ++i) {
        const float x = -4 + 8 * static_cast<float>(i) / 29;
        pts.push_back({x, 0.5f * x + 0.9f * std::sin(3.0f * x), 1});
    }
    FitRun cheb;
    CCalcMinMaxLine line;
    cheb.modes[2] = 2; // the plane normal is given: +z
    ASSERT_EQ(cheb.Fit(line, pts, 0), 0);
    const double width = cheb.output.m_dRange;
    FitRun run;
    run.modes[2] = 2;
    CCalcMinMaxLine fit;
    ASSERT_EQ(run.Fit(fit, pts, 3), 0);
    EXPECT_TRUE(run.Logged("B1 = "));
    EXPECT_FALSE(run.Logged("(NPL)"));
    EXPECT_TRUE(cheb.Logged("(NPL)"));
    // Both lines run along the Chebyshev direction; their offset across it is the strip width,
    // and the first lies on the side of the most positive point.
    const float* d = run.direction1;
    EXPECT_NEAR(std::fabs(d[0] * cheb.direction1[0] + d[1] * cheb.direction1[1]), 1.0f, 1e-6f);
    const float off[2] = {run.position[0] - run.position2[0], run.position[1] - run.position2[1]};
    const float across = std::fabs(off[0] * d[1] - off[1] * d[0]);
    EXPECT_NEAR(across, width, 1e-4);
    EXPECT_NEAR(run.extra, cheb.extra, 1e-4f);
    // Each extreme point lies on its line: its distance from line 1 or line 2 is 0.
    const int outer = run.output.m_nOuterIndex, inner = run.output.m_nInnerIndex;
    auto lineDistance = [&](const V& p, const float* b) {
        return std::fabs((p.x - b[0]) * d[1] - (p.y - b[1]) * d[0]);
    };
    EXPECT_NEAR(lineDistance(pts[static_cast<std::size_t>(outer)], run.position), 0.0f, 1e-4f);
    EXPECT_NEAR(lineDistance(pts[static_cast<std::size_t>(inner)], run.position2), 0.0f, 1e-4f);
}

TEST(MinMaxFits, LineThroughTwoPointsAndCollinearPoints)
{
    FitRun two;
    CCalcMinMaxLine fit;
    ASSERT_EQ(two.Fit(fit, {{1, 2, 3}, {4, 6, 3}}, 0), 0);
    EXPECT_NEAR(two.Largest(), 0.0, 1e-5);
    EXPECT_NEAR(two.extra, 5.0f, 1e-4f);
    FitRun one;
    CCalcMinMaxLine single;
    EXPECT_EQ(one.Fit(single, {{1, 2, 3}}, 0), -2);
    FitRun fixedNormal;
    fixedNormal.modes[2] = 2;
    CCalcMinMaxLine singleFixed;
    EXPECT_EQ(fixedNormal.Fit(singleFixed, {{1, 2, 3}}, 0), -1);
    EXPECT_TRUE(fixedNormal.Logged("Too less points!\n"));
}

TEST(MinMaxFits, ThreeDLineIsTheAxisOfTheThinnestCylinder)
{
    const V axis = shapes::Unit({1, 1, 2});
    const auto pts = shapes::Cylinder({1, -1, 0}, axis, 0.5f, 8.0f, 120);
    FitRun run;
    CCalcMinMaxLine3D fit;
    ASSERT_EQ(run.Fit(fit, pts, 0), 0);
    EXPECT_NEAR(run.Largest(), 0.5, 1e-4);
    const float* d = run.direction1;
    EXPECT_NEAR(std::fabs(d[0] * axis.x + d[1] * axis.y + d[2] * axis.z), 1.0f, 1e-5f);
    EXPECT_NEAR(run.extra, 8.0f * 119.0f / 120.0f, 1e-3f);
}

TEST(MinMaxFits, CylinderTypesAndTheirStart)
{
    const V axis = shapes::Unit({0.3f, -0.2f, 1.0f});
    auto pts = shapes::Cylinder({2, 3, -1}, axis, 4.0f, 10.0f, 150);
    for (int type : {0, 1, 2}) {
        FitRun run;
        CCalcMinMaxCylinder fit;
        ASSERT_EQ(run.Fit(fit, pts, type), 0) << type;
        EXPECT_NEAR(run.radius, 4.0f, 1e-3f) << type;
        EXPECT_LT(run.Largest(), 1e-3) << type;
        EXPECT_TRUE(run.Logged("Ini: calculated ")) << type;
        EXPECT_TRUE(run.Logged("/9289 fit circles\n")) << type;
        EXPECT_TRUE(run.Logged("\nNIST: B = ")) << type;
    }
    // One side of the axis only: the enclosing types fail, Chebyshev runs.
    std::vector<V> half;
    for (const V& p : pts) {
        const V r = shapes::Add(p, {2, 3, -1}, -1.0f);
        V u, v;
        shapes::Across(axis, u, v);
        if (r.x * u.x + r.y * u.y + r.z * u.z > 0.5f)
            half.push_back(p);
    }
    FitRun cheb, circ;
    CCalcMinMaxCylinder a, b;
    EXPECT_EQ(cheb.Fit(a, half, 0), 0);
    EXPECT_EQ(circ.Fit(b, half, 1), -2);
}

TEST(MinMaxFits, ConeChebyshevAndAboutAFixedApex)
{
    const V axis = shapes::Unit({-0.2f, 0.1f, 1.0f});
    const V apex = {1, 2, 3};
    const auto pts = shapes::Cone(apex, axis, 25 * kDeg, 2.0f, 8.0f, 150);
    FitRun cheb;
    CCalcMinMaxCone fit;
    ASSERT_EQ(cheb.Fit(fit, pts, 0), 0);
    EXPECT_TRUE(cheb.Logged("Gaussian cones\n"));
    EXPECT_NEAR(cheb.halfAngle, 25 * kDeg, 1e-3f);
    EXPECT_LT(cheb.Largest(), 1e-3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(cheb.position[k], (&apex.x)[k], 5e-3f);
    // Types 1 and 2 need the apex fixed.
    FitRun refused;
    CCalcMinMaxCone loose;
    EXPECT_EQ(refused.Fit(loose, pts, 1), -3);
    for (int type : {1, 2}) {
        FitRun run;
        run.modes[0] = 2;
        std::copy(&apex.x, &apex.x + 3, run.position);
        CCalcMinMaxCone about;
        ASSERT_EQ(run.Fit(about, pts, type), 0) << type;
        EXPECT_NEAR(run.halfAngle, 25 * kDeg, 1e-3f) << type;
    }
}

TEST(MinMaxFits, SamplingAboveMaxPointsIsReproducible)
{
    for (int count : {1000, 1001}) {
        const auto pts = shapes::Sphere({0, 0, 0}, 3.0f, count);
        float radius[2] = {0, 0};
        for (float& r : radius) {
            FitRun run;
            CCalcMinMaxSphere fit;
            ASSERT_EQ(run.Fit(fit, pts, 0), 0);
            EXPECT_EQ(run.Logged("Sampling on\n"), count > 1000) << count;
            EXPECT_TRUE(run.Logged("#points = " + std::to_string(count) + ", max = 1000\n"));
            r = run.radius;
        }
        EXPECT_EQ(radius[0], radius[1]);
        FitRun first;
        first.radius = radius[0];
        EXPECT_NEAR(first.radius, 3.0f, 1e-4f);
    }
}

TEST(MinMaxFits, StatisticsRecordSides)
{
    const auto pts = shapes::Sphere({0, 0, 0}, 2.0f, 40);
    CCalcMinMaxSphere fit;
    FitRun run;
    ASSERT_EQ(run.Fit(fit, pts, 0), 0);
    CObjPtCloud cloud = minmax::Cloud(pts);
    struct { double r; bool inner, outer; } cases[] = {{1.0, false, true}, {3.0, true, false}};
    for (const auto& c : cases) {
        fit.m_Params[3] = c.r;
        CQNLMinMaxOutput out;
        fit.CalcStatistics(&cloud, out);
        EXPECT_EQ(out.m_nInnerIndex >= 0, c.inner) << c.r;
        EXPECT_EQ(out.m_nOuterIndex >= 0, c.outer) << c.r;
        EXPECT_EQ(out.m_dInnerDeviation == -1, !c.inner) << c.r;
        EXPECT_EQ(out.m_dOuterDeviation == -1, !c.outer) << c.r;
        EXPECT_NEAR(c.inner ? out.m_dInnerDeviation : out.m_dOuterDeviation, 1.0, 1e-5);
        EXPECT_GT(out.m_dStdDeviation, 0.9);
    }
    // As many points as parameters: no degrees of freedom, standard deviation 0.
    FitRun exact;
    CCalcMinMaxSphere four;
    ASSERT_EQ(exact.Fit(four, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}, 0), 0);
    EXPECT_EQ(exact.output.m_dStdDeviation, 0.0);
}

TEST(MinMaxFits, FitFrameMatchesTheMathCoreTransform)
{
    // The fit frame holds CQNLQTrafo's matrix as M = R^T: its working coordinates must equal
    // R p + t of the rotation the math core gives for the same two directions.
    struct Exposed : CCalcMinMaxPlane {
        using CQNLMinMaxFitBase::SetFrameFromDirection;
        using CQNLMinMaxFitBase::ToWorking;
        using CQNLMinMaxFitBase::FrameAxis;
        using CQNLMinMaxFitBase::FrameOrigin;
    } fit;
    const float point[3] = {3, -1, 2}, dir[3] = {0.36f, 0.48f, 0.8f};
    fit.SetFrameFromDirection(point, dir);
    CQNLMathCore math;
    float R[9], t[3];
    const float origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    math.TransformFromDirections(point, origin, dir, z, R, t, false);
    const float p[3] = {1.5f, 7.0f, -2.0f};
    float a[3], b[3], axis[3], o[3];
    fit.ToWorking(p, a);
    math.TransformPoint(p, b, R, t);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-5f) << k;
    fit.FrameAxis(axis);
    fit.FrameOrigin(o);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(axis[k], dir[k], 1e-6f);
        EXPECT_NEAR(o[k], point[k], 1e-5f);
    }
}

TEST(MinMaxFits, SampleKeepsItsRandomHalfAndMayDrawTheLastPoint)
{
    // Four points, the last one far out; a sample of 200: the first 100 positions are the
    // worst points, the other 100 drawn at random from all four.
    CObjPtCloud cloud = minmax::Cloud({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 9, 0}});
    for (int i = 0; i < cloud.GetNumPoints(); ++i)
        cloud.m_Points[static_cast<std::size_t>(i)].state = i;
    CCalcMinMaxSphere fit;
    fit.m_Params = {0, 0, 0, 1};
    CObjPtCloud sample;
    fit.SamplePoints(&cloud, 200, &sample);
    ASSERT_EQ(sample.GetNumPoints(), 200);
    EXPECT_EQ(sample.m_Points[0].state, 3) << "the worst point comes first";
    int last = 0;
    std::vector<int> drawn;
    for (int k = 100; k < 200; ++k) {
        drawn.push_back(sample.m_Points[static_cast<std::size_t>(k)].state);
        last += drawn.back() == 3 ? 1 : 0;
    }
    EXPECT_GT(last, 0) << "the random half draws from every point, the last one included";
    // A refresh keeps the random half's source indices and follows their moved coordinates.
    for (CQNLPt& p : cloud.m_Points)
        p.z = 5.0f;
    fit.SamplePoints(&cloud, 200, &sample);
    for (int k = 100; k < 200; ++k) {
        EXPECT_EQ(sample.m_Points[static_cast<std::size_t>(k)].state, drawn[static_cast<std::size_t>(k - 100)]);
        EXPECT_EQ(sample.m_Points[static_cast<std::size_t>(k)].z, 5.0f);
    }
}

TEST(MinMaxFits, SampledEnclosingSpheresKeepTheBoundingPoints)
{
    // 40 points on a sphere of radius 5 among 3000 points within radius 2: with sampling the
    // worst half must be the points that bound the sphere (outermost for the circumscribing,
    // innermost for the inscribing type), not those farthest from the current surface.
    std::vector<V> pts = shapes::Sphere({1, 2, 3}, 5.0f, 40);
    for (const V& v : shapes::Sphere({0, 0, 0}, 1.0f, 3000)) {
        const float r = 0.5f + 1.5f * static_cast<float>(pts.size() % 7) / 6.0f;
        pts.push_back({1 + r * v.x, 2 + r * v.y, 3 + r * v.z});
    }
    FitRun run;
    CCalcMinMaxSphere fit;
    ASSERT_EQ(run.Fit(fit, pts, 1), 0);
    EXPECT_TRUE(run.Logged("Sampling on\n"));
    EXPECT_NEAR(run.radius, 5.0f, 1e-4f);
    EXPECT_LE(run.output.m_dOuterDeviation, 1e-4);
}

TEST(MinMaxFits, EmptyCloudsAndShortProbeListsFailCleanly)
{
    CCalcMinMaxCircle circle;
    CCalcMinMaxSphere sphere;
    CCalcMinMaxLine line;
    CCalcMinMaxPlane plane;
    CCalcMinMaxLine3D line3;
    CCalcMinMaxCylinder cylinder;
    CCalcMinMaxCone cone;
    CQNLMinMaxFitBase* fits[] = {&circle, &sphere, &line, &plane, &line3, &cylinder, &cone};
    for (CQNLMinMaxFitBase* fit : fits) {
        FitRun run;
        const int rc = run.Fit(*fit, std::vector<V>{}, 0);
        EXPECT_TRUE(rc == -1 || rc == -2) << fit->GetDialogShapeKind() << ": " << rc;
    }
    // A probe list shorter than the cloud compensates only the points it names.
    const auto points = shapes::Circle({0, 0, 0}, {0, 0, 1}, 3.0f, 40);
    FitRun run;
    run.probes = {0.5f, 0.5f};
    CCalcMinMaxCircle fit;
    ASSERT_EQ(run.Fit(fit, points, 1), 0);
    EXPECT_GT(run.radius, 3.0f);
}
