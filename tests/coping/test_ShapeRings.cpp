// The ring operations of the shape build: projection onto the mesh, tangents, cusps,
// self-intersections, flag runs, repair of marked runs and the crease correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "coping/CVorlo_Shaping.h"
#include "core/model/CQNLMeshTri.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/coping/ShapeRingFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace ringfixtures;
using CRing = CVorlo_Shaping::CRing;

TEST(ShapeRings, PoleRingTangentsAreEvenlySpacedAroundThePoleNormal)
{
    for (int n : {3, 8, 50}) {
        CQNLPt pole = At(0, 0, 1);
        pole.nx = 0.6f;
        pole.nz = 0.8f;
        CRing ring = RingOf(std::vector<CQNLPt>(n, pole));
        ring.CalcTangents(true, 3);
        const float step = 6.2831853f / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const float* t = &ring.m_Tangents[3 * i];
            const float* u = &ring.m_Tangents[3 * ((i + 1) % n)];
            EXPECT_NEAR(std::sqrt(Vec3Dot(t, t)), 1.0f, 1e-5f);
            EXPECT_NEAR(0.6f * t[0] + 0.8f * t[2], 0.0f, 1e-5f) << "tangent " << i << " leaves the tangent plane";
            EXPECT_NEAR(std::acos(std::clamp(Vec3Dot(t, u), -1.0f, 1.0f)), step, 1e-3f) << "n = " << n;
        }
    }
}

TEST(ShapeRings, TangentsTakeTheWidestNonZeroChord)
{
    // Points 7 and 3 (i - 3 and i + 3 of point 0 in a ring of 10) coincide: point 0 takes the
    // chord from point 8 to point 2.
    std::vector<CQNLPt> points = Circle(10, 2.0f);
    points[3] = points[7];
    CRing ring = RingOf(points);
    ring.CalcTangents(false, 3);
    float expected[3] = {points[2].x - points[8].x, points[2].y - points[8].y, 0.0f};
    const float len = std::sqrt(Vec3Dot(expected, expected));
    for (float& e : expected)
        e /= len;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(ring.m_Tangents[k], expected[k], 1e-5f);

    // A ring collapsed to one position keeps the tangents it had.
    CRing collapsed = RingOf(std::vector<CQNLPt>(6, At(1, 1)));
    collapsed.m_Tangents.assign(18, 0.5f);
    collapsed.CalcTangents(false, 3);
    for (float t : collapsed.m_Tangents)
        EXPECT_EQ(t, 0.5f);
}

TEST(ShapeRings, ProjectOnMeshKeepsInteriorFeetNudgesInnerEdgesAndReportsBorders)
{
    CObjTriMesh mesh;
    MakeFlatMesh(mesh);
    CRing ring(0, &mesh);

    CQNLPt inside = At(0.3f, 0.1f, 0.5f);
    ASSERT_EQ(ring.ProjectOnMesh(inside), 0);
    EXPECT_FLOAT_EQ(inside.x, 0.3f);
    EXPECT_FLOAT_EQ(inside.y, 0.1f);
    EXPECT_FLOAT_EQ(inside.z, 0.0f);
    EXPECT_FLOAT_EQ(inside.nz, 1.0f);
    ASSERT_GE(inside.state, 0);
    float c[3];
    mesh.GetTriangleCenter(inside.state, c);
    EXPECT_TRUE(c[0] > 0.0f && c[0] < 1.0f && c[1] > 0.0f && c[1] < c[0]) << "foot not in its triangle";

    // Above the ridge of a roof the foot lies on an inner edge: it moves 0.003 towards the
    // centroid of the triangle found.
    CObjTriMesh roof;
    MakeRoof(roof);
    CRing onRoof(0, &roof);
    CQNLPt onEdge = At(0.0f, 0.3f, 1.0f);
    ASSERT_EQ(onRoof.ProjectOnMesh(onEdge), 0);
    const float foot[3] = {0.0f, 0.3f, 0.0f};
    EXPECT_NEAR(Dist(onEdge, foot), 0.003f, 1e-5f);
    roof.GetTriangleCenter(onEdge.state, c);
    EXPECT_NEAR(Dist(onEdge, c), Dist(At(foot[0], foot[1], foot[2]), c) - 0.003f, 1e-5f);

    // Beyond the border edge x = -5: the foot on the edge itself, reported as border.
    CQNLPt outside = At(-5.5f, 0.3f, 0.0f);
    ASSERT_EQ(ring.ProjectOnMesh(outside), 1);
    EXPECT_FLOAT_EQ(outside.x, -5.0f);
    EXPECT_FLOAT_EQ(outside.y, 0.3f);

    CQNLPt far = At(0.2f, 0.1f, 4.0f);
    EXPECT_EQ(ring.ProjectOnMesh(far), -1);
    EXPECT_FLOAT_EQ(far.z, 4.0f);
}

TEST(ShapeRings, RightAnglesAreCuspsAndTheNextPointIsNotTested)
{
    CMonitorLogCapture log;
    // A square: every corner is exactly 90 degrees; the cusp at 1 skips vertex 2.
    CRing square = RingOf({At(0, 0), At(1, 0), At(1, 1), At(0, 1)});
    EXPECT_EQ(square.FindCusps(), 2);
    EXPECT_EQ(square.m_Flags, (std::vector<int>{0, 2, 0, 2}));
    EXPECT_TRUE(log.Has("Found cusp! Angle = 90.0\xC2\xB0\n")) << log.Text();

    // A regular hexagon has 120 degree corners: none.
    CRing hexagon = RingOf(Circle(6, 1.0f));
    EXPECT_EQ(hexagon.FindCusps(), 0);

    // Opposed normals at both ends of the vertex: the corner is not tested.
    CRing folded = RingOf({At(0, 0), At(1, 0), At(1, 1), At(0, 1)});
    folded.m_Points.m_Points[0].nz = -1.0f;
    folded.m_Points.m_Points[3].nz = -1.0f;
    EXPECT_EQ(folded.FindCusps(), 0);
}

TEST(ShapeRings, SelfIntersectionsFlagTheShorterLoop)
{
    // A big loop with a small one cut off by the crossing of segments 1 and 4 (h - k + 1 = n / 2,
    // the loop's own points 2 .. 4); shifting the indices by 4 puts the loop across point 0
    // (segments 0 and 5), where the other side 6 .. 0 is the shorter one.
    const std::vector<CQNLPt> lasso = {At(0, 0), At(2, 0), At(4, 1), At(5, 0),
                                       At(4, -1), At(2, 1), At(0, 3), At(-2, 1)};
    struct Case {
        int shift;
        std::vector<int> flagged;
        const char* log;
    };
    for (const Case& c : {Case{0, {2, 3, 4}, "self-intersection: point 2 -> 4\n"},
                          Case{4, {6, 7, 0}, "self-intersection: point 6 -> 0\n"}}) {
        CMonitorLogCapture log;
        std::vector<CQNLPt> points(8);
        for (int i = 0; i < 8; ++i)
            points[(i + c.shift) % 8] = lasso[i];
        CRing ring = RingOf(points);
        EXPECT_EQ(ring.FindSelfIntersections(), 3) << "shift " << c.shift;
        std::vector<int> expected(8, 0);
        for (int k : c.flagged)
            expected[k] = 2;
        EXPECT_EQ(ring.m_Flags, expected) << "shift " << c.shift;
        EXPECT_TRUE(log.Has(c.log)) << log.Text();
    }
    CRing circle = RingOf(Circle(40, 3.0f));
    EXPECT_EQ(circle.FindSelfIntersections(), 0);
}

TEST(ShapeRings, FlagRunsWrapAroundTheRing)
{
    struct Case {
        std::vector<int> flags;
        std::vector<int> runs;
    };
    for (const Case& c : {Case{{0, 2, 2, 0, 2}, {1, 3, 4, 5}},
                          Case{{2, 0, 0, 2, 2}, {3, 6}},
                          Case{{2, 2, 2}, {0, 3}},
                          Case{{0, 1, 0}, {}}}) {
        CRing ring(static_cast<int>(c.flags.size()));
        ring.m_Flags = c.flags;
        std::vector<int> runs = {99};
        EXPECT_EQ(ring.FindFlagRuns(2, runs), static_cast<int>(c.runs.size() / 2));
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(ShapeRings, RepairBridgesAMarkedRunAlongItsContext)
{
    CObjTriMesh mesh;
    MakeFlatMesh(mesh);
    CRing ring = RingOf(Circle(40, 3.0f), &mesh);
    ring.m_Points.m_Points[10].x += 1.0f; // a spike out of the circle
    ring.m_Flags[10] = 2;
    ASSERT_EQ(ring.RepairMarkedRuns(), 0);
    // Five context points on each side and the run are rewritten along the context polyline:
    // every point is back near the circle (within a chord's sag) and on the mesh.
    for (int i = 0; i < 40; ++i) {
        const CQNLPt& p = ring.m_Points.m_Points[i];
        EXPECT_NEAR(std::hypot(p.x, p.y), 3.0f, 0.08f) << "point " << i;
        EXPECT_EQ(ring.m_Flags[i], 0) << "point " << i;
    }
    EXPECT_EQ(ring.m_Points.m_Points[20].state, 0) << "a point outside the bridge was projected";
    EXPECT_GE(ring.m_Points.m_Points[10].state, 0);

    // Every point marked: no context, nothing written, every point only put onto the mesh.
    CRing all = RingOf(Circle(12, 2.0f), &mesh);
    for (CQNLPt& p : all.m_Points.m_Points)
        p.z = 0.4f;
    all.m_Flags.assign(12, 2);
    ASSERT_EQ(all.RepairMarkedRuns(), 0);
    const std::vector<CQNLPt> circle = Circle(12, 2.0f);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(all.m_Points.m_Points[i].x, circle[i].x, 0.004f);
        EXPECT_NEAR(all.m_Points.m_Points[i].y, circle[i].y, 0.004f);
        EXPECT_FLOAT_EQ(all.m_Points.m_Points[i].z, 0.0f);
        EXPECT_EQ(all.m_Flags[i], 0);
    }

    // A repaired point that cannot be put back onto the mesh fails the repair.
    CRing lost = RingOf(Circle(12, 2.0f), &mesh);
    lost.m_Points.m_Points[4].z = 9.0f;
    lost.m_Flags.assign(12, 2);
    EXPECT_EQ(lost.RepairMarkedRuns(), -1);
}

TEST(ShapeRings, CreaseSnapMovesOnePointOntoTheRidge)
{
    // The roof's flanks have normals with a dot product of 0. A ring around it whose points 0 and 1 lie on either side of the ridge,
    // below it: the point nearer the hit jumps onto the ridge.
    CObjTriMesh roof;
    MakeRoof(roof);
    auto onRoof = [](float x, float y) {
        CQNLPt p = At(x, y, -std::fabs(x));
        const float s = x < 0 ? 1.0f : -1.0f;
        p.nx = s * 0.70710678f;
        p.nz = 0.70710678f;
        return p;
    };
    // Points 0 and 1 straddle the ridge symmetrically on the cut y = 0 (the ring comes up one
    // flank and goes down the other): the hit is the ridge point above their midpoint, equally
    // near both, and the tie moves point 0.
    CRing ring = RingOf({onRoof(-0.5f, 0.0f), onRoof(0.5f, 0.0f), onRoof(2.0f, 0.0f), onRoof(2.0f, 2.0f),
                         onRoof(-2.0f, 2.0f), onRoof(-2.0f, 0.0f)},
                        &roof);
    ring.SnapToCrease();
    const CQNLPt& moved = ring.m_Points.m_Points[0];
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    EXPECT_GE(moved.state, 0);
    EXPECT_FLOAT_EQ(ring.m_Points.m_Points[1].x, 0.5f) << "both points moved";
}
