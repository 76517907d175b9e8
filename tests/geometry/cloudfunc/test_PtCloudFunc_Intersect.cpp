#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/CQNLRandom.h"
#include "platform/StrFormat.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// Proper crossing of x-y segments AB and CD, in double, independently of the math core.
bool Cross2D(const CQNLPt& A, const CQNLPt& B, const CQNLPt& C, const CQNLPt& D)
{
    auto orient = [](const CQNLPt& p, const CQNLPt& q, const CQNLPt& r) {
        return (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
    };
    return orient(A, B, C) * orient(A, B, D) < 0 && orient(C, D, A) * orient(C, D, B) < 0;
}

// All pairs (s, k) of non-touching segments of the closed polygon that cross.
std::vector<std::pair<int, int>> Crossings(const CObjPtCloud& pl)
{
    std::vector<std::pair<int, int>> out;
    const int n = pl.GetNumPoints();
    for (int s = 0; s < n; ++s)
        for (int k = s + 2; k < n; ++k) {
            if (s == 0 && k == n - 1)
                continue;
            if (Cross2D(pl.m_Points[s], pl.m_Points[s + 1], pl.m_Points[k], pl.m_Points[(k + 1) % n]))
                out.emplace_back(s, k);
        }
    return out;
}

bool SamePoint(const CQNLPt& a, const CQNLPt& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz &&
           a.colour == b.colour && a.state == b.state;
}

// A figure eight of n points in z = 0: a large lobe left of the crossing (x scaled by 3) and a
// small one right of it; the parameter is offset so the crossing falls inside two segments.
void FigureEight(CObjPtCloud& pl, int n)
{
    pl.Clear();
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * (i + 0.37) / n;
        const double c = std::cos(t);
        CQNLPt p = Pt(static_cast<float>(c > 0 ? c : 3 * c), static_cast<float>(std::sin(2 * t)), 0);
        p.colour = i;
        p.state = 100 + i;
        pl.AddPoint(p);
    }
    pl.CalcBoundingBox();
}

} // namespace

TEST(PtCloudFuncIntersect, RemoveSelfIntersectionsLeavesCleanCurvesAlone)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    Circle(pl, 40, 5.0f);
    pl.m_Points[3].colour = 0x123;
    for (unsigned char closed : {0, 1}) {
        EXPECT_EQ(f.RemoveSelfIntersections(&pl, &out, -1.0f, closed), 0);
        ASSERT_EQ(out.GetNumPoints(), 40);
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(SamePoint(out.m_Points[i], pl.m_Points[i]));
    }
    // No segment at all: a copy.
    SetPoints(pl, {{1, 2, 3}});
    EXPECT_EQ(f.RemoveSelfIntersections(&pl, &out, -1.0f, 0), 0);
    EXPECT_EQ(out.GetNumPoints(), 1);
    // Only repeated points: nothing is near anything that is not its own neighbour.
    SetPoints(pl, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(f.RemoveSelfIntersections(&pl, &out, -1.0f, 1), 0);
    EXPECT_EQ(out.GetNumPoints(), 5);
}

TEST(PtCloudFuncIntersect, RemoveSelfIntersectionsCutsTheSmallerLobeOfAFigureEight)
{
    CQNLPtCloudFunc f;
    CLogCapture log("ptcloudfunc-si3d");
    f.m_pMonitor = log.Monitor();
    CObjPtCloud pl;
    FigureEight(pl, 60);
    const auto crossings = Crossings(pl);
    ASSERT_EQ(crossings.size(), 1u);
    const int i = crossings[0].first, s = crossings[0].second;
    // The small lobe wraps round the end of the point list: points s+1 .. i.
    CObjPtCloud original(pl);
    const int removed = f.RemoveSelfIntersections(&pl, &pl, -1.0f, 1); // in place
    EXPECT_EQ(removed, 60 - (s - i));
    ASSERT_EQ(pl.GetNumPoints(), s - i);
    for (int k = 0; k < s - i; ++k)
        EXPECT_TRUE(SamePoint(pl.m_Points[k], original.m_Points[i + 1 + k])) << k;
    EXPECT_EQ(pl.m_fAvgPointDistance, -1.0f);
    EXPECT_EQ(log.Text(), StrFormat("self-intersection: point %d -> %d\n", s + 1, i));
    EXPECT_TRUE(Crossings(pl).empty());
}

TEST(PtCloudFuncIntersect, RemoveSelfIntersectionsOnOpenCurvesKeepsTheEnds)
{
    // An open curve with one loop: the prolate cycloid x = t - 3 sin t, y = -3 cos t for t in
    // -pi .. pi crosses itself where t - 3 sin t = 0 (t = +-2.279). The loop holds most of the
    // points, yet the two ends are what an open curve keeps.
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    for (int k = 0; k < 41; ++k) {
        const double t = -kPi + 2 * kPi * (k + 0.5) / 41;
        pl.AddPoint(Pt(static_cast<float>(t - 3 * std::sin(t)), static_cast<float>(-3 * std::cos(t)), 0));
    }
    const int n = pl.GetNumPoints();
    // Find the crossing independently on the open curve.
    int ci = -1, cs = -1;
    for (int a = 0; a + 1 < n && ci < 0; ++a)
        for (int b = a + 2; b + 1 < n; ++b)
            if (Cross2D(pl.m_Points[a], pl.m_Points[a + 1], pl.m_Points[b], pl.m_Points[b + 1])) {
                ci = a;
                cs = b;
                break;
            }
    ASSERT_GE(ci, 0);
    ASSERT_GT(cs - ci + 1, n / 2) << "the loop is the larger part";
    const int removed = f.RemoveSelfIntersections(&pl, &out, -1.0f, 0);
    EXPECT_EQ(removed, cs - ci);
    ASSERT_EQ(out.GetNumPoints(), n - (cs - ci));
    EXPECT_TRUE(SamePoint(out.m_Points.front(), pl.m_Points.front()));
    EXPECT_TRUE(SamePoint(out.m_Points.back(), pl.m_Points.back()));
}

TEST(PtCloudFuncIntersect, RemoveSelfIntersectionsTolerance)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    // Segment 3 passes over segment 0 (both 10 long) at height h; the default tolerance is a
    // tenth of the longest segment, 1.
    struct Case {
        float h;
        float tolerance;
        int removed;
    };
    const Case cases[] = {{0.95f, -1.0f, 3}, {1.05f, -1.0f, 0}, {1.05f, 1.1f, 3}, {0.5f, 0.4f, 0}};
    for (const Case& c : cases) {
        SetPoints(pl, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, c.h}, {5, -5, c.h}, {5, -8, c.h}});
        EXPECT_EQ(f.RemoveSelfIntersections(&pl, &out, c.tolerance, 0), c.removed) << c.h << " " << c.tolerance;
        if (c.removed == 3) {
            ASSERT_EQ(out.GetNumPoints(), 3);
            EXPECT_EQ(out.m_Points[1].y, -5.0f);
        }
    }
    // Segments crossing at a very small angle (|cos| > 0.999) are never reported; a steeper
    // crossing is.
    for (float y : {0.2f, 3.0f}) {
        SetPoints(pl, {{0, 0, 0}, {20, 0, 0}, {20, 5, 0}, {15, y, 0}, {3, -y, 0}});
        EXPECT_EQ(f.RemoveSelfIntersections(&pl, &out, -1.0f, 0), y == 0.2f ? 0 : 3) << y;
    }
}

TEST(PtCloudFuncIntersect, FindSelfIntersection2D)
{
    CQNLPtCloudFunc f;
    CLogCapture log("ptcloudfunc-si2d");
    f.m_pMonitor = log.Monitor();
    CObjPtCloud pl, out;
    Circle(pl, 30, 2.0f);
    EXPECT_EQ(f.FindSelfIntersection2D(&pl, &out), 0);
    EXPECT_EQ(out.GetNumPoints(), 30);
    EXPECT_EQ(log.Text(), "No SI\n");

    // A bow tie right after the start: segments 0 and 2 cross; the short loop (points 1, 2)
    // goes.
    SetPoints(pl, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {-10, 10, 0}, {-10, -10, 0}});
    ASSERT_EQ(Crossings(pl).size(), 1u);
    EXPECT_EQ(f.FindSelfIntersection2D(&pl, &out), 1);
    ASSERT_EQ(out.GetNumPoints(), 4);
    EXPECT_EQ(out.m_Points[1].x, 0.0f);
    EXPECT_EQ(out.m_Points[1].y, 1.0f);
    EXPECT_TRUE(Crossings(out).empty());
    EXPECT_EQ(log.Text(), "No SI\nself-intersection: edge 0->1 and 2->3\n");

    // The figure eight, cut in x-y: the smaller lobe goes, as in 3-D.
    FigureEight(pl, 40);
    const auto c = Crossings(pl);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(f.FindSelfIntersection2D(&pl, &pl), 1);
    EXPECT_EQ(pl.GetNumPoints(), c[0].second - c[0].first);
    EXPECT_LT(ShoelaceArea(pl), -1.0) << "the large lobe, clockwise in this parametrisation";

    // Random walks: every crossing of the original polygon is counted, also those inside
    // parts already cut away.
    f.m_pMonitor->m_bEnabled = false;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        RandomPolyline(pl, 12 + 3 * seed, seed);
        EXPECT_EQ(f.FindSelfIntersection2D(&pl, &out), static_cast<int>(Crossings(pl).size())) << seed;
    }
}

TEST(PtCloudFuncIntersect, HasPositiveAreaXY)
{
    CQNLPtCloudFunc f;
    CLogCapture log("ptcloudfunc-area-sign");
    f.m_pMonitor = log.Monitor();
    CObjPtCloud pl;
    Square(pl, 1.0f, true, 5.0f);
    EXPECT_TRUE(f.HasPositiveAreaXY(&pl));
    EXPECT_EQ(log.Text(), "PL points: 4, cleaned: 4\nsigned areas: ar = 2.000000\n");
    Square(pl, 1.0f, false);
    EXPECT_FALSE(f.HasPositiveAreaXY(&pl));

    // A clockwise square of side 10 (points every 2.5) with a small counter-clockwise loop
    // where its right side overshoots the corner (10, 0).
    pl.Clear();
    for (int k = 0; k < 4; ++k)
        pl.AddPoint(Pt(0, 2.5f * k));
    for (int k = 0; k < 4; ++k)
        pl.AddPoint(Pt(2.5f * k, 10));
    for (int k = 0; k < 4; ++k)
        pl.AddPoint(Pt(10, 10 - 2.5f * k));
    pl.AddPoint(Pt(10, -1));
    pl.AddPoint(Pt(11, -1));
    pl.AddPoint(Pt(11, 1));
    for (int k = 1; k < 4; ++k)
        pl.AddPoint(Pt(11 - 11 * k / 4.0f, 1 - k / 4.0f));
    ASSERT_EQ(Crossings(pl).size(), 1u);
    EXPECT_FALSE(f.HasPositiveAreaXY(&pl));
    pl.ReverseOrder();
    EXPECT_TRUE(f.HasPositiveAreaXY(&pl));

    // Degenerate lists: no area, false.
    SetPoints(pl, {{0, 0, 0}, {1, 1, 0}});
    EXPECT_FALSE(f.HasPositiveAreaXY(&pl));
    pl.Clear();
    EXPECT_FALSE(f.HasPositiveAreaXY(&pl));

    // Random star-shaped polygons against the sign of their shoelace area.
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> radius(0.5f, 3.0f);
    for (int trial = 0; trial < 30; ++trial) {
        pl.Clear();
        const int n = 3 + trial;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            const float r = radius(rng);
            pl.AddPoint(Pt(r * float(std::cos(a)), r * float(std::sin(a)), radius(rng)));
        }
        if (trial % 3 == 0)
            pl.ReverseOrder();
        EXPECT_EQ(f.HasPositiveAreaXY(&pl), ShoelaceArea(pl) > 0) << trial;
    }
}

TEST(PtCloudFuncIntersect, AreaOfClosedPolyline)
{
    CQNLPtCloudFunc f;
    // Rotation about the axis (1, 1, 0) / sqrt 2 by 0.9 rad, and a shift.
    const double a = 0.9, c = std::cos(a), s = std::sin(a), u = 1 / std::sqrt(2.0);
    const double R[9] = {c + u * u * (1 - c), u * u * (1 - c), u * s,
                         u * u * (1 - c), c + u * u * (1 - c), -u * s,
                         -u * s, u * s, c};
    auto tilt = [&](CObjPtCloud& pl) {
        for (CQNLPt& p : pl.m_Points) {
            const double x = p.x, y = p.y, z = p.z;
            p.x = static_cast<float>(R[0] * x + R[1] * y + R[2] * z + 4);
            p.y = static_cast<float>(R[3] * x + R[4] * y + R[5] * z - 2);
            p.z = static_cast<float>(R[6] * x + R[7] * y + R[8] * z + 7);
        }
    };
    CObjPtCloud pl;
    Square(pl, 10.0f);
    tilt(pl);
    const float square = f.AreaOfClosedPolyline(&pl);
    EXPECT_NEAR(square, 100.0f, 5.0f);
    QnlSrand(12345); // other users of the generator do not change the estimate
    EXPECT_EQ(f.AreaOfClosedPolyline(&pl), square);

    // A polygon of 48 points on a circle of radius 5 and an L shape, against their shoelace
    // area before tilting.
    CObjPtCloud circle;
    Circle(circle, 48, 5.0f);
    const double circleArea = ShoelaceArea(circle);
    tilt(circle);
    EXPECT_NEAR(f.AreaOfClosedPolyline(&circle), circleArea, 0.05 * circleArea);
    CObjPtCloud ell;
    SetPoints(ell, {{0, 0, 0}, {6, 0, 0}, {6, 2, 0}, {2, 2, 0}, {2, 6, 0}, {0, 6, 0}});
    tilt(ell);
    EXPECT_NEAR(f.AreaOfClosedPolyline(&ell), 20.0, 0.05 * 36);

    // No plane: 0.
    SetPoints(pl, {{0, 0, 0}, {1, 2, 3}});
    EXPECT_EQ(f.AreaOfClosedPolyline(&pl), 0.0f);
    SetPoints(pl, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    EXPECT_NEAR(f.AreaOfClosedPolyline(&pl), 0.0f, 1e-4);
}
