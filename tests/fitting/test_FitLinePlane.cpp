#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/math/CMathFloatVector.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/CFitMath.h"
#include "tests/fitting/FitFixtures.h"

using namespace fitfix;

namespace {

constexpr float kPi = 3.14159265f;

// Points along the unit direction d through c with a little seeded scatter across it.
std::vector<V> NoisyLine(const float* c, const float* d, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> t(-20.0f, 20.0f), e(-0.01f, 0.01f);
    std::vector<V> out;
    for (int i = 0; i < n; ++i) {
        const float s = t(rng);
        out.push_back({c[0] + s * d[0] + e(rng), c[1] + s * d[1] + e(rng), c[2] + s * d[2] + e(rng)});
    }
    return out;
}

// Points of the plane through c spanned by the unit vectors u and v, with a little scatter
// along their normal n.
std::vector<V> NoisyPlane(const float* c, const float* u, const float* v, const float* n, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> a(-5.0f, 5.0f), h(-0.001f, 0.001f);
    std::vector<V> out;
    for (int i = 0; i < count; ++i) {
        const float s = a(rng), t = a(rng), e = h(rng);
        out.push_back({c[0] + s * u[0] + t * v[0] + e * n[0], c[1] + s * u[1] + t * v[1] + e * n[1],
                       c[2] + s * u[2] + t * v[2] + e * n[2]});
    }
    return out;
}

} // namespace

TEST(FitMath, RotationToDirection)
{
    const float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float F[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    struct Case {
        V d;
        const float* expected; // null: not snapped, checked as a rotation taking d onto +z
    } cases[] = {
        {{0, 0, 5}, I}, {{0, 0, -2}, F}, {{0.0001f, 0, 0.99999f}, I}, {{0.02f, 0, 0.9998f}, nullptr},
        {{1, 0, 0}, nullptr}, {{3, -4, 1}, nullptr}, {{-0.3f, 0.1f, -0.9f}, nullptr},
    };
    CFitMath math;
    for (const Case& c : cases) {
        const float d[3] = {c.d.x, c.d.y, c.d.z};
        float R[9];
        ASSERT_EQ(math.RotationToDirection(d, R), 0) << d[0] << " " << d[1] << " " << d[2];
        if (c.expected) {
            EXPECT_EQ(std::vector<float>(R, R + 9), std::vector<float>(c.expected, c.expected + 9));
            continue;
        }
        EXPECT_NE(std::vector<float>(R, R + 9), std::vector<float>(I, I + 9));
        const float L = std::sqrt(Dot(d, d));
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(Dot(R + 3 * r, d), r == 2 ? L : 0.0f, 1e-5f * L) << "R d = |d| z";
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(Dot(R + 3 * r, R + 3 * s), r == s ? 1.0f : 0.0f, 1e-6f) << "orthonormal rows";
        }
    }
    // (1, 0, 0): a quarter turn about (0, -1, 0), third row (1, 0, 0).
    const float x[3] = {1, 0, 0};
    float R[9];
    ASSERT_EQ(math.RotationToDirection(x, R), 0);
    EXPECT_NEAR(R[6], 1.0f, 1e-6f);
    EXPECT_NEAR(R[7], 0.0f, 1e-6f);
    EXPECT_NEAR(R[8], 0.0f, 1e-6f);
    EXPECT_NEAR(R[1], 0.0f, 1e-6f);
    EXPECT_NEAR(R[4], 1.0f, 1e-6f);

    // A zero (or too short) direction leaves the matrix unwritten and says so.
    const float zero[3] = {0, 0, 0}, tiny[3] = {0, 5e-5f, 0};
    R[0] = 42;
    EXPECT_EQ(math.RotationToDirection(zero, R), -1);
    EXPECT_EQ(math.RotationToDirection(tiny, R), -1);
    EXPECT_EQ(R[0], 42);
}

TEST(FitMath, PlaneLineAnd2DHelpers)
{
    CFitMath math;
    const float n[3] = {0, 0, 1}, o[3] = {1, 2, 3};
    float p[3];
    ASSERT_EQ(math.PlaneToSpace(n, o, 4, 5, p), 0);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{5, 7, 3}));
    const float zero[3] = {0, 0, 0};
    p[0] = 42;
    EXPECT_EQ(math.PlaneToSpace(zero, o, 4, 5, p), -1);
    EXPECT_EQ(p[0], 42);

    const float q[3] = {1, 1, 0}, a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    float t, foot[3], d2;
    math.ProjectPointOnLine(q, a, b, t, foot, d2);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(std::vector<float>(foot, foot + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_FLOAT_EQ(d2, 1.0f);

    float m[4];
    math.MakeRotation2D(kPi / 2, m);
    float x = 1, y = 0;
    math.Rotate2D(m, x, y);
    EXPECT_NEAR(x, 0, 1e-6f);
    EXPECT_NEAR(y, 1, 1e-6f);
    x = 1, y = 0;
    math.InverseRotate2D(m, x, y);
    EXPECT_NEAR(x, 0, 1e-6f);
    EXPECT_NEAR(y, -1, 1e-6f);
}

TEST(FitMath, SampleCurvePointsAndPlaneCoordinates)
{
    CObjPointCloud cloud(0, true);
    for (int i = 0; i < 10; ++i)
        cloud.AddPoint(static_cast<float>(i), 0, 0);
    CFitMath math;
    struct Case {
        int count;
        std::vector<float> xs;
    } cases[] = {{3, {0, 3, 6}}, {1, {0}}, {0, {}}, {9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                 {25, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const Case& c : cases) {
        CObjPointCloud dest(0, true);
        dest.AddPoint(-1, 0, 0); // not emptied first
        math.SampleCurvePoints(&cloud, c.count, &dest);
        std::vector<float> xs;
        for (int i = 1; i < dest.GetNumPoints(); ++i)
            xs.push_back(dest.GetPoint(i)->x);
        EXPECT_EQ(xs, c.xs) << "count " << c.count;
        EXPECT_EQ(dest.GetPoint(0)->x, -1);
    }

    // Plane coordinates of points in z = 7 about their centre; too few points write nothing.
    CObjPointCloud plane(0, true);
    const V pts[] = {{0, 0, 7}, {4, 0, 7}, {4, 2, 7}, {0, 2, 7}};
    for (const V& v : pts)
        plane.AddPoint(v.x, v.y, v.z);
    CMathFloatVector uv(8);
    float normal[3], centre[3];
    ASSERT_EQ(math.ProjectPtrsToPlane2D(&plane, &uv, normal, centre), 0);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(centre[0], 2.0f, 1e-6f);
    EXPECT_NEAR(centre[2], 7.0f, 1e-6f);
    for (int i = 0; i < 4; ++i) {
        // Distances in the plane are kept.
        EXPECT_NEAR(std::hypot(uv.GetData()[2 * i], uv.GetData()[2 * i + 1]), std::sqrt(5.0f), 1e-5f);
    }
    CObjPointCloud two(0, true);
    two.AddPoint(0, 0, 0);
    two.AddPoint(1, 0, 0);
    centre[0] = 42;
    EXPECT_EQ(math.ProjectPtrsToPlane2D(&two, &uv, normal, centre), -1);
    EXPECT_EQ(centre[0], 42);
}

// Every entry point and input form: the minimum count, nothing written below it, and the same
// line or plane from each form of the same points.
TEST(FitLinePlane, EveryEntryWithItsMinimumCount)
{
    const float c[3] = {100, -50, 20}, d[3] = {0.6f, 0.0f, 0.8f};
    const float u[3] = {0.8f, 0.0f, -0.6f}, v[3] = {0, 1, 0}, n[3] = {0.6f, 0.0f, 0.8f};
    const std::vector<V> linePts = NoisyLine(c, d, 200, 1);
    const std::vector<V> planePts = NoisyPlane(c, u, v, n, 300, 2);

    using Fit = int (*)(Forms&, float*, float*);
    struct Entry {
        const char* name;
        bool line;
        Fit fit;
    } entries[] = {
        {"FitLine", true, [](Forms& f, float* a, float* b) { return CCalcFitLine().FitLine(&f.list, a, b); }},
        {"FitLinePtrs", true, [](Forms& f, float* a, float* b) { return CCalcFitLine().FitLinePtrs(f.ptrs, a, b); }},
        {"FitLinePtrArray", true,
         [](Forms& f, float* a, float* b) { return CCalcFitLine().FitLinePtrArray(&f.refs, a, b); }},
        {"FitPlane", false, [](Forms& f, float* a, float* b) { return CCalcFitPlane().FitPlane(&f.list, a, b); }},
        {"FitPlanePtrs", false,
         [](Forms& f, float* a, float* b) { return CCalcFitPlane().FitPlanePtrs(f.ptrs, a, b); }},
        {"FitPlanePtrArray", false,
         [](Forms& f, float* a, float* b) { return CCalcFitPlane().FitPlanePtrArray(&f.refs, a, b); }},
        {"FitPlaneArray", false,
         [](Forms& f, float* a, float* b) { return CCalcFitPlane().FitPlaneArray(f.xyz.data(), f.Count(), a, b); }},
    };
    for (const Entry& e : entries) {
        const std::vector<V>& all = e.line ? linePts : planePts;
        const int minimum = e.line ? 2 : 3;
        // Below the minimum: -1, nothing written.
        Forms few(std::vector<V>(all.begin(), all.begin() + minimum - 1));
        float centre[3] = {7, 7, 7}, dir[3] = {7, 7, 7};
        EXPECT_EQ(e.fit(few, centre, dir), -1) << e.name;
        EXPECT_EQ(centre[0], 7) << e.name;
        EXPECT_EQ(dir[0], 7) << e.name;
        Forms empty(std::vector<V>{});
        EXPECT_EQ(e.fit(empty, centre, dir), -1) << e.name;
        // At the minimum: success.
        Forms least(std::vector<V>(all.begin(), all.begin() + minimum));
        EXPECT_EQ(e.fit(least, centre, dir), 0) << e.name;
        // The whole set: the true direction (up to sign) through the mean.
        Forms full(all);
        ASSERT_EQ(e.fit(full, centre, dir), 0) << e.name;
        EXPECT_NEAR(std::sqrt(Dot(dir, dir)), 1.0f, 1e-5f) << e.name;
        EXPECT_NEAR(std::fabs(Dot(dir, e.line ? d : n)), 1.0f, 1e-5f) << e.name;
        double mean[3] = {0, 0, 0};
        for (const V& p : all)
            mean[0] += p.x, mean[1] += p.y, mean[2] += p.z;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k], mean[k] / all.size(), 2e-3) << e.name << " centre " << k;
    }
}

TEST(FitLinePlane, TwoPointsSegmentsAndPrincipalAxes)
{
    Forms two(std::vector<V>{{1, 2, 3}, {4, 6, 3}});
    float c[3], dir[3], a[3], b[3];
    EXPECT_EQ(CCalcFitPlane().FitPlane(&two.list, c, dir), -1) << "a plane needs three points";
    ASSERT_EQ(CCalcFitLine().FitLine(&two.list, c, dir), 0);
    EXPECT_NEAR(c[0], 2.5f, 1e-6f);
    EXPECT_NEAR(c[1], 4.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(dir[0]), 0.6f, 1e-6f);
    EXPECT_NEAR(std::fabs(dir[1]), 0.8f, 1e-6f);

    // The segment runs from the extreme point on the side of -direction to that on the side of
    // +direction; for two points they are the points themselves.
    const float p0[3] = {1, 2, 3}, p1[3] = {4, 6, 3};
    for (int form = 0; form < 2; ++form) {
        ASSERT_EQ(form == 0 ? CCalcFitLine().FitLineSegment(&two.list, a, b)
                            : CCalcFitLine().FitLineSegmentPtrArray(&two.refs, a, b),
                  0);
        const bool forward = dir[0] > 0; // same decomposition, same sign
        EXPECT_LT(Dist(a, forward ? p0 : p1), 1e-5f) << form;
        EXPECT_LT(Dist(b, forward ? p1 : p0), 1e-5f) << form;
    }

    // Segment ends: the first point wins equal parameters; the line stays fixed during the pass.
    Forms pts(std::vector<V>{{5, 1, 0}, {5, -1, 0}, {-2, 3, 0}, {8, 0, 0}, {8, 2, 0}});
    float s[3] = {0, 0, 0}, e[3] = {1, 0, 0};
    CCalcFitLine().CalcSegmentEnds(&pts.list, s, e);
    EXPECT_EQ(std::vector<float>(s, s + 3), (std::vector<float>{-2, 0, 0}));
    EXPECT_EQ(std::vector<float>(e, e + 3), (std::vector<float>{8, 0, 0}));

    // Principal axes of a box-shaped cloud: least spread first, largest last.
    std::vector<V> box;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k)
                box.push_back({10.0f * i, 2.0f * j, 0.5f * k});
    Forms boxForms(box);
    float centre[3], axes[9];
    ASSERT_EQ(CCalcFitLine().CalcPrincipalAxes(&boxForms.refs, centre, axes), 0);
    EXPECT_NEAR(std::fabs(axes[2]), 1.0f, 1e-5f) << "least spread: z";
    EXPECT_NEAR(std::fabs(axes[4]), 1.0f, 1e-5f) << "middle: y";
    EXPECT_NEAR(std::fabs(axes[6]), 1.0f, 1e-5f) << "largest: x";
    EXPECT_NEAR(centre[0], 20.0f, 1e-4f);
    Forms one(std::vector<V>{{1, 1, 1}});
    EXPECT_EQ(CCalcFitLine().CalcPrincipalAxes(&one.refs, centre, axes), -1);
}

TEST(FitLinePlane, CirclesAndCollinearPoints)
{
    // Evenly spaced points on a circle in z = 5: normal +-z, centre the circle's.
    std::vector<V> circle;
    for (int i = 0; i < 12; ++i)
        circle.push_back({3 + 2 * std::cos(i * kPi / 6), -1 + 2 * std::sin(i * kPi / 6), 5});
    Forms cf(circle);
    float c[3], nrm[3];
    ASSERT_EQ(CCalcFitPlane().FitPlane(&cf.list, c, nrm), 0);
    EXPECT_NEAR(std::fabs(nrm[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(c[0], 3.0f, 1e-5f);
    EXPECT_NEAR(c[1], -1.0f, 1e-5f);
    EXPECT_NEAR(c[2], 5.0f, 1e-5f);

    // Three collinear points: some unit normal perpendicular to the line.
    Forms line(std::vector<V>{{0, 0, 0}, {1, 1, 0}, {3, 3, 0}});
    ASSERT_EQ(CCalcFitPlane().FitPlanePtrs(line.ptrs, c, nrm), 0);
    EXPECT_NEAR(std::sqrt(Dot(nrm, nrm)), 1.0f, 1e-5f);
    EXPECT_NEAR(nrm[0] + nrm[1], 0.0f, 1e-5f);

    // Points on one line of the plane never give a rectangle of height 0.
    Forms row(std::vector<V>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}});
    float angle, w, h;
    ASSERT_EQ(CCalcFitPlane().FitRectangle(&row.list, c, nrm, angle, w, h), 0);
    EXPECT_GE(std::min(w, h), 0.0001f);
    EXPECT_NEAR(std::max(w, h), 5.0f, 0.05f);
}

TEST(FitLinePlane, RectanglesOfA40By10Rectangle)
{
    const std::vector<V> corners = {{-20, -5, 0}, {20, -5, 0}, {20, 5, 0}, {-20, 5, 0}};
    // Corners plus inner points, shifted so that the centre is (3, 4, 0).
    std::vector<V> pts;
    for (const V& v : corners)
        pts.push_back({v.x + 3, v.y + 4, 0});
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; j += 2)
            pts.push_back({10.0f * i + 3, 3.0f * j + 4, 0});
    Forms f(pts);
    CObjTriMesh mesh;
    for (const CQNLPt& p : f.list.m_Points)
        mesh.AddPoint(p);

    const float want[3] = {3, 4, 0};
    struct Case {
        const char* name;
        int (*fit)(Forms&, CObjTriMesh&, float*, float*, float&, float&, float&);
    } cases[] = {
        {"FitRectangle",
         [](Forms& f, CObjTriMesh&, float* c, float* n, float& a, float& w, float& h) {
             return CCalcFitPlane().FitRectangle(&f.list, c, n, a, w, h);
         }},
        {"FitMeshRectangle",
         [](Forms&, CObjTriMesh& m, float* c, float* n, float& a, float& w, float& h) {
             return CCalcFitPlane().FitMeshRectangle(&m, c, n, a, w, h);
         }},
        {"FitRectanglePtrArray",
         [](Forms& f, CObjTriMesh&, float* c, float* n, float& a, float& w, float& h) {
             return CCalcFitPlane().FitRectanglePtrArray(&f.refs, c, n, a, w, h);
         }},
    };
    for (const Case& k : cases) {
        float c[3], n[3], angle = -1, w = -1, h = -1;
        ASSERT_EQ(k.fit(f, mesh, c, n, angle, w, h), 0) << k.name;
        EXPECT_NEAR(std::fabs(n[2]), 1.0f, 1e-6f) << k.name;
        EXPECT_LT(Dist(c, want), 1e-3f) << k.name;
        // Either (0, 40, 10) or (90 degrees, 10, 40) for the searched rectangle; the aligned one
        // runs along the line direction, 0 or 180 degrees.
        const float quarter = std::fmod(angle + 0.01f, kPi / 2) - 0.01f;
        EXPECT_NEAR(quarter, 0.0f, 1e-4f) << k.name << " angle " << angle;
        const bool across = std::fabs(angle - kPi / 2) < 0.01f;
        EXPECT_NEAR(w, across ? 10.0f : 40.0f, 1e-3f) << k.name;
        EXPECT_NEAR(h, across ? 40.0f : 10.0f, 1e-3f) << k.name;
    }

    // The same rectangle turned by 30 degrees in its plane and tilted by 40 degrees about x:
    // the searched rectangle keeps its centre and sides.
    {
        const float a = 30 * kPi / 180, b = 40 * kPi / 180;
        std::vector<V> turned;
        for (const V& v : pts) {
            const float x = v.x - 3, y = v.y - 4;
            const float u = std::cos(a) * x - std::sin(a) * y, w = std::sin(a) * x + std::cos(a) * y;
            turned.push_back({u + 3, std::cos(b) * w + 4, std::sin(b) * w});
        }
        Forms t(turned);
        float c[3], n[3], angle, w, h;
        ASSERT_EQ(CCalcFitPlane().FitRectangle(&t.list, c, n, angle, w, h), 0);
        const float centre[3] = {3, 4, 0};
        EXPECT_LT(Dist(c, centre), 1e-3f);
        EXPECT_NEAR(std::max(w, h), 40.0f, 1e-2f);
        EXPECT_NEAR(std::min(w, h), 10.0f, 1e-2f);
        EXPECT_NEAR(std::fabs(n[1]), std::sin(b), 1e-5f);
    }

    // The corners of a cube spread equally in every direction: the decomposition gives the
    // same axis as the line direction and as the plane normal, which has no in-plane part.
    std::vector<V> cube;
    for (int i = 0; i < 8; ++i)
        cube.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    Forms cubeForms(cube);
    {
        float c[3] = {7, 7, 7}, n[3] = {7, 7, 7}, a = 7, w = 7, h = 7;
        EXPECT_EQ(CCalcFitPlane().FitRectanglePtrArray(&cubeForms.refs, c, n, a, w, h), 1);
        EXPECT_NEAR(c[0], 0.0f, 1e-6f) << "centre written";
        EXPECT_NEAR(std::sqrt(Dot(n, n)), 1.0f, 1e-6f) << "normal written";
        EXPECT_EQ(a, 7) << "angle not written";
        EXPECT_EQ(w, 7);
    }

    Forms two(std::vector<V>{{0, 0, 0}, {1, 0, 0}});
    float c[3] = {7, 7, 7}, n[3], a, w, h;
    EXPECT_EQ(CCalcFitPlane().FitRectanglePtrArray(&two.refs, c, n, a, w, h), -1);
    EXPECT_EQ(CCalcFitPlane().FitRectangle(&two.list, c, n, a, w, h), -1);
    EXPECT_EQ(c[0], 7);
}

TEST(FitLinePlane, PointPlaneDistance)
{
    struct Case {
        V p;
        int side;
        float distance;
        V foot;
    } cases[] = {{{1, 2, 2}, 1, 2, {1, 2, 0}}, {{1, 2, -3}, -1, 3, {1, 2, 0}}, {{4, 5, 0}, 0, 0, {4, 5, 0}}};
    const float q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    for (const Case& c : cases) {
        const float p[3] = {c.p.x, c.p.y, c.p.z};
        int side = 9;
        float foot[3], distance = -1;
        EXPECT_EQ(CCalcFitPlane().PointPlaneDistance(p, q, n, side, foot, distance), 0);
        EXPECT_EQ(side, c.side);
        EXPECT_FLOAT_EQ(distance, c.distance);
        EXPECT_EQ(std::vector<float>(foot, foot + 3), (std::vector<float>{c.foot.x, c.foot.y, c.foot.z}));
    }
}

// The occlusal plane of a real upper-jaw scan keeps its normal when the scan is moved 10 m
// from the origin: the sums are taken about the box-centred mean, not the origin.
TEST(FitLinePlane, OcclusalPlaneOfARealScanFarFromTheOrigin)
{
    QNL_REQUIRE_SHARED_DATA();
    auto mesh = LoadScan("dental/upper_ios_100k.stl");
    ASSERT_TRUE(mesh);
    // The occlusal points: the vertices in the third of the scan farthest along the normal of
    // the plane of all vertices (the tooth side of the scan).
    CObjPtCloud all;
    all.m_Points.assign(mesh->m_Points.begin(), mesh->m_Points.begin() + mesh->GetNumPoints());
    all.CalcBoundingBox();
    float c0[3], n0[3];
    ASSERT_EQ(CCalcFitPlane().FitPlane(&all, c0, n0), 0);
    float lo = 1e30f, hi = -1e30f;
    for (const CQNLPt& p : all.m_Points) {
        const float h = (p.x - c0[0]) * n0[0] + (p.y - c0[1]) * n0[1] + (p.z - c0[2]) * n0[2];
        lo = std::min(lo, h), hi = std::max(hi, h);
    }
    CObjPtCloud occlusal, moved;
    const float shift = 10000.0f / std::sqrt(3.0f); // 10 m along the diagonal
    for (const CQNLPt& p : all.m_Points) {
        const float h = (p.x - c0[0]) * n0[0] + (p.y - c0[1]) * n0[1] + (p.z - c0[2]) * n0[2];
        if (h > hi - (hi - lo) / 3) {
            occlusal.AddPoint(p);
            CQNLPt q = p;
            q.x += shift, q.y += shift, q.z += shift;
            moved.AddPoint(q);
        }
    }
    ASSERT_GT(occlusal.GetNumPoints(), 1000);
    occlusal.CalcBoundingBox();
    moved.CalcBoundingBox();
    float c1[3], n1[3], c2[3], n2[3];
    ASSERT_EQ(CCalcFitPlane().FitPlane(&occlusal, c1, n1), 0);
    ASSERT_EQ(CCalcFitPlane().FitPlane(&moved, c2, n2), 0);
    const float angle = std::acos(std::min(1.0f, std::fabs(Dot(n1, n2)))) * 180.0f / kPi;
    EXPECT_LT(angle, 0.05f) << "degrees between the normals at home and 10 m away";
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(c2[k] - shift, c1[k], 0.01f);

    std::vector<CQNLPt*> ptrs;
    for (CQNLPt& p : moved.m_Points)
        ptrs.push_back(&p);
    ASSERT_EQ(CCalcFitPlane().FitPlanePtrs(ptrs, c2, n2), 0);
    EXPECT_LT(std::acos(std::min(1.0f, std::fabs(Dot(n1, n2)))) * 180.0f / kPi, 0.05f);
}
