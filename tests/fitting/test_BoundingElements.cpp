// The dense simplex on small programs with known optima and each of its failures, and the
// bounding elements of shapes with known circles and boxes and of a real scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <vector>
#include <cmath>
#include <memory>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CBoundingElements.h"
#include "fitting/minmax/CSimplex.h"
#include "objects/CObjPointCloud.h"
#include "tests/fitting/FitFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"
#include "tests/support/TestSupport.h"

namespace {

// A program from rows {b, a1 .. an} meaning sum(a x) ? b; row 0 gives the objective's c.
std::unique_ptr<CMathFloatMatrix> Program(const std::vector<std::vector<float>>& rows)
{
    const int r = static_cast<int>(rows.size()), c = static_cast<int>(rows[0].size());
    auto out = std::make_unique<CMathFloatMatrix>(r, c);
    CMathFloatMatrix& m = *out;
    for (int i = 0; i < r; ++i) {
        m(i, 0) = rows[i][0];
        for (int j = 1; j < c; ++j)
            m(i, j) = i == 0 ? rows[i][j] : -rows[i][j];
    }
    return out;
}

TEST(Simplex, EpsilonIsCappedAtOneHundredth)
{
    CSimplex s;
    EXPECT_FLOAT_EQ(s.GetEpsilon(), 1e-4f);
    for (auto [in, out] : {std::pair{0.5f, 0.01f}, {0.0f, 0.0f}, {0.001f, 0.001f}}) {
        s.SetEpsilon(in);
        EXPECT_EQ(s.GetEpsilon(), out) << in;
    }
}

TEST(Simplex, SolvesProgramsWithKnownOptima)
{
    CSimplex s;
    {
        // Less-or-equal rows only: max x1 + x2, x1 + 2 x2 <= 4, 3 x1 + x2 <= 6.
        auto p = Program({{0, 1, 1}, {4, 1, 2}, {6, 3, 1}});
        CMathFloatVector x(2);
        float z = 0.0f;
        EXPECT_EQ(s.Solve(p.get(), 0, 2, 0, 0, &x, &z), 0);
        EXPECT_NEAR(x[0], 1.6f, 1e-5f);
        EXPECT_NEAR(x[1], 1.2f, 1e-5f);
        EXPECT_NEAR(z, 2.8f, 1e-5f);
    }
    {
        // All three kinds of row: max x1 + x2 + 3 x3 - x4 / 2.
        auto p = Program({{0, 1, 1, 3, -0.5f},
                                      {740, 1, 0, 2, 0},
                                      {0, 0, 2, 0, -7},
                                      {0.5f, 0, 1, -1, 2},
                                      {9, 1, 1, 1, 1}});
        CMathFloatVector x(4);
        float z = 0.0f;
        EXPECT_EQ(s.Solve(p.get(), 0, 2, 1, 1, &x, &z), 0);
        const float want[4] = {0.0f, 3.325f, 4.725f, 0.95f};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(x[k], want[k], 1e-4f) << k;
        EXPECT_NEAR(z, 17.025f, 1e-4f);
    }
    {
        // A free variable: min x2 with x2 >= x1 - 3 and x2 >= 5 - x1 (x1 of any sign) at (4, 1);
        // the rows' right-hand sides have both signs.
        auto p = Program({{0, 0, -1}, {-3, -1, 1}, {5, 1, 1}});
        CMathFloatVector x(2);
        float z = 0.0f;
        EXPECT_EQ(s.Solve(p.get(), 1, 0, 2, 0, &x, &z), 0);
        EXPECT_NEAR(x[0], 4.0f, 1e-5f);
        EXPECT_NEAR(x[1], 1.0f, 1e-5f);
        EXPECT_NEAR(z, -1.0f, 1e-5f);
    }
    {
        // Three free variables on less-or-equal rows: max 0.3 x1 - 0.5 x2 + 0.8 x3 in the box
        // -1.2 <= x1 <= 1.1, -1.4 <= x2 <= 1.3, -1.6 <= x3 <= 1.5, at (1.1, -1.4, 1.5) with
        // 2.23 (the eliminated variables' constant included).
        auto p = Program({{0, 0.3f, -0.5f, 0.8f},
                          {1.1f, 1, 0, 0}, {1.2f, -1, 0, 0},
                          {1.3f, 0, 1, 0}, {1.4f, 0, -1, 0},
                          {1.5f, 0, 0, 1}, {1.6f, 0, 0, -1}});
        CMathFloatVector x(3);
        float z = 0.0f;
        EXPECT_EQ(s.Solve(p.get(), 3, 6, 0, 0, &x, &z), 0);
        const float want[3] = {1.1f, -1.4f, 1.5f};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(x[k], want[k], 1e-5f) << k;
        EXPECT_NEAR(z, 2.23f, 1e-5f);
    }
}

TEST(Simplex, FailuresAreReturnedAndLogged)
{
    CMonitorLogCapture log;
    CSimplex s;
    s.m_pMonitor = CQNLMonitor::GetInstance();
    struct Case {
        std::vector<std::vector<float>> rows;
        int free, le, ge, eq, result;
        const char* line;
    };
    const Case cases[] = {
        {{{0, 1, 0}, {1, 1, -1}}, 0, 1, 0, 0, CSimplex::kUnbounded, "Simplex: Objective function unbounded\n"},
        {{{0, 1}, {1, 1}, {2, 1}}, 0, 1, 1, 0, CSimplex::kInfeasible, "Simplex: No solution satisfies constraints\n"},
        {{{0, 1}, {1, 1}}, 0, 2, 0, 0, CSimplex::kBadInput, "Simplex: Bad input values\n"},
        // The free variable has no coefficient in any inequality.
        {{{0, 1, 1}, {1, 0, 1}}, 1, 1, 0, 0, CSimplex::kReductionFailed, "Simplex: Matrix reduction failed\n"},
    };
    for (const Case& c : cases) {
        auto p = Program(c.rows);
        CMathFloatVector x(p->GetCols() - 1);
        float z = 7.0f;
        EXPECT_EQ(s.Solve(p.get(), c.free, c.le, c.ge, c.eq, &x, &z), c.result) << c.line;
        EXPECT_TRUE(log.Has(c.line)) << c.line;
    }
}

// How many point coordinates lie outside the fitted box (1e-3 mm of slack), measured along the
// box's own axes.
int CoordinatesOutsideBox(const CObjPointCloud& cloud, const float* centre, const float* angles, const float* sizes)
{
    float R[9];
    CBoundingElements::BoxRotation(angles, R, nullptr, nullptr, nullptr);
    int outside = 0;
    for (const CQNLPoint* p : cloud.m_Points)
        for (int j = 0; j < 3; ++j) {
            const float q = R[3 * j] * (p->x - centre[0]) + R[3 * j + 1] * (p->y - centre[1]) +
                            R[3 * j + 2] * (p->z - centre[2]);
            outside += std::fabs(q) > 0.5f * sizes[j] + 1e-3f ? 1 : 0;
        }
    return outside;
}

// Points on the outline of a regular hexagon of circumradius 5 about (1, 2, 3), in a tilted
// plane: 60 per edge, corners and edge midpoints among them.
std::unique_ptr<CObjPointCloud> Hexagon()
{
    auto cloud = std::make_unique<CObjPointCloud>(0, true);
    const float u[3] = {0.8f, 0.6f, 0.0f}, v[3] = {-0.36f, 0.48f, 0.8f};
    for (int e = 0; e < 6; ++e) {
        const float a0 = 1.0471976f * e, a1 = 1.0471976f * (e + 1);
        for (int k = 0; k < 60; ++k) {
            const float t = k / 60.0f;
            const float x = 5.0f * ((1 - t) * std::cos(a0) + t * std::cos(a1));
            const float y = 5.0f * ((1 - t) * std::sin(a0) + t * std::sin(a1));
            cloud->AddPoint(1 + x * u[0] + y * v[0], 2 + x * u[1] + y * v[1], 3 + x * u[2] + y * v[2]);
        }
    }
    cloud->CalcBoundingBox();
    return cloud;
}

TEST(BoundingElements, CirclesOfARegularHexagon)
{
    auto cloud = Hexagon();
    CBoundingElements b;
    float normal[3], centre[3], radius = 0.0f;
    ASSERT_EQ(b.FitOuterCircle(cloud.get(), normal, centre, &radius), 0);
    EXPECT_NEAR(radius, 5.0f, 1e-3f);
    const float want[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(centre[i], want[i], 1e-3f) << i;
    EXPECT_NEAR(normal[0] * 0.8f + normal[1] * 0.6f, 0.0f, 1e-3f);
    EXPECT_NEAR(normal[0] * -0.36f + normal[1] * 0.48f + normal[2] * 0.8f, 0.0f, 1e-3f);
    ASSERT_EQ(b.FitInnerCircle(cloud.get(), normal, centre, &radius), 0);
    EXPECT_NEAR(radius, 5.0f * std::cos(0.5235988f), 1e-3f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(centre[i], want[i], 1e-3f) << i;
}

TEST(BoundingElements, BoxOfATurnedCuboid)
{
    // Surface points of a 4 x 6 x 10 cuboid turned by (0.3, -0.2, 0.5) about (1, 2, 3).
    const float angles[3] = {0.3f, -0.2f, 0.5f}, half[3] = {2, 3, 5}, c[3] = {1, 2, 3};
    float R[9];
    CBoundingElements::BoxRotation(angles, R, nullptr, nullptr, nullptr);
    CObjPointCloud cloud(0, true);
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j) {
                float q[3];
                const int axis = face / 2, a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                q[axis] = face % 2 ? half[axis] : -half[axis];
                q[a1] = half[a1] * (i / 3.0f - 1.0f);
                q[a2] = half[a2] * (j / 3.0f - 1.0f);
                // World point c + R^T q.
                cloud.AddPoint(c[0] + R[0] * q[0] + R[3] * q[1] + R[6] * q[2],
                               c[1] + R[1] * q[0] + R[4] * q[1] + R[7] * q[2],
                               c[2] + R[2] * q[0] + R[5] * q[1] + R[8] * q[2]);
            }
    cloud.CalcBoundingBox();
    float centre[3], turned[3], sizes[3];
    CBoundingElements b;
    ASSERT_EQ(b.FitEnclosingBox(&cloud, centre, turned, sizes), 0);
    float sorted[3] = {sizes[0], sizes[1], sizes[2]};
    std::sort(sorted, sorted + 3);
    EXPECT_NEAR(sorted[0] * sorted[1] * sorted[2], 240.0f, 240.0f * 0.005f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(centre[i], c[i], 0.05f) << i;
    // Every point lies in the box found.
    float Rb[9];
    CBoundingElements::BoxRotation(turned, Rb, nullptr, nullptr, nullptr);
    for (const CQNLPoint* p : cloud.m_Points)
        for (int j = 0; j < 3; ++j) {
            const float q = Rb[3 * j] * (p->x - centre[0]) + Rb[3 * j + 1] * (p->y - centre[1]) +
                            Rb[3 * j + 2] * (p->z - centre[2]);
            EXPECT_LE(std::fabs(q), 0.5f * sizes[j] + 1e-4f);
        }
}

// The box of a scan's 50,000 vertices and the outer circle of its occlusal layer: all ten steps
// solve (in a float tableau the box program of the second step came out unbounded), the box is
// clearly smaller than the axis-aligned one and holds every vertex, the circle every point.
TEST(BoundingElements, ElementsOfARealScan)
{
    auto mesh = fitfix::LoadScan("dental/upper_ios_100k.stl");
    if (!mesh)
        GTEST_SKIP() << "dental/upper_ios_100k.stl is not in the shared data folder";
    CObjPointCloud vertices(0, true), layer(0, true);
    float lowest = mesh->m_Points[0].z;
    for (const CQNLPt& p : mesh->m_Points)
        lowest = std::min(lowest, p.z);
    for (const CQNLPt& p : mesh->m_Points) {
        vertices.AddPoint(p.x, p.y, p.z);
        if (p.z < lowest + 4.0f)
            layer.AddPoint(p.x, p.y, p.z);
    }
    vertices.CalcBoundingBox();
    layer.CalcBoundingBox();
    CMonitorLogCapture log;
    CBoundingElements b;
    float centre[3], angles[3], sizes[3];
    ASSERT_EQ(b.FitEnclosingBox(&vertices, centre, angles, sizes), 0);
    EXPECT_TRUE(log.Has("  9: c = "));
    float box[6];
    vertices.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_LT(sizes[0] * sizes[1] * sizes[2], 0.95f * (box[1] - box[0]) * (box[3] - box[2]) * (box[5] - box[4]));
    EXPECT_EQ(CoordinatesOutsideBox(vertices, centre, angles, sizes), 0);

    float normal[3], radius = 0.0f;
    ASSERT_EQ(b.FitOuterCircle(&layer, normal, centre, &radius), 0);
    EXPECT_TRUE(log.Has("  9: result: Center = "));
    float farthest = 0.0f;
    for (const CQNLPoint* p : layer.m_Points) {
        const float d[3] = {p->x - centre[0], p->y - centre[1], p->z - centre[2]};
        const float h = d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2];
        farthest = std::max(farthest, std::sqrt(std::max(0.0f, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - h * h)));
    }
    // Measured in space about the normal given out, within a thousandth.
    EXPECT_NEAR(farthest, radius, 1e-3f * radius);
}

// The volume of a box close to the smallest that holds the points, found without the linear
// programs: the points outermost along 500 directions spread over the sphere stand for the
// hull; 3,000 random turns of the box are tried on them, and the best eight are refined by
// turning about each box axis in steps from 8 degrees down to 1/64 degree. The volume is
// that of the tight box of all points in the best turn, so the smallest box is no larger.
float NearMinimalBoxVolume(CObjPointCloud& cloud)
{
    std::vector<std::array<float, 3>> hull;
    std::vector<int> taken(cloud.m_Points.size(), 0);
    const int kDirections = 500;
    for (int i = 0; i < kDirections; ++i) {
        const float z = 1.0f - 2.0f * (i + 0.5f) / kDirections, r = std::sqrt(1.0f - z * z);
        const float phi = 2.39996323f * static_cast<float>(i);
        const float d[3] = {r * std::cos(phi), r * std::sin(phi), z};
        size_t best = 0;
        float most = -1e30f;
        for (size_t k = 0; k < cloud.m_Points.size(); ++k) {
            float p[3];
            cloud.m_Points[k]->GetCoords(p[0], p[1], p[2]);
            const float h = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
            if (h > most) {
                most = h;
                best = k;
            }
        }
        if (!taken[best]++) {
            float p[3];
            cloud.m_Points[best]->GetCoords(p[0], p[1], p[2]);
            hull.push_back({p[0], p[1], p[2]});
        }
    }
    const auto volume = [&hull](const float* angles) {
        float R[9];
        CBoundingElements::BoxRotation(angles, R, nullptr, nullptr, nullptr);
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (const auto& p : hull)
            for (int j = 0; j < 3; ++j) {
                const float q = R[3 * j] * p[0] + R[3 * j + 1] * p[1] + R[3 * j + 2] * p[2];
                lo[j] = std::min(lo[j], q);
                hi[j] = std::max(hi[j], q);
            }
        return (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
    };
    std::vector<std::pair<float, std::array<float, 3>>> turns;
    unsigned seed = 2024;
    const auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 3000; ++i) {
        const std::array<float, 3> a = {6.2831853f * uniform(), std::asin(2.0f * uniform() - 1.0f),
                                        6.2831853f * uniform()};
        turns.push_back({volume(a.data()), a});
    }
    std::sort(turns.begin(), turns.end());
    float best = 1e30f, bestAngles[3] = {0, 0, 0};
    for (int t = 0; t < 8; ++t) {
        std::array<float, 3> a = turns[static_cast<size_t>(t)].second;
        float v = turns[static_cast<size_t>(t)].first;
        for (float step = 8.0f * 0.0174533f; step > 0.0174533f / 64.0f; step *= 0.5f)
            for (bool better = true; better;) {
                better = false;
                for (int axis = 0; axis < 3; ++axis)
                    for (float sign : {1.0f, -1.0f}) {
                        std::array<float, 3> b = a;
                        b[static_cast<size_t>(axis)] += sign * step;
                        const float w = volume(b.data());
                        if (w < v) {
                            v = w;
                            a = b;
                            better = true;
                        }
                    }
            }
        if (v < best) {
            best = v;
            std::copy(a.begin(), a.end(), bestAngles);
        }
    }
    hull.clear();
    for (const CQNLPoint* point : cloud.m_Points) {
        float p[3];
        point->GetCoords(p[0], p[1], p[2]);
        hull.push_back({p[0], p[1], p[2]});
    }
    return volume(bestAngles);
}

class BoxOfEveryScan : public ::testing::TestWithParam<const char*> {};

TEST_P(BoxOfEveryScan, ComesWithinFivePercentOfTheSmallestBox)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan(GetParam());
    ASSERT_NE(scan, nullptr) << GetParam();
    CObjPointCloud vertices(0, true);
    for (const CQNLPt& p : scan->m_Points)
        vertices.AddPoint(p.x, p.y, p.z);
    vertices.CalcBoundingBox();
    CBoundingElements b;
    float centre[3], angles[3], sizes[3];
    ASSERT_EQ(b.FitEnclosingBox(&vertices, centre, angles, sizes), 0);
    const float fitted = sizes[0] * sizes[1] * sizes[2];
    const float smallest = NearMinimalBoxVolume(vertices);
    std::cout << "[ box      ] " << GetParam() << " " << fitted << " against " << smallest << " mm3" << std::endl;
    EXPECT_LE(fitted, 1.05f * smallest);
    EXPECT_EQ(CoordinatesOutsideBox(vertices, centre, angles, sizes), 0);
}

INSTANTIATE_TEST_SUITE_P(Dental, BoxOfEveryScan, ::testing::ValuesIn(sections::kDentalScans), sections::ScanTestName);

TEST(BoundingElements, FewerThanThreePointsFail)
{
    CMonitorLogCapture log;
    CObjPointCloud two(0, true);
    two.AddPoint(0, 0, 0);
    two.AddPoint(1, 0, 0);
    CBoundingElements b;
    float out[3] = {7, 7, 7}, angles[3] = {7, 7, 7}, sizes[3] = {7, 7, 7}, radius = 7.0f;
    EXPECT_EQ(b.FitOuterCircle(&two, out, out, &radius), 1);
    EXPECT_EQ(b.FitInnerCircle(&two, out, out, &radius), 1);
    EXPECT_EQ(b.FitEnclosingBox(&two, out, angles, sizes), 1);
    EXPECT_EQ(radius, 7.0f);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(sizes[2], 7.0f);
    EXPECT_TRUE(log.Has("**Start fit outer circle**\n"));
    EXPECT_TRUE(log.Has("**Start fit minimum enclsoing box**\n"));
}

} // namespace
