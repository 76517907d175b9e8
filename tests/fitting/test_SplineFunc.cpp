#include <gtest/gtest.h>

#include <cmath>

#include "fitting/CQNLSplineFunc.h"
#include "objects/CObjSplineCurve.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

TEST(SplineFunc, InterpolatesThroughThePointsWithContinuousDirection)
{
    CQNLSplineFunc f;
    CObjSplineCurve c;
    CObjPtCloud pl;
    RandomPolyline(pl, 7, 2);
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), 0);
    ASSERT_EQ(c.m_ControlPoints.GetNumPoints(), 3 * 6 + 1);
    ASSERT_EQ(c.m_Knots.size(), 3u * 6 + 5);
    EXPECT_EQ(c.GetDegree(), 3);
    EXPECT_EQ(c.m_ControlPoints.m_Points[0].colour, pl.m_Points[0].colour) << "end records copied";
    // Chord-length knots; the curve passes through every point at its knot, and the control
    // points around each inner point are collinear with it (C1).
    double total = 0;
    for (int k = 0; k < 6; ++k)
        total += Dist(pl.m_Points[k], pl.m_Points[k + 1]);
    double acc = 0;
    for (int k = 0; k < 7; ++k) {
        const float u = static_cast<float>(acc / total);
        float x, y, z;
        c.Evaluate(k == 6 ? 1.0f : u, x, y, z);
        EXPECT_NEAR(x, pl.m_Points[k].x, 1e-4);
        EXPECT_NEAR(y, pl.m_Points[k].y, 1e-4);
        EXPECT_NEAR(z, pl.m_Points[k].z, 1e-4);
        if (k > 0 && k < 6) {
            EXPECT_NEAR(c.m_Knots[3 * k + 1], u, 1e-6);
            const CQNLPt& a = c.m_ControlPoints.m_Points[3 * k - 1];
            const CQNLPt& m = c.m_ControlPoints.m_Points[3 * k];
            const CQNLPt& b = c.m_ControlPoints.m_Points[3 * k + 1];
            const double ux = m.x - a.x, uy = m.y - a.y, uz = m.z - a.z;
            const double vx = b.x - m.x, vy = b.y - m.y, vz = b.z - m.z;
            const double cross = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
            EXPECT_LT(cross, 1e-4 * std::hypot(ux, uy, uz) * std::hypot(vx, vy, vz) + 1e-6);
            EXPECT_GT(ux * vx + uy * vy + uz * vz, 0.0);
        }
        if (k < 6)
            acc += Dist(pl.m_Points[k], pl.m_Points[k + 1]);
    }
}

TEST(SplineFunc, EndConditionsAndDegenerateInput)
{
    CQNLSplineFunc f;
    CObjSplineCurve c;
    CObjPtCloud pl;
    SetPoints(pl, {{0, 0, 0}, {3, 0, 0}});
    const float up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, up, down), 0);
    const auto& C = c.m_ControlPoints.m_Points;
    EXPECT_FLOAT_EQ(C[1].y, 1.0f) << "start point + tangent x chord / 3";
    EXPECT_FLOAT_EQ(C[2].y, 1.0f) << "end point - tangent x chord / 3";
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(C[1].x, 1.0f) << "without a start tangent: along the first chord";
    EXPECT_FLOAT_EQ(C[2].x, 2.0f) << "without an end tangent: midpoint of the end and C[1]";

    // Fewer than two distinct points: -1 and an empty spline; repeated points count once.
    SetPoints(pl, {{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), -1);
    EXPECT_EQ(c.m_ControlPoints.GetNumPoints(), 0);
    pl.Clear();
    EXPECT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), -1);
    SetPoints(pl, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    pl.m_Points[4].colour = 0x77;
    ASSERT_EQ(f.InterpolateCurve(&pl, &c, nullptr, nullptr), 0);
    EXPECT_EQ(c.m_ControlPoints.GetNumPoints(), 7);
    EXPECT_EQ(c.m_ControlPoints.m_Points[6].colour, 0x77) << "the last record ends the curve";
}
