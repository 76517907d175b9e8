// Vector basics, point-line and point-segment distances, and the finite cylinder measures.

#include "MathCoreTest.h"

namespace {
// The tests share one const object, so they can call only its const members. Results come back as
// return values or through arrays and variables the test owns.
const CQNLMathCore math;
}

TEST(MathCoreVectors, NormalizeAndZeroVector)
{
    float x = 3, y = 0, z = 4;
    // 3, 0, 4 has length 5, so the components become 3/5, 0 and 4/5, in place. Success is 0, not a
    // true value.
    EXPECT_EQ(math.Normalize(x, y, z), 0);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(z, 0.8f);
    x = y = z = 0;
    EXPECT_EQ(math.Normalize(x, y, z), -1);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    // So short that its squared length underflows: treated as the zero vector, never NaN.
    x = 1e-30f, y = 0, z = 0;
    // 1e-30 squared is 1e-60, far below the smallest float, so the squared length is 0. The call
    // must also clear x, not just leave the tiny value there.
    EXPECT_EQ(math.Normalize(x, y, z), -1);
    EXPECT_EQ(x, 0.0f);
}

TEST(MathCoreVectors, SmallBasics)
{
    const Vec3 A{0, 0, 0}, B{4, 0, 0}, C{0, 8, 0};
    float out[3];
    // The weights belong to B and C, and A takes the rest: 0.25 * 4 = 1 in x and 0.5 * 8 = 4 in y,
    // with 0.25 left for A.
    math.BarycentricPoint(A.data(), B.data(), C.data(), 0.25f, 0.5f, out);
    EXPECT_TRUE(VecNear(out, {1, 4, 0}));
    EXPECT_FLOAT_EQ(math.Determinant3(1, 2, 3, 0, 1, 4, 5, 6, 0), 1.0f);
    EXPECT_FLOAT_EQ(math.SquaredDistance(B.data(), C.data()), 80.0f);
    math.TriangleNormal(A.data(), B.data(), C.data(), out);
    EXPECT_TRUE(VecNear(out, {0, 0, 1}));
    // A repeated corner makes the cross product zero. Tolerance 0 demands an exact zero vector,
    // which a division by the zero length would not give.
    math.TriangleNormal(A.data(), B.data(), B.data(), out);
    EXPECT_TRUE(VecNear(out, {0, 0, 0}, 0));
    // Right of d = (0, 1) is +x.
    const float P[2] = {2, 5}, Q[2] = {0, 0}, d[2] = {0, 1};
    EXPECT_FLOAT_EQ(math.SignedDistance2D(P, Q, d), 2.0f);
    const Vec3 a{1, 5, 9}, b{1.5f, 2, 3}, c{4, 4.75f, 20};
    // The smallest gap is in y between a and c: 5 - 4.75. The nearest rival is 0.5, in x between a
    // and b.
    EXPECT_FLOAT_EQ(math.MinAxisDistance(a.data(), b.data(), c.data()), 0.25f);
}

TEST(MathCoreVectors, PerpendicularVector)
{
    const Vec3 cases[] = {{0, 0, 2}, {3, 1, 0}, {0.5f, -4, 1}, {1, 1, 1}, {-2, 0, 7}};
    float out[3];
    ASSERT_EQ(math.PerpendicularVector(cases[0].data(), out), 0);
    // A perpendicular is not unique, so the exact direction is pinned for this one input; the loop
    // checks just the right angle and unit length.
    EXPECT_TRUE(VecNear(out, {-1, 0, 0}));
    for (const Vec3& v : cases) {
        ASSERT_EQ(math.PerpendicularVector(v.data(), out), 0);
        EXPECT_NEAR(out[0] * v[0] + out[1] * v[1] + out[2] * v[2], 0.0f, 1e-6f);
        EXPECT_NEAR(out[0] * out[0] + out[1] * out[1] + out[2] * out[2], 1.0f, 1e-6f);
    }
    // The sevens are markers: a failing call must leave the output as it was.
    float untouched[3] = {7, 7, 7};
    const Vec3 zero{0, 0, 0};
    EXPECT_EQ(math.PerpendicularVector(zero.data(), untouched), -1);
    EXPECT_TRUE(VecNear(untouched, {7, 7, 7}, 0));
}

TEST(MathCoreDistances, PlanesAndUnitLines)
{
    const Vec3 P{1, 2, 5}, Q{0, 0, 1}, n{0, 0, 1}, D{1, 0, 0};
    float foot[3], t;
    EXPECT_FLOAT_EQ(math.SignedPlaneDistance(P.data(), Q.data(), n.data()), 4.0f);
    const Vec3 below{1, 2, -3};
    EXPECT_FLOAT_EQ(math.SignedPlaneDistance(below.data(), Q.data(), n.data()), -4.0f);
    EXPECT_FLOAT_EQ(math.AbsPlaneDistance(below.data(), Q.data(), n.data()), 4.0f);
    EXPECT_FLOAT_EQ(math.ProjectPointOnPlane(below.data(), Q.data(), n.data(), foot), -4.0f);
    EXPECT_TRUE(VecNear(foot, {1, 2, 1}));
    // P - Q is (1, 2, 4). Its part along the unit vector D is t = 1, which leaves (0, 2, 4) with
    // squared length 4 + 16 = 20.
    EXPECT_FLOAT_EQ(math.ProjectPointOnLine(P.data(), Q.data(), D.data(), &t, foot),
                    std::sqrt(20.0f));
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_TRUE(VecNear(foot, {1, 0, 1}));
    EXPECT_FLOAT_EQ(math.PointLineDistanceSq(P.data(), Q.data(), D.data()), 20.0f);
}

TEST(MathCoreDistances, PointLineAndSegment)
{
    struct Case {
        Vec3 P, A, B;
        float lineT, lineDist; // PointLineDistance: unclamped
        float segT;            // PointSegmentDistanceSq: clamped
        Vec3 segClosest;
        double segDistSq;
    };
    const Case cases[] = {
        {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.5f, 1.0f, 0.5f, {1, 0, 0}, 1.0},   // between
        {{5, 0, 0}, {0, 0, 0}, {2, 0, 0}, 2.5f, 0.0f, 1.0f, {2, 0, 0}, 9.0},   // beyond B
        {{-1, 2, 0}, {0, 0, 0}, {2, 0, 0}, -0.5f, 2.0f, 0.0f, {0, 0, 0}, 5.0}, // before A
        {{3, 4, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f, 5.0f, 0.0f, {0, 0, 0}, 25.0},  // A = B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P = (" << c.P[0] << ", " << c.P[1] << ")");
        float t = -9, foot[3];
        EXPECT_FLOAT_EQ(math.PointLineDistance(c.P.data(), c.A.data(), c.B.data(), &t, foot),
                        c.lineDist);
        EXPECT_FLOAT_EQ(t, c.lineT);
        // In these cases A and B differ in x alone, so only x moves with t. With A = B this gives
        // A itself.
        const Vec3 expectFoot{c.A[0] + c.lineT * (c.B[0] - c.A[0]), c.A[1], c.A[2]};
        EXPECT_TRUE(VecNear(foot, expectFoot));
        float closest[3];
        // For P = (5, 0, 0) the parameter 2.5 is clamped to 1, the closest point is B, and the
        // result is 3 squared = 9.
        EXPECT_DOUBLE_EQ(
            math.PointSegmentDistanceSq(c.P.data(), c.A.data(), c.B.data(), &t, closest),
            c.segDistSq);
        EXPECT_FLOAT_EQ(t, c.segT);
        EXPECT_TRUE(VecNear(closest, c.segClosest));
    }
}

TEST(MathCoreCylinder, SignedDistanceInsideAndDepth)
{
    // Axis from A to B along z, radius 1.
    const Vec3 A{0, 0, 0}, B{0, 0, 2};
    const float r = 1;
    struct Case {
        Vec3 P;
        // The sign tells whether P is within the radius, not whether it is inside. Beyond an end
        // the size is the distance to that end's rim: (0, 0, 3) is 1 above B and 1 from the rim
        // radially, hence -sqrt(2).
        float distance;
        bool inside;
        // Inside, this is the radius minus the distance from the axis; -1 marks a point outside. A
        // depth of 0 still means inside, since the surface counts.
        float depth;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0.0f, true, 0.0f},                  // on the rim circle at A
        {{0, 0, 3}, -std::sqrt(2.0f), false, -1.0f},    // on the axis beyond B by 1
        {{3, 0, 1}, 2.0f, false, -1.0f},                // outside the lateral surface
        {{0.5f, 0, 1}, -0.5f, true, 0.5f},              // inside
        {{2, 0, -1}, std::sqrt(2.0f), false, -1.0f},    // beyond A, outside the radius
        {{0, 0, 0}, -1.0f, true, 1.0f},                 // axis end point A (t = 0)
        {{0, 0, 2}, -1.0f, true, 1.0f},                 // axis end point B (t = 1)
        {{1.01f, 0, 1}, 0.01f, false, -1.0f},           // just outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P = (" << c.P[0] << ", " << c.P[2] << ")");
        // An absolute tolerance is needed because 1.01f - 1 cancels leading digits, and the rest
        // differs from 0.01f by more than a few units in the last place.
        EXPECT_NEAR(math.PointCylinderDistance(c.P.data(), A.data(), B.data(), r), c.distance,
                    1e-6f);
        EXPECT_EQ(math.IsInsideCylinder(c.P.data(), A.data(), B.data(), r), c.inside);
        EXPECT_NEAR(math.CylinderDepth(c.P.data(), A.data(), B.data(), r), c.depth, 1e-6f);
    }
}
