// Point-triangle distances, closest points of segments, triangle measures and angles.

#include "MathCoreTest.h"

#include <random>

namespace {
// One const instance serves these tests, so they can call only its const methods. The unnamed
// namespace keeps the names apart from equal names in other test sources.
const CQNLMathCore math;
// The float nearest to pi. AngleBetween must return exactly this value for opposite unit vectors,
// so changing the digits can break that comparison.
constexpr float kPi = 3.1415927f;

// The unit right triangle in the z = 0 plane.
const Vec3 kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 0};
} // namespace

// The table fixes the region codes: 0 for the interior, 1, 2, 3 for edges AB, BC, CA and 4, 5, 6
// for vertices A, B, C. Both methods must report the same code in each row, so the numbering can't
// change in one of them alone.
TEST(MathCoreTriangleDistance, RegionsOfTheUnitTriangle)
{
    struct Case {
        const char* where;
        Vec3 P;
        float distSq, s, t;
        int code;
    };
    // P = (0.5, -1, 1) is nearest to (0.5, 0, 0), so the squared distance is 1 + 1 = 2 with s =
    // 0.5 and t = 0. P = (-0.5, 2, 0) is nearest to C, giving 0.25 + 1 = 1.25. The last two rows
    // lie on the extended lines of edges, where the result must still stop at the vertex.
    const Case cases[] = {
        {"above the interior", {0.25f, 0.25f, 2}, 4.0f, 0.25f, 0.25f, 0},
        {"beyond vertex B", {2, -1, 0}, 2.0f, 1.0f, 0.0f, 5},
        {"beside edge CA", {-1, 0.5f, 0}, 1.0f, 0.0f, 0.5f, 3},
        {"beside edge AB", {0.5f, -1, 1}, 2.0f, 0.5f, 0.0f, 1},
        {"beyond edge BC", {1, 1, 0}, 0.5f, 0.5f, 0.5f, 2},
        {"beyond vertex A", {-1, -1, 0}, 2.0f, 0.0f, 0.0f, 4},
        {"beyond vertex C", {-0.5f, 2, 0}, 1.25f, 0.0f, 1.0f, 6},
        {"beyond C along CA", {0, 3, 0}, 4.0f, 0.0f, 1.0f, 6},
        {"beyond B along AB", {3, 0, 0}, 4.0f, 1.0f, 0.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // No row expects -9, so an output that the call leaves unwritten fails the checks below.
        float s = -9, t = -9;
        int code = -9;
        EXPECT_FLOAT_EQ(math.PointTriangleDistanceSq(c.P.data(), kA.data(), kB.data(), kC.data(),
                                                     &s, &t, &code),
                        c.distSq);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_EQ(code, c.code);
        // The projection method agrees on the distance; its closest point is A + s AB + t AC.
        float closest[3];
        int code2;
        EXPECT_FLOAT_EQ(math.PointTriangleDistance(c.P.data(), kA.data(), kB.data(), kC.data(),
                                                   closest, &code2),
                        std::sqrt(c.distSq));
        // With A at the origin, AB = (1, 0, 0) and AC = (0, 1, 0), the sum is simply (s, t, 0).
        // Other corners would need the full formula here.
        EXPECT_TRUE(VecNear(closest, {c.s, c.t, 0}));
        EXPECT_EQ(code2, c.code);
    }
}

TEST(MathCoreTriangleDistance, DegenerateTriangles)
{
    // Collinear A, B, C: the region method falls back to the nearest vertex (A wins its tie
    // with B); the projection method finds edge AB, which edge CA, equally near, does not
    // replace.
    const Vec3 A{0, 0, 0}, B{1, 0, 0}, C{2, 0, 0}, P{0.5f, 1, 0};
    float s = -9, t = -9, closest[3];
    int code = -9;
    // In squared distance P is 0.25 + 1 = 1.25 from both A and B and 2.25 + 1 = 3.25 from C. The
    // nearest point of the flat triangle is (0.5, 0, 0) at distance 1, so the two methods are
    // expected to differ here.
    EXPECT_FLOAT_EQ(math.PointTriangleDistanceSq(P.data(), A.data(), B.data(), C.data(), &s, &t,
                                                 &code),
                    1.25f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(code, 4);
    EXPECT_FLOAT_EQ(
        math.PointTriangleDistance(P.data(), A.data(), B.data(), C.data(), closest, &code), 1.0f);
    EXPECT_TRUE(VecNear(closest, {0.5f, 0, 0}));
    EXPECT_EQ(code, 1);

    // All three corners in one point.
    const Vec3 V{1, 1, 1}, Q{1, 1, 3};
    // Q lies 2 above the shared point, which is 4 as a squared distance and 2 as a plain one. With
    // all corners tied, both methods report A.
    EXPECT_FLOAT_EQ(math.PointTriangleDistanceSq(Q.data(), V.data(), V.data(), V.data(), &s, &t,
                                                 &code),
                    4.0f);
    EXPECT_EQ(code, 4);
    EXPECT_FLOAT_EQ(
        math.PointTriangleDistance(Q.data(), V.data(), V.data(), V.data(), closest, &code), 2.0f);
    EXPECT_TRUE(VecNear(closest, V, 0));
    EXPECT_EQ(code, 4);

    // B = C: nearest vertex B beats C on the tie; the distance is that of segment AB.
    const Vec3 R{2, 1, 0};
    // R - B = (1, 1, 0) gives 2, against 4 + 1 = 5 for A. The nearest point of segment AB is B
    // itself, so the vertex fallback is exact here, unlike in the collinear case above.
    EXPECT_FLOAT_EQ(math.PointTriangleDistanceSq(R.data(), kA.data(), kB.data(), kB.data(), &s,
                                                 &t, &code),
                    2.0f);
    EXPECT_EQ(code, 5);
    // With B = C the area is zero, and solving for s and t by a division 0 / 0 would give NaN,
    // which then spreads through later arithmetic.
    EXPECT_FALSE(std::isnan(s) || std::isnan(t));
}

TEST(MathCoreTriangleDistance, ProjectionCountsBordersAsInside)
{
    // Weights of exactly 0 are inside, so points on an edge or at a vertex get code 0.
    const Vec3 onEdge{0.5f, 0, 0};
    float closest[3];
    int code = -1;
    EXPECT_EQ(math.PointTriangleDistance(onEdge.data(), kA.data(), kB.data(), kC.data(), closest,
                                         &code),
              0.0f);
    EXPECT_EQ(code, 0);
    // B itself gets code 0, while points beyond B get 5. A caller therefore can't read code 0 as
    // strictly inside.
    EXPECT_EQ(math.PointTriangleDistance(kB.data(), kA.data(), kB.data(), kC.data(), closest,
                                         &code),
              0.0f);
    EXPECT_EQ(code, 0);
}

TEST(MathCoreTriangleDistance, BothMethodsAgreeOnRandomTriangles)
{
    // The fixed seed repeats the same draws on each run with a given standard library, so a
    // reported case number can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    // Braced initialisation evaluates its elements from left to right, which fixes the draws in
    // the order x, y, z. As plain function arguments their order would be unspecified.
    auto point = [&] { return Vec3{u(rng), u(rng), u(rng)}; };
    for (int i = 0; i < 2000; ++i) {
        const Vec3 A = point(), B = point(), C = point(), P = point();
        float s, t, closest[3];
        int code1, code2;
        const float d1 = math.PointTriangleDistanceSq(P.data(), A.data(), B.data(), C.data(), &s,
                                                      &t, &code1);
        const float d2 =
            math.PointTriangleDistance(P.data(), A.data(), B.data(), C.data(), closest, &code2);
        // One method returns a squared distance and the other a plain one, hence the root. ASSERT
        // stops at the first bad case instead of reporting up to 2000 of them.
        ASSERT_NEAR(std::sqrt(d1), d2, 1e-4f) << "case " << i;
        // The parameters reproduce a point at that distance.
        float X[3];
        math.BarycentricPoint(A.data(), B.data(), C.data(), s, t, X);
        ASSERT_NEAR(std::sqrt(math.SquaredDistance(P.data(), X)), d2, 1e-4f) << "case " << i;
        // The points get a looser limit than the distances: near a minimum inside the triangle, a
        // shift e changes the distance d by only about e * e / (2 d), so 1e-3 at d = 1 alters it
        // by 5e-7.
        ASSERT_TRUE(VecNear(X, {closest[0], closest[1], closest[2]}, 1e-3f)) << "case " << i;
    }
}

TEST(MathCoreTriangleDistance, ApproximateTriangleDistance)
{
    // Vertices far apart, centroids close: the centroid pair gives the answer.
    const Vec3 A1{-3, 0, 0}, B1{3, 0, 0}, C1{0, 3, 0};
    // This is the first triangle shifted by 2 along z, so the centroids (0, 1, 0) and (0, 1, 2)
    // are 2 apart, and so are the matching vertices.
    const Vec3 A2{-3, 0, 2}, B2{3, 0, 2}, C2{0, 3, 2};
    EXPECT_FLOAT_EQ(math.TriangleDistanceApprox(A1.data(), B1.data(), C1.data(), A2.data(),
                                                B2.data(), C2.data()),
                    2.0f);
    const Vec3 A3{10, 0, 0}, B3{3, 0, 1}, C3{20, 5, 0};
    // The vertices B1 and B3 are 1 apart and give the result, as the centroids are about 11 apart.
    // Edge A3-B3 passes B1 at 7 / sqrt(50) = 0.99, so the result is an approximation from above,
    // not the exact distance.
    EXPECT_FLOAT_EQ(math.TriangleDistanceApprox(A1.data(), B1.data(), C1.data(), A3.data(),
                                                B3.data(), C3.data()),
                    1.0f);
}

// s runs along AB and t along CD, and mid is halfway between the two closest points. In the skew
// row these are (0.5, 0, 0) and (0.5, 0, 1), so s = 0.5 / 2 = 0.25 and mid = (0.5, 0, 0.5). The
// last row shows that the parameters 0 and 1 themselves still count as on the segment.
TEST(MathCoreSegments, ClosestPointsOfTwoSegments)
{
    struct Case {
        const char* what;
        Vec3 A, B, C, D;
        float result, s, t;
        Vec3 mid;
    };
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 0.0f, 0.5f, 0.5f, {1, 0, 0}},
        {"skew", {0, 0, 0}, {2, 0, 0}, {0.5f, -1, 1}, {0.5f, 1, 1}, 1.0f, 0.25f, 0.5f,
         {0.5f, 0, 0.5f}},
        {"ends meeting", {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}, 0.0f, 1.0f, 0.0f, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float s = -9, t = -9, mid[3];
        EXPECT_FLOAT_EQ(math.SegmentSegmentClosest(c.A.data(), c.B.data(), c.C.data(), c.D.data(),
                                                   &s, &t, mid),
                        c.result);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_TRUE(VecNear(mid, c.mid));
    }
}

// Failure is -1, which no distance can equal. The function works on the infinite lines and does
// not clamp to the ends, so a caller that needs the distance of segments whose closest points are
// endpoints must handle that itself.
TEST(MathCoreSegments, FailuresOfSegmentClosest)
{
    const Vec3 A{0, 0, 0}, B{2, 0, 0};
    float s = -9, t = -9, mid[3];
    const Vec3 P1{0, 1, 0}, P2{2, 1.001f, 0}; // nearly parallel
    // The directions (2, 0, 0) and (2, 0.001, 0) are only about 0.0005 rad apart and already count
    // as parallel.
    EXPECT_EQ(math.SegmentSegmentClosest(A.data(), B.data(), P1.data(), P2.data(), &s, &t, mid),
              -1.0f);
    EXPECT_EQ(t, -9.0f); // nothing written for parallel segments
    // A segment of zero length has no direction and is refused in the same way.
    EXPECT_EQ(math.SegmentSegmentClosest(A.data(), A.data(), P1.data(), P2.data(), &s, &t, mid),
              -1.0f);
    // The closest point on AB lies beyond B: t is written, then the failure.
    const Vec3 C{3, -1, 0}, D{3, 1, 0};
    // The line x = 3 meets the line of AB at (3, 0, 0), so s = 3 / 2 = 1.5 and t = 0.5. Both
    // outputs hold these values although the call fails, so callers must look at the result before
    // using them.
    EXPECT_EQ(math.SegmentSegmentClosest(A.data(), B.data(), C.data(), D.data(), &s, &t, mid),
              -1.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(s, 1.5f);
    // The closest point on CD lies beyond D.
    const Vec3 E{1, 1, 0}, F{1, 3, 0};
    // Without this reset, a t left from the previous call could be mistaken for a new one. The
    // line EF meets AB at (1, 0, 0), before E, so t = (0 - 1) / 2 = -0.5.
    t = -9;
    EXPECT_EQ(math.SegmentSegmentClosest(A.data(), B.data(), E.data(), F.data(), &s, &t, mid),
              -1.0f);
    EXPECT_FLOAT_EQ(t, -0.5f);
}

TEST(MathCoreTriangleMeasures, AreaAndHeights)
{
    // 3-4-5 right triangle at A: sides a = |BC| = 5, b = |CA| = 4, c = |AB| = 3.
    const Vec3 A{0, 0, 0}, B{3, 0, 0}, C{0, 4, 0};
    EXPECT_FLOAT_EQ(math.TriangleArea(A.data(), B.data(), C.data()), 6.0f);
    const Vec3 D{6, 0, 0};
    EXPECT_EQ(math.TriangleArea(A.data(), B.data(), D.data()), 0.0f); // collinear
    EXPECT_EQ(math.TriangleArea(A.data(), A.data(), A.data()), 0.0f);

    struct Case {
        const char* what;
        Vec3 A, B, C;
        float hA, hB, hC;
    };
    // A height is twice the area over the opposite side: 12 / 5 = 2.4, 12 / 4 = 3 and 12 / 3 = 4.
    // When two corners coincide, their own heights are 0 and the third corner's height is its
    // distance to them, with no division by the zero side.
    const Case cases[] = {
        {"3-4-5", A, B, C, 2.4f, 3.0f, 4.0f},
        {"B = C", A, B, B, 3.0f, 0.0f, 0.0f},
        {"A = C", A, B, A, 0.0f, 3.0f, 0.0f},
        {"A = B", A, A, C, 0.0f, 0.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float hA = -1, hB = -1, hC = -1;
        math.TriangleHeights(c.A.data(), c.B.data(), c.C.data(), &hA, &hB, &hC);
        EXPECT_NEAR(hA, c.hA, 1e-5f);
        EXPECT_NEAR(hB, c.hB, 1e-5f);
        EXPECT_NEAR(hC, c.hC, 1e-5f);
    }
}

TEST(MathCoreTriangleMeasures, Circumcircle)
{
    // Right triangle tilted out of the z = 0 plane: the centre is the hypotenuse's midpoint.
    const Vec3 A{1, 1, 1}, B{1, 4, 1}, C{1, 1, 5};
    float centre[3], normal[3], radius = 0;
    // The legs 3 and 4 give a hypotenuse of 5, hence the radius 2.5. The normal has the direction
    // of AB x AC = (0, 3, 0) x (0, 0, 4) = (12, 0, 0), scaled to length 1.
    ASSERT_EQ(math.Circumcircle(A.data(), B.data(), C.data(), centre, normal, &radius), 0);
    EXPECT_TRUE(VecNear(centre, {1, 2.5f, 3}, 1e-5f));
    EXPECT_FLOAT_EQ(radius, 2.5f);
    EXPECT_TRUE(VecNear(normal, {1, 0, 0}));
    // Equilateral triangle: radius side / sqrt(3).
    const Vec3 E1{0, 0, 0}, E2{2, 0, 0}, E3{1, std::sqrt(3.0f), 0};
    ASSERT_EQ(math.Circumcircle(E1.data(), E2.data(), E3.data(), centre, normal, &radius), 0);
    EXPECT_NEAR(radius, 2.0f / std::sqrt(3.0f), 1e-6f);
    EXPECT_TRUE(VecNear(centre, {1, 1.0f / std::sqrt(3.0f), 0}, 1e-6f));
    // Collinear points: -1 and the zero normal.
    const Vec3 D{1, 7, 1};
    // The normal still holds the equilateral triangle's result before this call, so the zero check
    // proves that a failing call writes it.
    EXPECT_EQ(math.Circumcircle(A.data(), B.data(), D.data(), centre, normal, &radius), -1);
    EXPECT_TRUE(VecNear(normal, {0, 0, 0}, 0));
}

TEST(MathCoreAngles, AngleBetweenAndAtVertex)
{
    const Vec3 x{1, 0, 0}, mx{-1, 0, 0}, y{0, 1, 0};
    EXPECT_EQ(math.AngleBetween(x.data(), mx.data()), kPi);
    EXPECT_EQ(math.AngleBetween(x.data(), x.data()), 0.0f);
    EXPECT_FLOAT_EQ(math.AngleBetween(x.data(), y.data()), kPi / 2);
    // Near 0 and pi the result keeps its precision (acos alone would lose it).
    const float e = 1e-4f;
    const Vec3 near0{std::cos(e), std::sin(e), 0}, nearPi{-std::cos(e), std::sin(e), 0};
    // cos(1e-4) is 1 - 5e-9, which rounds to 1 in float, so acos would return 0 here. The limit
    // near pi is wider because neighbouring floats there are about 2.4e-7 apart.
    EXPECT_NEAR(math.AngleBetween(x.data(), near0.data()), e, 1e-9f);
    EXPECT_NEAR(math.AngleBetween(x.data(), nearPi.data()), kPi - e, 1e-6f);
    // Vectors that are not unit vectors give no meaningful angle, but never a NaN.
    const Vec3 longX{2, 0, 0}, longDiag{1.5f, 1.5f, 0};
    // The dot product is 2 * 1.5 = 3, outside the domain of acos, which would return NaN for it.
    EXPECT_FALSE(std::isnan(math.AngleBetween(longX.data(), longDiag.data())));

    const Vec3 V{1, 1, 0}, A{3, 1, 0}, B{1, 5, 0};
    // The vertex is the middle argument. The legs have lengths 2 and 4, so they must be normalised
    // before the angle is taken.
    EXPECT_FLOAT_EQ(math.AngleAtVertex(A.data(), V.data(), B.data()), kPi / 2);
    const Vec3 D{3, 3, 0};
    EXPECT_FLOAT_EQ(math.AngleAtVertex(A.data(), V.data(), D.data()), kPi / 4);
    // A zero-length leg counts as the zero vector: a right angle.
    EXPECT_FLOAT_EQ(math.AngleAtVertex(V.data(), V.data(), B.data()), kPi / 2);
}

// The right angle is placed at A, B and C in turn, so a method that skips one corner fails a row.
TEST(MathCoreAngles, SmallestAndLargestTriangleAngles)
{
    struct Case {
        const char* what;
        Vec3 A, B, C;
        float minAngle, maxAngle;
    };
    const float h = std::sqrt(3.0f);
    // The base angles are atan(0.2 / 1) = 0.197 each, which leaves about 2.747 for the corner B.
    const float obtuse = kPi - 2.0f * std::atan(0.2f);
    const Case cases[] = {
        {"equilateral", {0, 0, 0}, {2, 0, 0}, {1, h, 0}, kPi / 3, kPi / 3},
        {"right at A", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kPi / 4, kPi / 2},
        {"right at B", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, kPi / 4, kPi / 2},
        {"right at C", {0, 2, 0}, {2, 0, 0}, {0, 0, 0}, kPi / 4, kPi / 2},
        {"obtuse at B", {0, 0, 0}, {1, 0.2f, 0}, {2, 0, 0}, std::atan(0.2f), obtuse},
        {"30-60-90", {0, 0, 0}, {h, 0, 0}, {0, 1, 0}, kPi / 6, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(math.MinTriangleAngle(c.A.data(), c.B.data(), c.C.data()), c.minAngle, 1e-5f);
        EXPECT_NEAR(math.MaxTriangleAngle(c.A.data(), c.B.data(), c.C.data()), c.maxAngle, 1e-5f);
    }
    const Vec3 A{0, 0, 0}, C{0, 1, 0};
    // Coinciding corners yield 0 and not the right angle that AngleAtVertex gives for a
    // zero-length leg.
    EXPECT_EQ(math.MinTriangleAngle(A.data(), A.data(), C.data()), 0.0f);
    EXPECT_EQ(math.MinTriangleAngle(A.data(), A.data(), A.data()), 0.0f);
}

// The order of A and B matters: the result halves the counterclockwise sweep from A to B around P.
// From (1, 0) to (0, 1) that is 90 degrees, giving 45; with the two swapped it is 270, and half of
// it points to (-r, -r).
TEST(MathCoreAngles, Bisector2D)
{
    struct Case {
        const char* what;
        float A[2], P[2], B[2];
        int result;
        float x, y;
    };
    const float r = std::sqrt(0.5f);
    // The failing rows expect (0, 0) while x and y start at 9, so a failure must also clear the
    // outputs. In the last row the legs 2 and 3 differ, yet the result is the diagonal: length has
    // no influence.
    const Case cases[] = {
        {"right angle", {1, 0}, {0, 0}, {0, 1}, 0, r, r},
        {"turned to the right of A->B", {0, 1}, {0, 0}, {1, 0}, 0, -r, -r},
        {"straight angle", {-1, 0}, {0, 0}, {2, 0}, -1, 0, 0},
        {"A = B", {1, 1}, {0, 0}, {1, 1}, -1, 0, 0},
        {"zero leg", {0, 0}, {0, 0}, {1, 0}, -1, 0, 0},
        {"off the origin", {3, 1}, {1, 1}, {1, 4}, 0, r, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x = 9, y = 9;
        EXPECT_EQ(math.Bisector2D(c.A, c.P, c.B, &x, &y), c.result);
        EXPECT_NEAR(x, c.x, 1e-6f);
        EXPECT_NEAR(y, c.y, 1e-6f);
    }
}
