/*
 * Checks the measuring calls of CQNLPtCloudFunc on polylines: length, closest point, turning
 * direction, ray crossing and points at fractions of the length. Small shapes have answers worked
 * out by hand; random and regular curves are compared with references computed separately, such as
 * SegmentDistance. A polyline is the ordered point list of a CObjPtCloud, and a closed curve has
 * one more segment, from the last point back to the first. Tests refill one cloud again and again,
 * so their statements depend on the order they stand in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// Closest point on segment AB in double, independently of the math core.
double SegmentDistance(const CQNLPt& A, const CQNLPt& B, const float* q, double& t)
{
    // Widening each coordinate before subtracting keeps float rounding out of the reference value.
    const double ab[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
    const double aq[3] = {double(q[0]) - A.x, double(q[1]) - A.y, double(q[2]) - A.z};
    const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // t is the foot of q on the line AB as a fraction of its length. A zero-length segment takes t
    // = 0, so the distance becomes that to A and nothing is divided by zero.
    t = l2 > 0 ? (aq[0] * ab[0] + aq[1] * ab[1] + aq[2] * ab[2]) / l2 : 0.0;
    // Feet beyond an end move to that end. With A = (0, 0, 0), B = (1, 0, 0) and q = (3, 0, 0), t
    // = 3 becomes 1 and the distance is 2.
    t = std::clamp(t, 0.0, 1.0);
    double d2 = 0;
    for (int k = 0; k < 3; ++k)
        d2 += (aq[k] - t * ab[k]) * (aq[k] - t * ab[k]);
    return std::sqrt(d2);
}

} // namespace

TEST(PtCloudFuncMeasure, PolylineLength)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl;
    Square(pl, 2.0f);
    // Three sides of 2 make 6; the closing side brings the closed length to 8.
    EXPECT_FLOAT_EQ(f.PolylineLength(&pl, 0), 6.0f);
    EXPECT_FLOAT_EQ(f.PolylineLength(&pl, 1), 8.0f);
    EXPECT_FLOAT_EQ(f.PolylineLength(&pl, 2), 6.0f) << "only 1 means closed";

    // A regular 100-gon of radius 3: perimeter 2 n r sin(pi / n).
    Circle(pl, 100, 3.0f);
    EXPECT_NEAR(f.PolylineLength(&pl, 1), 2 * 100 * 3.0 * std::sin(kPi / 100), 1e-4);

    SetPoints(pl, {{0, 0, 0}, {3, 4, 0}});
    // The segment is 5 long (3-4-5 triangle). Closing it would walk the same 5 back, and that
    // return is not counted.
    EXPECT_FLOAT_EQ(f.PolylineLength(&pl, 1), 5.0f) << "2 points: same open and closed";
    SetPoints(pl, {{1, 1, 1}});
    EXPECT_EQ(f.PolylineLength(&pl, 1), 0.0f);
    pl.Clear();
    EXPECT_EQ(f.PolylineLength(&pl, 0), 0.0f);
    // Random walks: the sum of the segment lengths, with and without the closing one.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RandomPolyline(pl, 30, seed);
        double open = 0;
        for (int i = 0; i + 1 < 30; ++i)
            open += Dist(pl.m_Points[i], pl.m_Points[i + 1]);
        EXPECT_NEAR(f.PolylineLength(&pl, 0), open, 1e-4);
        EXPECT_NEAR(f.PolylineLength(&pl, 1), open + Dist(pl.m_Points[29], pl.m_Points[0]), 1e-4);
        // Indices 0 to 29 span all 30 points, so the result is the open length; the closing
        // segment is never part of a range.
        EXPECT_NEAR(f.PolylineLengthBetween(&pl, 0, 29), open, 1e-4);
    }
    // Repeated points add nothing.
    SetPoints(pl, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    // The segments measure 0, 1, 0 and 2.
    EXPECT_FLOAT_EQ(f.PolylineLength(&pl, 0), 3.0f);
}

TEST(PtCloudFuncMeasure, PolylineLengthBetween)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl;
    pl.Clear();
    for (int i = 0; i < 10; ++i)
        pl.AddPoint(Pt(static_cast<float>(i * i), 0, 0)); // segment i has length 2i + 1
    struct Case {
        int from, to;
        float expected;
    };
    // With point i at x = i * i, the length from a to b is b * b - a * a: 1 to 4 gives 16 - 1 =
    // 15. An empty or backward range gives 0, not a negative length.
    const Case cases[] = {
        {2, 100, 81.0f - 4.0f}, // clamped to the last point
        {9, 100, 0.0f},         // from the last point on
        {3, 3, 0.0f},
        {5, 2, 0.0f},
        {0, 9, 81.0f},
        {-4, 2, 4.0f}, // a negative start counts from point 0
        {1, 4, 15.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(f.PolylineLengthBetween(&pl, c.from, c.to), c.expected) << c.from << ".." << c.to;
    SetPoints(pl, {{0, 0, 0}});
    EXPECT_EQ(f.PolylineLengthBetween(&pl, 0, 5), 0.0f);
}

TEST(PtCloudFuncMeasure, ClosestPointOnSquareAndDegenerateLists)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl;
    Square(pl, 1.0f);
    const float q[3] = {-0.5f, 0.25f, 0.0f}; // outside the closing side (0,1) -> (0,0)
    float foot[3] = {9, 9, 9};
    float arc = 0;
    int seg = 0;
    f.ClosestPointOnPolyline(q, &pl, foot, arc, seg, 1);
    EXPECT_EQ(seg, 3);
    // Three whole sides, then 0.75 down the closing side from y = 1 to y = 0.25.
    EXPECT_FLOAT_EQ(arc, 3.75f);
    EXPECT_FLOAT_EQ(foot[0], 0.0f);
    EXPECT_FLOAT_EQ(foot[1], 0.25f);
    // Open, the closing side does not exist: the nearest corner (0, 0) of segment 0 wins the tie.
    f.ClosestPointOnPolyline(q, &pl, foot, arc, seg, 0);
    // The corner (0, 0) is about 0.56 from q and (0, 1) about 0.90, so the foot is the start of
    // the curve and the arc is 0.
    EXPECT_EQ(seg, 0);
    EXPECT_FLOAT_EQ(arc, 0.0f);

    pl.Clear();
    // The marker must survive: an empty polyline is reported through seg and arc, both -1, and the
    // foot is left alone.
    foot[0] = 9;
    f.ClosestPointOnPolyline(q, &pl, foot, arc, seg, 1);
    EXPECT_EQ(seg, -1);
    EXPECT_EQ(arc, -1.0f);
    EXPECT_EQ(foot[0], 9.0f) << "no foot written";
    EXPECT_EQ(f.DistanceToPolyline(q, &pl, 1), -1.0f);

    SetPoints(pl, {{2, 3, 4}});
    // The two calls differ for a single point: this one returns the point itself as the foot on
    // segment 0, while DistanceToPolyline reports -1.
    f.ClosestPointOnPolyline(q, &pl, foot, arc, seg, 1);
    EXPECT_EQ(seg, 0);
    EXPECT_EQ(arc, 0.0f);
    EXPECT_EQ(foot[2], 4.0f);
    EXPECT_EQ(f.DistanceToPolyline(q, &pl, 1), -1.0f) << "one point has no segment";

    // Only zero-length segments: the distance is that to the repeated point.
    SetPoints(pl, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    // The point (1, 0, 0) is 1.5 from q in x and 0.25 in y, about 1.52 in all. Zero-length
    // segments still count as segments, so the result is not -1.
    EXPECT_FLOAT_EQ(f.DistanceToPolyline(q, &pl, 1), std::sqrt(1.5f * 1.5f + 0.25f * 0.25f));
}

TEST(PtCloudFuncMeasure, ClosestPointAndDistanceMatchBruteForceOnRandomPolylines)
{
    CQNLPtCloudFunc f;
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> coord(-8.0f, 8.0f);
    for (unsigned seed = 1; seed <= 5; ++seed) {
        CObjPtCloud pl;
        RandomPolyline(pl, 25, seed);
        const int n = pl.GetNumPoints();
        for (unsigned char closed : {0, 1}) {
            for (int k = 0; k < 40; ++k) {
                const float q[3] = {coord(rng), coord(rng), coord(rng)};
                // A closed curve has n segments, the last wrapping to point 0 through the modulo
                // below; an open one stops at n - 1.
                const int segs = closed ? n : n - 1;
                double best = 1e30, bestArc = 0, acc = 0;
                for (int i = 0; i < segs; ++i) {
                    double t;
                    const CQNLPt& A = pl.m_Points[i];
                    const CQNLPt& B = pl.m_Points[(i + 1) % n];
                    const double d = SegmentDistance(A, B, q, t);
                    // The strict comparison keeps the first of equal distances. At point 0 of a
                    // closed curve this chooses arc 0 from segment 0 over the full length from the
                    // closing segment.
                    if (d < best) {
                        best = d;
                        bestArc = acc + t * Dist(A, B);
                    }
                    // Added after the comparison, so that acc is the arc length at the start of
                    // the segment being tested.
                    acc += Dist(A, B);
                }
                float foot[3], arc;
                int seg;
                f.ClosestPointOnPolyline(q, &pl, foot, arc, seg, closed);
                const double footDist = std::sqrt(std::pow(foot[0] - q[0], 2) + std::pow(foot[1] - q[1], 2) +
                                                  std::pow(foot[2] - q[2], 2));
                EXPECT_NEAR(footDist, best, 1e-4);
                EXPECT_NEAR(arc, bestArc, 1e-3);
                float foot2[3];
                // The optional last argument receives the foot, which must agree with the one from
                // ClosestPointOnPolyline.
                EXPECT_NEAR(f.DistanceToPolyline(q, &pl, closed, foot2), best, 1e-4);
                EXPECT_NEAR(foot2[0], foot[0], 1e-5);
            }
        }
    }
}

TEST(PtCloudFuncMeasure, TurningDirection)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl;
    Square(pl, 1.0f, true);
    EXPECT_TRUE(f.IsCounterClockwiseXY(&pl));
    // z values do not matter.
    pl.m_Points[1].z = 50.0f;
    pl.m_Points[3].z = -20.0f;
    EXPECT_TRUE(f.IsCounterClockwiseXY(&pl));
    Square(pl, 1.0f, false);
    EXPECT_FALSE(f.IsCounterClockwiseXY(&pl));
    f.MakeCounterClockwiseXY(&pl);
    EXPECT_TRUE(f.IsCounterClockwiseXY(&pl));
    // The point list itself is turned round, so indices taken before the call no longer fit.
    EXPECT_EQ(pl.m_Points[0].x, 1.0f) << "reversed order";
    SetPoints(pl, {{0, 0, 0}, {1, 0, 0}});
    // One or two points enclose no area and have no direction. A false result therefore does not
    // prove that a curve is clockwise.
    EXPECT_FALSE(f.IsCounterClockwiseXY(&pl));
    SetPoints(pl, {{0, 0, 0}});
    EXPECT_FALSE(f.IsCounterClockwiseXY(&pl));

    // Regular and random star-shaped polygons against the sign of their shoelace area, with
    // runs of repeated points inserted: a repeated point does not turn the curve.
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> radius(1.0f, 5.0f);
    for (int trial = 0; trial < 40; ++trial) {
        pl.Clear();
        const int n = 5 + trial % 17;
        for (int i = 0; i < n; ++i) {
            // Evenly rising angles and positive radii give a counterclockwise polygon for each n
            // from 5 to 21, however the radii jump.
            const double a = 2 * kPi * i / n;
            const float r = radius(rng);
            const CQNLPt p = Pt(r * float(std::cos(a)), r * float(std::sin(a)), 0);
            pl.AddPoint(p);
            // A chosen corner ends up four times in a row, which makes three zero-length segments;
            // trial % 3 shifts which corners are chosen.
            if (i % 3 == trial % 3)
                for (int rep = 0; rep < 3; ++rep)
                    pl.AddPoint(p);
        }
        // Odd trials run clockwise, so both answers are tested.
        if (trial % 2)
            pl.ReverseOrder();
        EXPECT_EQ(f.IsCounterClockwiseXY(&pl), ShoelaceArea(pl) > 0) << "trial " << trial;
    }
}

TEST(PtCloudFuncMeasure, RayCrossing)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl;
    SetPoints(pl, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 2}, {-1, 1, 4}});
    const float o[3] = {0, 0, 0};
    const float dx[3] = {2, 0, 0}; // ray parameter in units of |dir| = 2
    float pos[3] = {0, 0, 0};
    // The crossing is found in x and y only: the ray stays at z = 0 while the side it meets is at
    // z = 1 there. The side x = 1 is reached after half of the direction vector, hence 0.5.
    EXPECT_FLOAT_EQ(f.NearestSegmentToLine(o, dx, &pl, 1, pos), 0.5f);
    EXPECT_FLOAT_EQ(pos[0], 1.0f);
    EXPECT_FLOAT_EQ(pos[1], 0.0f);
    EXPECT_FLOAT_EQ(pos[2], 1.0f) << "z interpolated along the right side";
    // The closing side (-1, 1) -> (-1, -1) is crossed along -x only when closed (any nonzero flag).
    const float mx[3] = {-1, 0, 0};
    // A flag of 2 closes the curve here, whereas PolylineLength treats 2 as open.
    EXPECT_FLOAT_EQ(f.NearestSegmentToLine(o, mx, &pl, 2, pos), 1.0f);
    // Halfway from z = 4 down to z = 0.
    EXPECT_FLOAT_EQ(pos[2], 2.0f);
    pos[0] = 7;
    EXPECT_EQ(f.NearestSegmentToLine(o, mx, &pl, 0, pos), -1.0f);
    EXPECT_EQ(pos[0], 7.0f) << "nothing written without a crossing";
    SetPoints(pl, {{3, 3, 3}});
    EXPECT_EQ(f.NearestSegmentToLine(o, dx, &pl, 1, pos), -1.0f);
}

TEST(PtCloudFuncMeasure, PointsAtLengthFractions)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    Square(pl, 1.0f);
    std::vector<int> segs;
    // The fractions refer to the closed length 4, so they lie at 0, 2 and 1.5 along the square:
    // (0, 0), (1, 1) and (1, 0.5).
    EXPECT_EQ(f.PointsAtLengthFractions(&pl, &out, {0.0f, 0.5f, 0.375f}, segs), 3);
    ASSERT_EQ(out.GetNumPoints(), 3);
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0], 0);
    EXPECT_EQ(segs[1], 1) << "the opposite corner ends segment 1";
    EXPECT_EQ(segs[2], 1);
    EXPECT_FLOAT_EQ(out.m_Points[0].x, 0.0f);
    EXPECT_FLOAT_EQ(out.m_Points[1].x, 1.0f);
    EXPECT_FLOAT_EQ(out.m_Points[1].y, 1.0f);
    EXPECT_FLOAT_EQ(out.m_Points[2].y, 0.5f);
    EXPECT_EQ(out.m_Points[2].state, 0);
    EXPECT_EQ(out.m_Points[2].colour, 0xC0C0C0);

    // On a circle the points lie at the fractions of the arc length, normals interpolated
    // and of unit length; unsorted fractions are found by the restarted search.
    CObjPtCloud circle;
    Circle(circle, 64, 2.0f);
    out.Clear();
    const std::vector<float> fr = {0.9f, 0.1f, 0.55f, 0.3f};
    // segs still holds 0, 1, 1 from the first call; the checks from index 0 on need the call to
    // start it afresh.
    f.PointsAtLengthFractions(&circle, &out, fr, segs);
    const double side = Dist(circle.m_Points[0], circle.m_Points[1]);
    for (size_t i = 0; i < fr.size(); ++i) {
        const double b = fr[i] * 64 * side;
        // All sides are equal, so the segment follows from a division: 0.9 * 64 = 57.6 gives
        // segment 57 and u = 0.6. No fraction used falls near a corner, where rounding could
        // change the index.
        const int j = static_cast<int>(b / side);
        EXPECT_EQ(segs[i], j);
        const double u = b / side - j;
        const CQNLPt& A = circle.m_Points[j];
        const CQNLPt& B = circle.m_Points[(j + 1) % 64];
        EXPECT_NEAR(out.m_Points[i].x, A.x + u * (B.x - A.x), 1e-4);
        EXPECT_NEAR(out.m_Points[i].y, A.y + u * (B.y - A.y), 1e-4);
        const CQNLPt& p = out.m_Points[i];
        EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1.0, 1e-5);
    }

    // Zero-length segments and a zero closed length never divide by zero.
    SetPoints(pl, {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}});
    out.Clear();
    f.PointsAtLengthFractions(&pl, &out, {0.0f, 0.25f}, segs);
    ASSERT_EQ(out.GetNumPoints(), 2);
    EXPECT_EQ(out.m_Points[0].x, 0.0f);
    // The closed length is 0 + 2 + 2 = 4, so 0.25 lies 1 along the curve, past the zero-length
    // first segment.
    EXPECT_FLOAT_EQ(out.m_Points[1].x, 1.0f);
    SetPoints(pl, {{1, 1, 1}, {1, 1, 1}});
    out.Clear();
    // The return value of 1 does not mean that a point was written: with a total length of 0 the
    // output stays empty.
    EXPECT_EQ(f.PointsAtLengthFractions(&pl, &out, {0.5f}, segs), 1);
    EXPECT_EQ(out.GetNumPoints(), 0);
}
