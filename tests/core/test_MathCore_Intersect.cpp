// Intersections with planes, boxes, triangles, spheres and cylinders, and the 2-D routines.

#include "MathCoreTest.h"

#include <vector>

namespace {
// Both the 2-D and 3-D tests call this one const object; output arrays are local to each test, so
// the tests can run in any order.
const CQNLMathCore math;
// The unit right triangle in the z = 0 plane, with its normal.
const Vec3 kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 0}, kN{0, 0, 1};
} // namespace

TEST(MathCorePlanes, LineAndSegmentAgainstPlane)
{
    // The length of n appears above and below the fraction that gives the line parameter and
    // cancels, so a normal of length 2 must give the same point as a unit one.
    const Vec3 Q{0, 0, 1}, n{0, 0, 2}; // the plane z = 1, normal not of unit length
    const Vec3 P{1, 2, 3}, down{0.5f, 0, -1}, up{-0.5f, 0, 1}, flat{1, 1, 0};
    float X[3] = {9, 9, 9};
    // From z = 3 with a z step of -1 the plane is reached at t = 2, so x becomes 1 + 2 * 0.5 = 2.
    ASSERT_TRUE(math.IntersectLinePlane(P.data(), down.data(), Q.data(), n.data(), X));
    EXPECT_TRUE(VecNear(X, {2, 2, 1}));
    // Both directions of the line count.
    ASSERT_TRUE(math.IntersectLinePlane(P.data(), up.data(), Q.data(), n.data(), X));
    EXPECT_TRUE(VecNear(X, {2, 2, 1}));
    EXPECT_FALSE(math.IntersectLinePlane(P.data(), flat.data(), Q.data(), n.data(), X));
    // So nearly parallel that the hit overflows a float: reported as parallel, no infinity.
    const Vec3 far{0, 0, 1e30f}, almost{1, 0, 1e-30f};
    // X is marked again because the hits above have overwritten it. The parameter here would be
    // about -1e30 / 1e-30 = -1e60, beyond the float range, and the failing call must not touch X.
    X[0] = 9;
    EXPECT_FALSE(math.IntersectLinePlane(far.data(), almost.data(), Q.data(), n.data(), X));
    EXPECT_EQ(X[0], 9.0f);

    const Vec3 A{0, 0, 0}, B{0, 0, 4}, C{0, 0, 0.5f}, D{3, 0, 1};
    ASSERT_TRUE(math.IntersectSegmentPlane(A.data(), B.data(), Q.data(), n.data(), X));
    EXPECT_TRUE(VecNear(X, {0, 0, 1}));
    EXPECT_FALSE(math.IntersectSegmentPlane(A.data(), C.data(), Q.data(), n.data(), X)); // short
    // The end point D lies on the plane and counts as a hit, so the segment's range is closed at
    // that end.
    EXPECT_TRUE(math.IntersectSegmentPlane(C.data(), D.data(), Q.data(), n.data(), X)); // ends on
    EXPECT_TRUE(VecNear(X, D));
    // A segment of no length has no direction and is a miss, even though its point lies on the
    // plane.
    EXPECT_FALSE(math.IntersectSegmentPlane(D.data(), D.data(), Q.data(), n.data(), X));
}

TEST(MathCorePlanes, LineOfTwoPlanes)
{
    const Vec3 P1{5, 5, 1}, N1{0, 0, 1}, P2{2, -3, 7}, N2{1, 0, 0};
    float L[3], u[3];
    ASSERT_EQ(math.IntersectPlanes(P1.data(), N1.data(), P2.data(), N2.data(), L, u), 0);
    // The direction is the cross product N1 x N2 in that order: (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    // Swapping the planes would flip its sign.
    EXPECT_TRUE(VecNear(u, {0, 1, 0}));
    // The planes are z = 1 and x = 2, which leave y free. Taking the point nearest the origin
    // settles it at y = 0.
    EXPECT_TRUE(VecNear(L, {2, 0, 1}));
    // Oblique planes: the line point lies on both and is nearest the origin.
    const float r = std::sqrt(0.5f);
    const Vec3 M1{0, 0, 2}, K1{0, r, r}, M2{1, 0, 0}, K2{r, 0, r};
    ASSERT_EQ(math.IntersectPlanes(M1.data(), K1.data(), M2.data(), K2.data(), L, u), 0);
    EXPECT_NEAR(math.SignedPlaneDistance(L, M1.data(), K1.data()), 0.0f, 1e-5f);
    EXPECT_NEAR(math.SignedPlaneDistance(L, M2.data(), K2.data()), 0.0f, 1e-5f);
    // L perpendicular to u is the condition for L being the point of the line nearest the origin.
    // Together with the two plane checks it fixes L without writing out its coordinates.
    EXPECT_NEAR(L[0] * u[0] + L[1] * u[1] + L[2] * u[2], 0.0f, 1e-5f);
    // Parallel planes: -1 and a zeroed direction.
    ASSERT_EQ(math.IntersectPlanes(P1.data(), N1.data(), P2.data(), N1.data(), L, u), -1);
    EXPECT_TRUE(VecNear(u, {0, 0, 0}, 0));
}

TEST(MathCorePlanes, RayAgainstAxisPlane)
{
    const Vec3 O{1, 2, 3}, d{1, 1, -2}, flatZ{1, 1, 0};
    float X[3] = {9, 9, 9};
    // The three results are 1 for a hit, 0 for none and -1 for a parallel ray, so the value must
    // not be used as a plain truth value. Here t = (1 - 3) / -2 = 1.
    EXPECT_EQ(math.IntersectRayAxisPlane(O.data(), d.data(), 1.0f, 'Z', X), 1);
    EXPECT_TRUE(VecNear(X, {2, 3, 1}));
    // The coordinate on the plane is compared exactly, without a tolerance, so later comparisons
    // against the plane value can rely on equality here.
    EXPECT_EQ(X[2], 1.0f);
    // Reaching x = 0.3 from x = 1 with step 1 needs t = -0.7, which lies behind the origin of the
    // ray.
    EXPECT_EQ(math.IntersectRayAxisPlane(O.data(), d.data(), 0.3f, 'X', X), 0); // behind
    EXPECT_EQ(math.IntersectRayAxisPlane(O.data(), flatZ.data(), 1.0f, 'Z', X), -1);
    EXPECT_EQ(math.IntersectRayAxisPlane(O.data(), d.data(), 5.0f, 'Y', X), 1);
    EXPECT_EQ(X[1], 5.0f);
    // Axis letters are case sensitive, and an unknown one gives the same 0 as a plane behind the
    // ray.
    EXPECT_EQ(math.IntersectRayAxisPlane(O.data(), d.data(), 5.0f, 'x', X), 0); // no such axis
}

TEST(MathCoreBoxes, RayAgainstBox)
{
    // Box [0, 2] x [0, 1] x [0, 1].
    struct Case {
        const char* what;
        Vec3 O, d;
        bool hit;
        Vec3 X;
        // The face codes seen in this file are 1 for y-min, 2 for x-max, 3 for y-max, 4 for x-min,
        // 5 for z-min and 6 for z-max. Where an x and a y face tie at an edge, the x face is
        // expected: from (1.5, 0.5) along (1, 1) the ray meets x = 2 and y = 1 together, and the
        // code is 2.
        int face;
    };
    const Case cases[] = {
        {"from inside", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, true, {2, 0.5f, 0.5f}, 2},
        {"from inside, upwards", {0.5f, 0.5f, 0.5f}, {0, 0, 1}, true, {0.5f, 0.5f, 1}, 6},
        {"entry face", {-1, 0.5f, 0.5f}, {1, 0, 0}, true, {0, 0.5f, 0.5f}, 4},
        {"from below", {0.5f, 0.5f, -3}, {0, 0, 1}, true, {0.5f, 0.5f, 0}, 5},
        {"through an edge: x-min first", {-1, -1, 0.5f}, {1, 1, 0}, true, {0, 0, 0.5f}, 4},
        {"from inside to an edge", {1.5f, 0.5f, 0.5f}, {1, 1, 0}, true, {2, 1, 0.5f}, 2},
        {"from above, y-max face", {1, 3, 0.5f}, {0, -1, 0}, true, {1, 1, 0.5f}, 3},
        {"pointing away", {-1, 0.5f, 0.5f}, {-1, 0, 0}, false, {}, 0},
        {"passing beside", {-1, 3, 0.5f}, {1, 0, 0}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float X[3];
        int face = 0;
        // A ray starting inside has its entry behind it, so the exit point is reported; one
        // starting outside gets the entry point.
        ASSERT_EQ(math.IntersectRayBox(c.O.data(), c.d.data(), 0, 2, 0, 1, 0, 1, X, &face), c.hit);
        // X and face are not compared after a miss, so a caller should read them only when the
        // call returns true.
        if (!c.hit)
            continue;
        EXPECT_TRUE(VecNear(X, c.X));
        EXPECT_EQ(face, c.face);
        // The face output is optional: a null pointer must neither crash nor change the result.
        EXPECT_TRUE(math.IntersectRayBox(c.O.data(), c.d.data(), 0, 2, 0, 1, 0, 1, X, nullptr));
    }
}

TEST(MathCoreBoxes, LineAgainstBox)
{
    const Vec3 along{1, 0, 0};
    for (float x0 : {-3.0f, 0.5f, 5.0f}) { // before, inside and beyond the box
        SCOPED_TRACE(x0);
        const Vec3 P{x0, 0.5f, 0.5f};
        float first[3], second[3];
        int f1 = 0, f2 = 0;
        // The line has no start, so all three points must give the same two hits, also where both
        // lie behind P as at x = 5.
        ASSERT_TRUE(math.IntersectLineBox(P.data(), along.data(), 0, 2, 0, 1, 0, 1, first, second,
                                          &f1, &f2));
        EXPECT_TRUE(VecNear(first, {0, 0.5f, 0.5f}));
        EXPECT_EQ(f1, 4);
        EXPECT_TRUE(VecNear(second, {2, 0.5f, 0.5f}));
        EXPECT_EQ(f2, 2);
    }
    // Lines through an edge of the box meet two faces at one point there: the second point is
    // the other end of the chord, not the edge point again.
    struct EdgeCase {
        const char* what;
        // Do not read first and second as the order along d. In the second case P = (1, 0, 0.5) is
        // itself the hit at t = 0, yet it is expected as second, after (2, 1, 0.5) at t = 1. In
        // these cases the hit credited to an x face comes before one credited to a y face.
        Vec3 P, d, first, second;
        int f1, f2;
    };
    const EdgeCase edgeCases[] = {
        {"entering through the x-min/y-min edge", {0, 0, 0.5f}, {1, 1, 0}, {0, 0, 0.5f}, {1, 1, 0.5f}, 4, 3},
        {"leaving through the x-max/y-max edge", {1, 0, 0.5f}, {1, 1, 0}, {2, 1, 0.5f}, {1, 0, 0.5f}, 2, 1},
        {"through two opposite edges", {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, {2, 1, 1}, 4, 2},
    };
    for (const EdgeCase& c : edgeCases) {
        SCOPED_TRACE(c.what);
        float first[3], second[3];
        int f1 = 0, f2 = 0;
        ASSERT_TRUE(math.IntersectLineBox(c.P.data(), c.d.data(), 0, 2, 0, 1, 0, 1, first, second, &f1, &f2));
        EXPECT_TRUE(VecNear(first, c.first));
        EXPECT_TRUE(VecNear(second, c.second));
        EXPECT_EQ(f1, c.f1);
        EXPECT_EQ(f2, c.f2);
    }
    // A line passing beside the box.
    const Vec3 Pmiss{-1, 5, 0.5f};
    float first[3], second[3];
    int f1 = 0, f2 = 0;
    EXPECT_FALSE(math.IntersectLineBox(Pmiss.data(), along.data(), 0, 2, 0, 1, 0, 1, first,
                                       second, &f1, &f2));
}

TEST(MathCoreBoxes, TriangleAndPlaneAgainstBox)
{
    const Vec3 boxMin{0, 0, 0}, size{1, 1, 1};
    struct Case {
        const char* what;
        Vec3 A, B, C;
        // Contact counts as overlap. The triangle beside the box edge has overlapping x and y
        // ranges, but its x + y is at least 2.8 while the box reaches 2, so a diagonal axis must
        // be tested. In the last case the corner (1, 1, 0.9) lies on a vertical box edge, where x
        // + y + z = 2.9 is below the box maximum of 3.
        bool overlap;
    };
    const Case cases[] = {
        {"inside", {0.2f, 0.2f, 0.2f}, {0.8f, 0.2f, 0.3f}, {0.5f, 0.7f, 0.6f}, true},
        {"far away", {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, false},
        {"large, cutting through", {-5, -5, 0.5f}, {10, -5, 0.5f}, {-5, 10, 0.5f}, true},
        {"touching the top face", {0.2f, 0.2f, 1}, {0.8f, 0.2f, 1}, {0.5f, 0.7f, 2}, true},
        // Beside the corner (1, 1) in the plane z = 0.5, which itself cuts the box: only an
        // edge-cross axis separates.
        {"beside a box edge", {0.8f, 2, 0.5f}, {2, 0.8f, 0.5f}, {3, 3, 0.5f}, false},
        // Near the corner (1, 1, 1), in the plane x + y + z = 3.2 that misses the box.
        {"plane beyond a corner", {1.2f, 1, 1}, {1, 1.2f, 1}, {1, 1, 1.2f}, false},
        {"plane through the corner region", {1.2f, 1, 0.7f}, {1, 1.2f, 0.7f}, {1, 1, 0.9f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(math.TriangleBoxOverlap(boxMin.data(), size.data(), c.A.data(), c.B.data(),
                                          c.C.data()),
                  c.overlap);
    }
    const Vec3 n{0, 0, 1}, h{0.5f, 0.5f, 0.5f};
    // The box is centred on the origin with half-sizes h, so along z it reaches 0.5 each way.
    // Plane offsets of 0.4 and 0.5 meet it; 0.6 misses on either side.
    EXPECT_TRUE(math.PlaneBoxOverlap(n.data(), -0.4f, h.data()));
    EXPECT_TRUE(math.PlaneBoxOverlap(n.data(), -0.5f, h.data())); // touching a face
    EXPECT_FALSE(math.PlaneBoxOverlap(n.data(), -0.6f, h.data()));
    EXPECT_FALSE(math.PlaneBoxOverlap(n.data(), 0.6f, h.data()));
}

TEST(MathCoreTriangles, RayThroughTriangle)
{
    struct Case {
        const char* what;
        Vec3 O;
        // Code 0 is the interior, 1 to 3 are the edges AB, BC and CA, and 4 to 6 the vertices A, B
        // and C. The segment, line and projected point tests below expect the same codes.
        int code;
        Vec3 X;
    };
    const Case cases[] = {
        {"interior", {0.25f, 0.25f, 1}, 0, {0.25f, 0.25f, 0}},
        {"edge AB", {0.5f, 0, 1}, 1, {0.5f, 0, 0}},
        {"edge BC", {0.5f, 0.5f, 1}, 2, {0.5f, 0.5f, 0}},
        {"edge CA", {0, 0.5f, 1}, 3, {0, 0.5f, 0}},
        {"vertex A", {0, 0, 1}, 4, kA},
        {"vertex B", {1, 0, 1}, 5, kB},
        {"vertex C", {0, 1, 1}, 6, kC},
    };
    // The direction has length 2, so tau counts multiples of it and not distance: from z = 1 the
    // plane z = 0 is reached at tau = 0.5.
    const Vec3 down{0, 0, -2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float X[3], tau = 0;
        int code = -1;
        ASSERT_TRUE(math.IntersectRayTriangle(c.O.data(), down.data(), kA.data(), kB.data(),
                                              kC.data(), kN.data(), X, &tau, &code));
        EXPECT_EQ(code, c.code);
        // A vertex hit must return the vertex's own coordinates bit for bit, so that hits found
        // through neighbouring triangles compare equal. Edge and interior points may carry
        // rounding.
        EXPECT_TRUE(VecNear(X, c.X, code >= 4 ? 0.0f : 1e-6f)); // vertices exactly
        EXPECT_FLOAT_EQ(tau, 0.5f);
    }
    float X[3], tau = 0;
    int code = -1;
    // Behind the origin: reported, with a negative parameter.
    const Vec3 below{0.25f, 0.25f, -1};
    // The call treats the ray as a whole line: -1 - 2 * tau = 0 gives tau = -0.5. A caller that
    // wants forward hits has to check the sign of tau.
    ASSERT_TRUE(math.IntersectRayTriangle(below.data(), down.data(), kA.data(), kB.data(),
                                          kC.data(), kN.data(), X, &tau, &code));
    EXPECT_FLOAT_EQ(tau, -0.5f);
    // The first origin projects to (1, 1), where x + y = 2 exceeds the limit 1 at edge BC. The
    // second ray runs within the triangle's plane and passes over the triangle, yet it is a miss
    // because there is no single hit point.
    const Vec3 outside{1, 1, 1}, inPlane{-1, 0.25f, 0}, along{1, 0, 0};
    EXPECT_FALSE(math.IntersectRayTriangle(outside.data(), down.data(), kA.data(), kB.data(),
                                           kC.data(), kN.data(), X, &tau, &code));
    EXPECT_FALSE(math.IntersectRayTriangle(inPlane.data(), along.data(), kA.data(), kB.data(),
                                           kC.data(), kN.data(), X, &tau, &code));
}

TEST(MathCoreTriangles, SegmentThroughTriangle)
{
    struct Case {
        const char* what;
        Vec3 P, Q;
        bool hit;
        int code;
        Vec3 X;
    };
    const Case cases[] = {
        {"crossing", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -3}, true, 0, {0.25f, 0.25f, 0}},
        {"both ends above", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0.5f}, false, 0, {}},
        {"ending on the triangle", {0.25f, 0.5f, 3}, {0.25f, 0.5f, 0}, true, 0, {0.25f, 0.5f, 0}},
        {"starting on the triangle", {0.25f, 0.5f, 0}, {0.25f, 0.5f, -1}, true, 0,
         {0.25f, 0.5f, 0}},
        {"oblique", {0, 0, 1}, {0.5f, 0.5f, -1}, true, 0, {0.25f, 0.25f, 0}},
        {"edge BC", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, true, 2, {0.5f, 0.5f, 0}},
        {"vertex C", {0, 1, 1}, {0, 1, -1}, true, 6, kC},
        {"passing beside", {1, 1, 1}, {1, 1, -1}, false, 0, {}},
        {"lying in the plane", {-1, 0.25f, 0}, {2, 0.25f, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float X[3];
        int code = -1;
        // This variant takes no normal. Both end points belong to the segment, so touching the
        // triangle with either one is a hit, while a segment lying in the plane is not.
        ASSERT_EQ(math.IntersectSegmentTriangle(c.P.data(), c.Q.data(), kA.data(), kB.data(),
                                                kC.data(), X, &code),
                  c.hit);
        if (!c.hit)
            continue;
        EXPECT_EQ(code, c.code);
        // The coordinates are sums of powers of two, so products and quotients here have exact
        // float values and a tolerance would only hide an error.
        EXPECT_TRUE(VecNear(X, c.X, 0)); // dyadic input: exact
    }
}

TEST(MathCoreTriangles, AnEdgeOfAFlatStripIsNoCrossingOfTheStripsOtherTriangles)
{
    // A strip between two generators of a tube along x, each generator's points sharing their
    // y and z: an edge across the strip lies in the plane of the strip's triangles further
    // along. The volumes' signs are rounding noise there: with two of them zero they put the
    // line through the triangle's vertex on the edge's generator (0.13 mm off the edge), with
    // one the edge's start inside a triangle beyond it.
    struct Case {
        const char* what;
        Vec3 P, Q, A, B, C;
    };
    // In both cases P shares y and z with A and B, and Q shares them with C. The segment therefore
    // lies in the triangle's plane but beside it: in the first case x is 4.376 at P against 4.309
    // at A, and 4.293 at Q against 4.225 at C.
    const Case cases[] = {
        {"two volumes vanish",
         {4.37641239f, -0.0937279388f, 3.71024036f},
         {4.29281616f, -1.50778575e-07f, 3.70729423f},
         {4.30926704f, -0.0937279388f, 3.71024036f},
         {4.24212122f, -0.0937279388f, 3.71024036f},
         {4.22467995f, -1.50778575e-07f, 3.70729423f}},
        {"one volume vanishes",
         {3.97387409f, -0.0937279314f, 3.71023989f},
         {3.88550162f, -1.5077859e-07f, 3.7072947f},
         {3.90670037f, -0.0937279314f, 3.71023989f},
         {3.83952689f, -0.0937279314f, 3.71023989f},
         {3.81715918f, -1.5077859e-07f, 3.7072947f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float X[3];
        int code = -1;
        EXPECT_FALSE(math.IntersectSegmentTriangle(c.P.data(), c.Q.data(), c.A.data(), c.B.data(), c.C.data(), X, &code));
        // The triangle tilted off the strip's plane about B, and an edge through B across it:
        // a crossing at the vertex still.
        const Vec3 A{c.A[0], c.A[1], c.A[2] + 0.2f}, C{c.C[0], c.C[1], c.C[2] - 0.2f};
        // Raising A and lowering C leaves B in place, so this vertical segment truly crosses the
        // plane at B. It makes sure that turning away edges in the plane does not also lose real
        // vertex hits.
        const Vec3 above{c.B[0], c.B[1], c.B[2] + 0.5f}, below{c.B[0], c.B[1], c.B[2] - 0.5f};
        ASSERT_TRUE(math.IntersectSegmentTriangle(above.data(), below.data(), A.data(), c.B.data(), C.data(), X, &code));
        EXPECT_EQ(code, 5);
        EXPECT_TRUE(VecNear(X, c.B, 0));
    }
}

TEST(MathCoreTriangles, SegmentWithNormalAndWholeLine)
{
    const Vec3 A{0.25f, 0.5f, 1}, B{0.25f, 0.5f, -1};
    float X[3] = {9, 9, 9}, w[3] = {9, 9, 9};
    ASSERT_TRUE(math.IntersectSegmentTriangleN(A.data(), B.data(), kA.data(), kB.data(), kC.data(),
                                               kN.data(), X, w));
    EXPECT_TRUE(VecNear(X, {0.25f, 0.5f, 0}));
    // The weights come in the order A, B, C and sum to 1. With B at x = 1 and C at y = 1, the
    // weight of B is x = 0.25, that of C is y = 0.5, and A keeps 0.25.
    EXPECT_TRUE(VecNear(w, {0.25f, 0.25f, 0.5f}));
    // The plane is crossed outside the triangle: X is written, the weights are not.
    const Vec3 A2{2, 2, 1}, B2{2, 2, -1};
    // The mark is set again because the hit above has filled w; it shows that the next call leaves
    // the weights alone.
    w[0] = 9;
    EXPECT_FALSE(math.IntersectSegmentTriangleN(A2.data(), B2.data(), kA.data(), kB.data(),
                                                kC.data(), kN.data(), X, w));
    // X holds the point on the plane although the call returned false, so a changed X is no sign
    // of a hit.
    EXPECT_TRUE(VecNear(X, {2, 2, 0}));
    EXPECT_EQ(w[0], 9.0f);
    const Vec3 short1{0.25f, 0.5f, 2};
    // Both ends are above the triangle, at z = 1 and z = 2, so the plane itself is not reached.
    EXPECT_FALSE(math.IntersectSegmentTriangleN(A.data(), short1.data(), kA.data(), kB.data(),
                                                kC.data(), kN.data(), X, w));

    // The whole line, both directions; parallel lines miss.
    int code = -1;
    const Vec3 P{0.5f, 0.5f, -4}, d{0, 0, 3}, flat{1, 0, 0};
    ASSERT_TRUE(math.IntersectLineTriangle(P.data(), d.data(), kA.data(), kB.data(), kC.data(),
                                           kN.data(), X, &code));
    EXPECT_TRUE(VecNear(X, {0.5f, 0.5f, 0}));
    EXPECT_EQ(code, 2);
    const Vec3 Pup{0.1f, 0.1f, 4};
    // Starting at z = 4 with d pointing up, the hit is at t = -4/3. It counts, as the line extends
    // both ways.
    ASSERT_TRUE(math.IntersectLineTriangle(Pup.data(), d.data(), kA.data(), kB.data(), kC.data(),
                                           kN.data(), X, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(math.IntersectLineTriangle(P.data(), flat.data(), kA.data(), kB.data(),
                                            kC.data(), kN.data(), X, &code));
    const Vec3 Pout{0.8f, 0.8f, 4};
    EXPECT_FALSE(math.IntersectLineTriangle(Pout.data(), d.data(), kA.data(), kB.data(),
                                            kC.data(), kN.data(), X, &code));
}

TEST(MathCoreTriangles, PointInTriangleSeenAlongNormal)
{
    // The same triangle seen along each axis: the dropped coordinate may be anything.
    struct View {
        Vec3 A, B, C, n;
        int u, v; // kept coordinates
    };
    // The second and third normals are not perpendicular to their triangles. Their largest
    // components, y and x, name the coordinate that the view leaves out, and the smaller ones must
    // not affect the answer.
    const View views[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 1},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.2f, -1, 0.3f}, 0, 2},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0.5f, 0.5f}, 1, 2},
    };
    struct Case {
        float u, v;
        bool in;
        int code;
    };
    const Case cases[] = {
        {0.2f, 0.2f, true, 0}, {0.5f, 0.5f, true, 2}, {0, 0, true, 4},   {1, 0, true, 5},
        {0, 1, true, 6},       {0.5f, 0, true, 1},    {0, 0.5f, true, 3}, {0.7f, 0.7f, false, 0},
        {-0.1f, 0.5f, false, 0},
    };
    for (const View& view : views) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "view " << view.u << view.v << " point " << c.u
                                            << ", " << c.v);
            // The 7 stays in the dropped coordinate and puts the point far off the triangle's
            // plane. The test still expects a hit, so the call says nothing about the distance to
            // the plane.
            float X[3] = {7, 7, 7};
            X[view.u] = c.u;
            X[view.v] = c.v;
            int code = -1;
            ASSERT_EQ(math.PointInTriangleProjected(X, view.A.data(), view.B.data(),
                                                    view.C.data(), view.n.data(), &code),
                      c.in);
            // The code is compared only for points inside; outside, its value is left open.
            if (c.in) {
                EXPECT_EQ(code, c.code);
            }
        }
    }
    // A triangle that collapses in the view: false.
    const Vec3 A{0, 0, 0}, B{1, 0, 0}, C{2, 0, 5}, X{1, 0, 1};
    int code = -1;
    // With z dropped, the corners become (0, 0), (1, 0) and (2, 0), a line with no area. X falls
    // on that line at (1, 0) and must still be rejected.
    EXPECT_FALSE(math.PointInTriangleProjected(X.data(), A.data(), B.data(), C.data(), kN.data(),
                                               &code));
}

TEST(MathCoreSpheres, LineAgainstSphere)
{
    const Vec3 M{0, 0, 0};
    float first[3], second[3];
    const Vec3 P{-5, 0, 0}, d{1, 0, 0};
    ASSERT_EQ(math.IntersectLineSphere(P.data(), d.data(), M.data(), 1, first, second), 2);
    EXPECT_TRUE(VecNear(first, {-1, 0, 0}));  // nearer the line point first
    EXPECT_TRUE(VecNear(second, {1, 0, 0}));
    const Vec3 Pr{5, 0, 0};
    // The direction still points to +x, so the hits have parameters -4 and -6. The one at x = 1
    // comes first because it is nearer to the line point, although its parameter is the larger.
    ASSERT_EQ(math.IntersectLineSphere(Pr.data(), d.data(), M.data(), 1, first, second), 2);
    EXPECT_TRUE(VecNear(first, {1, 0, 0}));
    const Vec3 tangent{-5, 1, 0}, miss{-5, 2, 0}, zero{0, 0, 0};
    // The line touches the sphere at distance exactly 1, so the two solutions fall together and
    // only first is filled.
    ASSERT_EQ(math.IntersectLineSphere(tangent.data(), d.data(), M.data(), 1, first, second), 1);
    EXPECT_TRUE(VecNear(first, {0, 1, 0}));
    EXPECT_EQ(math.IntersectLineSphere(miss.data(), d.data(), M.data(), 1, first, second), 0);
    // A zero direction counts as no hits, even from the centre of the sphere. There is no separate
    // error value for it here.
    EXPECT_EQ(math.IntersectLineSphere(M.data(), zero.data(), M.data(), 1, first, second), 0);
}

TEST(MathCoreCylinders, LineAgainstInfiniteCylinder)
{
    const Vec3 A{0, 0, 0}, B{0, 0, 2};
    float first[3], second[3];
    const Vec3 P{-5, 0, 1}, d{1, 0, 0}, back{-1, 0, 0};
    ASSERT_EQ(math.IntersectLineCylinder(P.data(), d.data(), A.data(), B.data(), 1, first, second),
              2);
    EXPECT_TRUE(VecNear(first, {-1, 0, 1}, 1e-6f));
    EXPECT_TRUE(VecNear(second, {1, 0, 1}, 1e-6f));
    // Hits come in the order of the line parameter.
    ASSERT_EQ(
        math.IntersectLineCylinder(P.data(), back.data(), A.data(), B.data(), 1, first, second), 2);
    // With d reversed, x = 1 is reached at t = -6 and x = -1 at t = -4, so x = 1 comes first
    // although it is farther from P. The sphere routine orders by distance instead.
    EXPECT_TRUE(VecNear(first, {1, 0, 1}, 1e-6f));
    const Vec3 parallel{0, 0, 1}, inside{0.5f, 0, 0}, tangent{-5, 1, 0};
    EXPECT_EQ(math.IntersectLineCylinder(inside.data(), parallel.data(), A.data(), B.data(), 1,
                                         first, second),
              0);
    // A tangent line gives 0 here, whereas the sphere routine returns 1 for it.
    EXPECT_EQ(math.IntersectLineCylinder(tangent.data(), d.data(), A.data(), B.data(), 1, first,
                                         second),
              0);
    // Equal points A and B define no axis, which is reported as -1 to keep it apart from a plain
    // miss.
    EXPECT_EQ(math.IntersectLineCylinder(P.data(), d.data(), A.data(), A.data(), 1, first, second),
              -1);
}

TEST(MathCoreCylinders, ObliqueAxis)
{
    const Vec3 A{1, 1, 1}, B{2, 3, 4};
    const float r = 0.75f;
    float first[3], second[3];
    const Vec3 P{-3, 2, 0}, d{1, 0.1f, 0.5f};
    ASSERT_EQ(math.IntersectLineCylinder(P.data(), d.data(), A.data(), B.data(), r, first, second),
              2);
    // The expected coordinates are not round, so each hit is checked by its two defining
    // conditions: it is at distance r from the axis and it lies on the line.
    for (const float* hit : {first, second}) {
        float t, foot[3];
        EXPECT_NEAR(math.PointLineDistance(hit, A.data(), B.data(), &t, foot), r, 1e-5f);
        // PointLineDistanceSq needs a unit direction, and the squared length of d is 1 + 0.01 +
        // 0.25 = 1.26.
        const Vec3 D{d[0] / std::sqrt(1.26f), d[1] / std::sqrt(1.26f), d[2] / std::sqrt(1.26f)};
        EXPECT_NEAR(math.PointLineDistanceSq(hit, P.data(), D.data()), 0.0f, 1e-8f);
    }
    // d has a positive x component, so a growing x means a growing line parameter.
    EXPECT_LT(first[0], second[0]); // line order
    // A line parallel to an oblique axis, inside the cylinder: no hits, although rounding
    // leaves the rotated direction a little off the axis.
    const Vec3 inside{1.2f, 1, 1}, axis{1, 2, 3};
    EXPECT_EQ(math.IntersectLineCylinder(inside.data(), axis.data(), A.data(), B.data(), r, first,
                                         second),
              0);
}

TEST(MathCoreCylinders, FiniteCylinderAndSegment)
{
    const Vec3 A{0, 0, 0}, B{0, 0, 2};
    float first[3] = {9, 9, 9}, second[3] = {9, 9, 9};
    const Vec3 d{1, 0, 0};
    // The oblique line enters the side at t = 1 with z = 0.5 and would leave it at t = 3 with z =
    // 2.5, above the end at 2. It passes the cap at t = 2.5, but caps yield no hits, so the count
    // is 1.
    const Vec3 through{-5, 0, 1}, beyond{-5, 0, 3}, oblique{-2, 0, -0.5f}, slope{1, 0, 1};
    EXPECT_EQ(math.IntersectLineFiniteCylinder(through.data(), d.data(), A.data(), B.data(), 1,
                                               first, second),
              2);
    EXPECT_EQ(math.IntersectLineFiniteCylinder(beyond.data(), d.data(), A.data(), B.data(), 1,
                                               first, second),
              0);
    // Entering through the side, leaving through the end cap: one hit, in first.
    ASSERT_EQ(math.IntersectLineFiniteCylinder(oblique.data(), slope.data(), A.data(), B.data(), 1,
                                               first, second),
              1);
    EXPECT_TRUE(VecNear(first, {-1, 0, 0.5f}, 1e-6f));
    EXPECT_EQ(math.IntersectLineFiniteCylinder(oblique.data(), slope.data(), A.data(), A.data(), 1,
                                               first, second),
              -1);

    // Segment against the infinite cylinder around C + s v.
    const Vec3 C{0, 0, 0}, v{0, 0, 2}, zero{0, 0, 0};
    // S1 to S2 ends on the axis, so it meets the wall at x = -1 and stops before x = 1. Only hits
    // within the segment are counted.
    const Vec3 S1{-5, 0, 1}, S2{0, 0, 1}, S3{5, 0, 9};
    ASSERT_EQ(math.IntersectSegmentCylinder(S1.data(), S2.data(), C.data(), v.data(), 1, first,
                                            second),
              1);
    EXPECT_TRUE(VecNear(first, {-1, 0, 1}, 1e-6f));
    // The cylinder has no ends: a hit at z = 5 counts.
    const Vec3 T1{-5, 0, 5}, T2{5, 0, 5};
    EXPECT_EQ(math.IntersectSegmentCylinder(T1.data(), T2.data(), C.data(), v.data(), 1, first,
                                            second),
              2);
    // A segment of no length gives 0, while the zero axis in the next check gives -1: only a
    // missing axis is an error.
    EXPECT_EQ(math.IntersectSegmentCylinder(S1.data(), S1.data(), C.data(), v.data(), 1, first,
                                            second),
              0);
    EXPECT_EQ(math.IntersectSegmentCylinder(S1.data(), S3.data(), C.data(), zero.data(), 1, first,
                                            second),
              -1);
}

TEST(MathCorePlane2D, LinesAndRays)
{
    const float P[2] = {0, 0}, d[2] = {1, 1}, Q[2] = {2, 0}, e[2] = {0, 1};
    float X[2];
    math.IntersectLines2D(P, d, Q, e, X);
    EXPECT_TRUE(Vec2Near(X, 2, 2));
    const float par[2] = {2, 2}; // parallel to d: X is P
    // Parallel lines produce no crossing, and X falls back to P. Since two lines can really meet
    // at P, X alone does not tell the cases apart.
    math.IntersectLines2D(P, d, Q, par, X);
    EXPECT_TRUE(Vec2Near(X, 0, 0, 0));

    const float A[2] = {1, -1}, B[2] = {1, 3}, dx[2] = {2, 0};
    float lambda = 9, mu = 9;
    // Here 0 means a hit. The ray reaches x = 1 at lambda = 1 / 2, and y = 0 lies a quarter of the
    // way from -1 to 3, which is mu.
    EXPECT_EQ(math.IntersectRaySegment2D(P, dx, A, B, &lambda, &mu), 0);
    EXPECT_FLOAT_EQ(lambda, 0.5f);
    EXPECT_FLOAT_EQ(mu, 0.25f);
    const float behind[2] = {-2, 0};
    EXPECT_EQ(math.IntersectRaySegment2D(P, behind, A, B, &lambda, &mu), -1);
    EXPECT_FLOAT_EQ(lambda, -0.5f); // written before the test
    const float high[2] = {0, 4};
    // The ray passes above the segment: y = 4 corresponds to mu = (4 + 1) / 4 = 1.25, past the end
    // B. The value is stored even though the result is -1.
    EXPECT_EQ(math.IntersectRaySegment2D(high, dx, A, B, &lambda, &mu), -1);
    EXPECT_FLOAT_EQ(mu, 1.25f);
    const float up[2] = {0, 1};
    lambda = 9;
    EXPECT_EQ(math.IntersectRaySegment2D(P, up, A, B, &lambda, &mu), -1); // parallel
    // For parallel directions there is no parameter to store, so lambda keeps its mark, unlike in
    // the misses above.
    EXPECT_EQ(lambda, 9.0f);
}

TEST(MathCorePlane2D, SegmentCrossings)
{
    struct Case {
        const char* what;
        float A[2], B[2], C[2], D[2];
        // 0 is a crossing and -1 is none, the reverse of a truth value. If C lies on AB, the side
        // of D decides: towards (1, 1) counts and towards (1, -1) does not, so of two segments
        // leaving the same point of AB to opposite sides just one is counted.
        int result;
        float x, y;
    };
    const Case cases[] = {
        {"diagonals of the unit square", {0, 0}, {1, 1}, {1, 0}, {0, 1}, 0, 0.5f, 0.5f},
        {"collinear, overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, -1, 0, 0},
        {"C on AB, D on the negative side", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 0, 1, 0},
        {"C on AB, D on the positive side", {0, 0}, {2, 0}, {1, 0}, {1, -1}, -1, 0, 0},
        {"apart", {0, 0}, {1, 0}, {3, -1}, {3, 1}, -1, 0, 0},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, -1, 0, 0},
        {"unequal parts", {0, 0}, {4, 0}, {1, -1}, {1, 3}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float X[2] = {9, 9};
        ASSERT_EQ(math.IntersectSegments2D(c.A, c.B, c.C, c.D, X), c.result);
        // X is compared only after a crossing; for -1 the point is left open.
        if (c.result == 0) {
            EXPECT_TRUE(Vec2Near(X, c.x, c.y));
        }
    }
}

TEST(MathCorePlane2D, PointInPolygon)
{
    // Unit square, open and closed; and an L shape whose notch is outside.
    const std::vector<float> sqX{0, 1, 1, 0}, sqY{0, 0, 1, 1};
    // Repeating the first corner adds an edge of zero length, which must not change the result.
    const std::vector<float> sqXc{0, 1, 1, 0, 0}, sqYc{0, 0, 1, 1, 0};
    const std::vector<float> lX{0, 2, 2, 1, 1, 0}, lY{0, 0, 1, 1, 2, 2};
    struct Case {
        float x, y;
        int square, ell;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 1, 1}, {1.5f, 0.5f, 0, 1}, {1.5f, 1.5f, 0, 0}, {0.5f, 1.5f, 0, 1},
        {-0.5f, 0.5f, 0, 0}, {0.5f, 0.999f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The last four arguments are the bounds in x and then in y. They are wide here so that
        // the edges decide the answer.
        EXPECT_EQ(math.PointInPolygon(c.x, c.y, sqX, sqY, -5, 5, -5, 5), c.square);
        EXPECT_EQ(math.PointInPolygon(c.x, c.y, sqXc, sqYc, -5, 5, -5, 5), c.square);
        EXPECT_EQ(math.PointInPolygon(c.x, c.y, lX, lY, -5, 5, -5, 5), c.ell);
        // The same in integers, scaled by 1000.
        auto scaled = [](const std::vector<float>& v) {
            std::vector<int> out;
            for (float f : v)
                out.push_back(int(f * 1000));
            // The corners 0, 1 and 2 become exactly 0, 1000 and 2000, so the integer routine sees
            // the same shapes and must give the same answers.
            return out;
        };
        EXPECT_EQ(math.PointInPolygonInt(int(c.x * 1000), int(c.y * 1000), scaled(sqX),
                                         scaled(sqY), -5000, 5000, -5000, 5000),
                  c.square);
        EXPECT_EQ(math.PointInPolygonInt(int(c.x * 1000), int(c.y * 1000), scaled(lX), scaled(lY),
                                         -5000, 5000, -5000, 5000),
                  c.ell);
    }
    // Outside the given bounds: 0 without walking the edges, even for a point inside.
    EXPECT_EQ(math.PointInPolygon(0.5f, 0.5f, sqX, sqY, 0.6f, 5, -5, 5), 0);
    EXPECT_EQ(math.PointInPolygon(0.5f, 0.5f, {}, {}, -5, 5, -5, 5), 0);
    // A single corner encloses nothing, so the result is 0 even for a point equal to it.
    EXPECT_EQ(math.PointInPolygon(0.5f, 0.5f, {0.5f}, {0.5f}, -5, 5, -5, 5), 0);
    // Vectors of unequal length use their common part (here the open square).
    const std::vector<float> longerX{0, 1, 1, 0, 42};
    // Only the first four x values have a matching y, so the 42 is ignored and no read goes past
    // the end of the shorter vector.
    EXPECT_EQ(math.PointInPolygon(0.5f, 0.5f, longerX, sqY, -5, 5, -5, 5), 1);
    // Coordinates whose crossing product overflows 32 bits still give the right answer.
    const std::vector<int> bigX{-1000000000, 1000000000, 1000000000, -1000000000};
    const std::vector<int> bigY{-1000000000, -1000000000, 1000000000, 1000000000};
    const std::vector<int> diamondX{0, 2000000000, 0, -2000000000};
    const std::vector<int> diamondY{-2000000000, 0, 2000000000, 0};
    const int lim = 2100000000;
    EXPECT_EQ(math.PointInPolygonInt(0, 0, bigX, bigY, -lim, lim, -lim, lim), 1);
    // The diamond is |x| + |y| <= 2000000000. This point sums to 1800000000 and is inside; the
    // next one sums to 2200000000 and is outside. Even a difference such as 900000000 + 2000000000
    // exceeds a 32-bit int, so widening only the product would come too late.
    EXPECT_EQ(math.PointInPolygonInt(900000000, 900000000, diamondX, diamondY, -lim, lim, -lim,
                                     lim),
              1);
    EXPECT_EQ(math.PointInPolygonInt(1100000000, 1100000000, diamondX, diamondY, -lim, lim, -lim,
                                     lim),
              0);
}
