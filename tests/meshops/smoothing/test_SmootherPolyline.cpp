#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "meshops/smoothing/CQNLSmoother.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// A circle of n points with a seeded radial wobble, coloured and marked, unit normals.
void NoisyCircle(CObjPtCloud& pl, int n, unsigned seed)
{
    Circle(pl, n, 10.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> wobble(-0.5f, 0.5f);
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = pl.m_Points[i];
        const float w = 1.0f + wobble(rng) / 10.0f;
        p.x *= w;
        p.y *= w;
        p.z = wobble(rng);
        p.colour = 0x010101 * i;
        p.state = i % 3 - 1;
    }
}

double MaxMove(const CObjPtCloud& a, const CObjPtCloud& b)
{
    double m = 0;
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        m = std::max(m, Dist(a.m_Points[i], b.m_Points[i]));
    return m;
}

} // namespace

TEST(SmootherPolyline, MeanOfARegularPolygonShrinksItUniformly)
{
    // One unlimited mean pass over 2b + 1 points of a regular n-gon of radius r moves every
    // point to radius r (1 + 2 sum_{k=1..b} cos(2 pi k / n)) / (2b + 1), keeping its angle.
    CQNLSmoother sm;
    for (int b : {1, 3, 6}) {
        CObjPtCloud pl, out;
        Circle(pl, 40, 5.0f);
        sm.SmoothPolyline(&pl, 1, b, 1, &out, 1, -1.0f);
        double sum = 1;
        for (int k = 1; k <= b; ++k)
            sum += 2 * std::cos(2 * kPi * k / 40);
        const double r = 5.0 * sum / (2 * b + 1);
        ASSERT_EQ(out.GetNumPoints(), 40) << "a closed polyline stays closed: no point added";
        for (int i = 0; i < 40; ++i) {
            const CQNLPt& p = out.m_Points[i];
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-4);
            const CQNLPt& q = pl.m_Points[i]; // same direction from the centre
            EXPECT_NEAR(p.x * q.y - p.y * q.x, 0.0, 1e-4);
            EXPECT_GT(p.x * q.x + p.y * q.y, 0.0f);
            // Outward normals stay outward and of unit length.
            EXPECT_NEAR(p.nx * p.x + p.ny * p.y, r, 1e-4);
        }
        // Open, the windows shrink towards the ends: the ends stay exactly, point 1 averages 3.
        sm.SmoothPolyline(&pl, 1, b, 0, &out, 1, -1.0f);
        EXPECT_EQ(out.m_Points[0].x, pl.m_Points[0].x);
        EXPECT_EQ(out.m_Points[0].y, pl.m_Points[0].y);
        EXPECT_EQ(out.m_Points[39].x, pl.m_Points[39].x);
        EXPECT_EQ(out.m_Points[39].y, pl.m_Points[39].y);
        EXPECT_NEAR(out.m_Points[1].x, (pl.m_Points[0].x + pl.m_Points[1].x + pl.m_Points[2].x) / 3, 1e-5);
    }
}

TEST(SmootherPolyline, OpenEndsStayAndPointRecordsKeepColourAndState)
{
    CQNLSmoother sm;
    CObjPtCloud pl;
    NoisyCircle(pl, 60, 3);
    for (int type : {1, 2}) {
        for (int closed : {0, 1}) {
            CObjPtCloud out;
            out.SetName("result");
            sm.SmoothPolyline(&pl, type, 3, closed, &out, 5, -1.0f);
            ASSERT_EQ(out.GetNumPoints(), 60);
            EXPECT_EQ(out.GetName(), "result");
            EXPECT_GT(MaxMove(pl, out), 0.01);
            for (int i = 0; i < 60; ++i) {
                EXPECT_EQ(out.m_Points[i].colour, pl.m_Points[i].colour);
                EXPECT_EQ(out.m_Points[i].state, pl.m_Points[i].state);
            }
            if (!closed) {
                EXPECT_EQ(Dist(out.m_Points[0], pl.m_Points[0]), 0.0);
                EXPECT_EQ(Dist(out.m_Points[59], pl.m_Points[59]), 0.0);
            } else {
                EXPECT_GT(Dist(out.m_Points[0], pl.m_Points[0]), 0.0) << "closed: the ends are smoothed too";
            }
        }
    }
    // In place, the polyline's box follows the new points.
    CObjPtCloud copy(pl);
    sm.SmoothPolyline(&pl, 1, 2, 1, &pl, 3, -1.0f);
    EXPECT_GT(MaxMove(copy, pl), 0.01);
    float b[6];
    pl.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    float xmax = pl.m_Points[0].x;
    for (const CQNLPt& p : pl.m_Points)
        xmax = std::max(xmax, p.x);
    EXPECT_EQ(b[1], xmax);
}

TEST(SmootherPolyline, WindowOfAllPointsAndTooFewPoints)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {1, 3, 3}, {0, 1, 2}});
    sm.SmoothPolyline(&pl, 1, 2, 1, &out, 1, -1.0f);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_NEAR(p.x, 1.8f, 1e-6);
        EXPECT_NEAR(p.y, 1.2f, 1e-6);
        EXPECT_NEAR(p.z, 1.0f, 1e-6);
    }
    // Four points cannot hold a window of five: the destination is not written.
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    SetPoints(out, {{9, 9, 9}});
    sm.SmoothPolyline(&pl, 1, 2, 1, &out, 3, -1.0f);
    sm.SmoothPolylineNormals(&pl, 1, 2, 1, &out, 3, -1.0f);
    ASSERT_EQ(out.GetNumPoints(), 1);
    EXPECT_EQ(out.m_Points[0].x, 9.0f);
    // The median with b = 0 and any filter with 0 passes copy the positions.
    NoisyCircle(pl, 20, 1);
    for (int type : {1, 2}) {
        sm.SmoothPolyline(&pl, 2, 0, 1, &out, 4, -1.0f);
        EXPECT_EQ(MaxMove(pl, out), 0.0);
        sm.SmoothPolyline(&pl, type, 3, 1, &out, 0, -1.0f);
        EXPECT_EQ(MaxMove(pl, out), 0.0);
    }
    // A single point with b = 0 is its own mean; an empty list holds no window of one point
    // and leaves the destination alone.
    SetPoints(pl, {{1, 2, 3}});
    sm.SmoothPolyline(&pl, 1, 0, 1, &out, 2, -1.0f);
    ASSERT_EQ(out.GetNumPoints(), 1);
    EXPECT_EQ(out.m_Points[0].z, 3.0f);
    pl.Clear();
    sm.SmoothPolyline(&pl, 1, 0, 0, &out, 2, -1.0f);
    EXPECT_EQ(out.GetNumPoints(), 1);
}

TEST(SmootherPolyline, MovementLimit)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    NoisyCircle(pl, 50, 7);
    sm.SmoothPolyline(&pl, 1, 4, 1, &out, 5, 0.0f);
    EXPECT_EQ(MaxMove(pl, out), 0.0) << "limit 0: no point moves";

    // A limit of 1 over 10 passes is 10 single passes of at most 0.1 each.
    sm.SmoothPolyline(&pl, 1, 4, 1, &out, 10, 1.0f);
    CObjPtCloud step(pl), prev;
    for (int pass = 0; pass < 10; ++pass) {
        prev = step;
        sm.SmoothPolyline(&step, 1, 4, 1, &step, 1, 0.1f);
        EXPECT_LE(MaxMove(prev, step), 0.1 + 1e-6);
    }
    EXPECT_EQ(MaxMove(step, out), 0.0);
    EXPECT_LE(MaxMove(pl, out), 1.0 + 1e-5);
    EXPECT_GT(MaxMove(pl, out), 0.2);

    // The median ignores the limit.
    CObjPtCloud med;
    sm.SmoothPolyline(&pl, 2, 4, 1, &med, 1, 0.0f);
    EXPECT_GT(MaxMove(pl, med), 0.01);
}

TEST(SmootherPolyline, MedianIsComponentWise)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 5, 1}, {3, 0, 9}, {7, 6, 4}, {1, 2, 3}, {2, 8, 0}});
    sm.SmoothPolyline(&pl, 2, 1, 0, &out, 1, -1.0f);
    // Point 1: window points 0..2 -> median x of {0, 3, 7} = 3, y of {5, 0, 6} = 5, z of {1, 9, 4} = 4.
    EXPECT_EQ(out.m_Points[1].x, 3.0f);
    EXPECT_EQ(out.m_Points[1].y, 5.0f);
    EXPECT_EQ(out.m_Points[1].z, 4.0f);
    // Point 2: window points 1..3 -> x of {3, 7, 1}, y of {0, 6, 2}, z of {9, 4, 3}.
    EXPECT_EQ(out.m_Points[2].x, 3.0f);
    EXPECT_EQ(out.m_Points[2].y, 2.0f);
    EXPECT_EQ(out.m_Points[2].z, 4.0f);
}

TEST(SmootherPolyline, NormalsAreFilteredOnlyWhenAllAreUnitLength)
{
    CQNLSmoother sm;
    CObjPtCloud pl, out;
    Circle(pl, 12, 3.0f);
    const float s = std::sqrt(0.95f);
    for (CQNLPt& p : pl.m_Points) { // squared length 0.95: still filtered
        p.nx *= s;
        p.ny *= s;
    }
    sm.SmoothPolylineNormals(&pl, 1, 1, 1, &out, 1, -1.0f);
    ASSERT_EQ(out.GetNumPoints(), 12);
    for (int i = 0; i < 12; ++i) {
        const CQNLPt& p = out.m_Points[i];
        EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1.0, 1e-6);
        EXPECT_NEAR(std::atan2(p.ny, p.nx), std::atan2(pl.m_Points[i].ny, pl.m_Points[i].nx), 1e-5);
        EXPECT_EQ(p.x, pl.m_Points[i].x) << "positions untouched";
    }

    // One zero normal blocks the normal filtering of the whole polyline, not the positions.
    pl.m_Points[5].nx = pl.m_Points[5].ny = 0;
    sm.SmoothPolyline(&pl, 1, 1, 1, &out, 2, -1.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out.m_Points[i].nx, pl.m_Points[i].nx);
    EXPECT_GT(MaxMove(pl, out), 0.01);

    // The limit applies to the change of the normal vector before normalising: a 90 degree
    // kink filtered with limit 0.1 turns each normal only slightly.
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    pl.m_Points[0].nz = 1;
    pl.m_Points[1].nz = 1;
    pl.m_Points[2].ny = 1;
    sm.SmoothPolylineNormals(&pl, 1, 1, 1, &out, 1, 0.1f);
    const CQNLPt& p = out.m_Points[1];
    // Mean (0, 1/3, 2/3) minus (0, 0, 1) has length 0.471; pulled to 0.1 along it, normalised.
    const double dy = 0.1 * (1.0 / 3) / 0.4714, dz = 1 - 0.1 * (1.0 / 3) / 0.4714;
    EXPECT_NEAR(p.ny, dy / std::hypot(dy, dz), 1e-3);
    EXPECT_NEAR(p.nz, dz / std::hypot(dy, dz), 1e-3);

    // In place the grid stays (only normals changed).
    Circle(pl, 12, 3.0f);
    pl.UpdateGrid(1.0f);
    sm.SmoothPolylineNormals(&pl, 1, 2, 1, &pl, 2, -1.0f);
    EXPECT_NE(pl.GetGrid(), nullptr);
}

TEST(SmootherPolyline, WindowRoutines)
{
    CQNLSmoother sm;
    const std::vector<float> x = {0, 1, 2, 3, 4, 5}, y(6, 0.0f), z(6, 1.0f);
    std::vector<float> wx, wy, wz;
    sm.GatherWindow(0, 1, 2, x, y, z, wx, wy, wz);
    EXPECT_EQ(wx, (std::vector<float>{4, 5, 0, 1, 2}));
    sm.GatherWindow(1, 0, 2, x, y, z, wx, wy, wz);
    EXPECT_EQ(wx, (std::vector<float>{0, 1, 2}));
    sm.GatherWindow(5, 0, 2, x, y, z, wx, wy, wz);
    EXPECT_EQ(wx, (std::vector<float>{5}));
    sm.GatherWindow(3, 0, 2, x, y, z, wx, wy, wz);
    EXPECT_EQ(wx, (std::vector<float>{1, 2, 3, 4, 5}));
    float m[3];
    sm.WindowMean(wx, wy, wz, -1.0f, m);
    EXPECT_EQ(m[0], 3.0f);
    const std::vector<float> ax = {0, 0, 6}, ay = {0, 0, 0}, az = {0, 0, 0};
    sm.WindowMean(ax, ay, az, 1.5f, m); // mean 2 from the middle 0: pulled back to 1.5
    EXPECT_FLOAT_EQ(m[0], 1.5f);
    sm.WindowMean(ax, ay, az, 3.0f, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
}
