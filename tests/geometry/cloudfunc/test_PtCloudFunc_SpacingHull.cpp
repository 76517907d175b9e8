// Equal arc-length spacing of polyline stretches and the two-dimensional convex hull.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/CloudFixtures.h"

using namespace cloud_fixtures;

namespace {

// A polyline along the x axis through the given abscissae, normals tilted, colours set.
void MakeLine(CObjPtCloud& pl, const std::vector<float>& xs)
{
    for (size_t i = 0; i < xs.size(); ++i) {
        CQNLPt p = Pt(xs[i], 0, 0, 0, 1, 1);
        p.colour = 0x112233;
        p.state = static_cast<int>(i) + 10;
        pl.AddPoint(p);
    }
    pl.CalcBoundingBox();
}

} // namespace

TEST(EqualizeSpacing, WeightOneSpacesTheInnerPointsEvenly)
{
    CObjPtCloud pl, out;
    MakeLine(pl, {0, 1, 4, 5, 8}); // segments 1, 3, 1, 3
    CQNLPtCloudFunc f;
    ASSERT_EQ(f.EqualizeSpacing(&pl, 0, 4, 1.0f, &out), 0);
    ASSERT_EQ(out.GetNumPoints(), 5);
    const float expected[5] = {0, 2, 4, 6, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out.m_Points[i].x, expected[i], 1e-5f) << i;
    EXPECT_EQ(out.m_Points[0].colour, 0x112233) << "end points stay as they were";
    EXPECT_EQ(out.m_Points[2].colour, 0xC0C0C0);
    EXPECT_EQ(out.m_Points[2].state, 12);
    EXPECT_NEAR(out.m_Points[2].ny, std::sqrt(0.5f), 1e-6f) << "interpolated normals are normalised";
    // Weight 0 keeps the positions.
    ASSERT_EQ(f.EqualizeSpacing(&pl, 0, 4, 0.0f, &out), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out.m_Points[i].x, pl.m_Points[i].x, 1e-5f);
}

TEST(EqualizeSpacing, AStretchFromAPointToItselfRunsOnceRoundTheClosedPolyline)
{
    // A square of side 1 with its points crowded at one corner.
    CObjPtCloud sq, out;
    for (const P3 p : std::vector<P3>{{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
        sq.AddPoint(Pt(p.x, p.y, p.z));
    CQNLPtCloudFunc f;
    ASSERT_EQ(f.EqualizeSpacing(&sq, 2, 2, 1.0f, &out), 0);
    // From point 2 round the loop of length 4, six steps of 2/3; the stretch wraps past the
    // last point, so the fourth and fifth new points land on indices 0 and 1.
    const float expected[6][2] = {{0.1333f, 1}, {0, 0.4667f}, {0.2f, 0}, {0.8667f, 0}, {1, 0.5333f}, {0.8f, 1}};
    ASSERT_EQ(out.GetNumPoints(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(out.m_Points[i].x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(out.m_Points[i].y, expected[i][1], 1e-3f) << i;
    }
}

TEST(EqualizeSpacing, ShortAndDegeneratePolylinesComeOutAsCopies)
{
    CQNLPtCloudFunc f;
    CObjPtCloud empty, out;
    out.AddPoint(Pt(7, 7, 7));
    EXPECT_EQ(f.EqualizeSpacing(&empty, 0, 0, 1.0f, &out), -1);
    EXPECT_EQ(out.GetNumPoints(), 1) << "untouched";
    for (const std::vector<float>& xs : std::vector<std::vector<float>>{{3}, {1, 2}, {5, 5, 5, 5}}) {
        CObjPtCloud pl, copy;
        MakeLine(pl, xs);
        ASSERT_EQ(f.EqualizeSpacing(&pl, 0, static_cast<int>(xs.size()) - 1, 1.0f, &copy), 0);
        ASSERT_EQ(copy.GetNumPoints(), pl.GetNumPoints());
        for (int i = 0; i < pl.GetNumPoints(); ++i) {
            EXPECT_EQ(copy.m_Points[i].x, pl.m_Points[i].x);
            EXPECT_EQ(copy.m_Points[i].colour, 0x112233);
        }
    }
}

TEST(ConvexHull2D, SquareCornersAndCentreGiveTheCornersCounterClockwise)
{
    CQNLPtCloudFunc f;
    // The centre shares its angle from the pivot with the upper right corner; both orders of
    // the input put it before and after that corner in the sort.
    for (bool centreFirst : {true, false}) {
        CObjPtCloud cloud, hull;
        if (centreFirst)
            cloud.AddPoint(Pt(1, 1, 0));
        for (const P3 p : std::vector<P3>{{2, 2, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 0}})
            cloud.AddPoint(Pt(p.x, p.y, p.z));
        if (!centreFirst)
            cloud.AddPoint(Pt(1, 1, 0));
        ASSERT_EQ(f.ConvexHull2D(&cloud, &hull), 0);
        ASSERT_EQ(hull.GetNumPoints(), 4);
        const float expected[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(hull.m_Points[i].x, expected[i][0]) << i;
            EXPECT_EQ(hull.m_Points[i].y, expected[i][1]) << i;
        }
    }
}

TEST(ConvexHull2D, CollinearHullPointsStayAndTooFewPointsFail)
{
    CQNLPtCloudFunc f;
    CObjPtCloud cloud, hull;
    for (const P3 p : std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0.5f, 1, 0}})
        cloud.AddPoint(Pt(p.x, p.y, p.z));
    ASSERT_EQ(f.ConvexHull2D(&cloud, &hull), 0);
    ASSERT_EQ(hull.GetNumPoints(), 5);
    EXPECT_EQ(hull.m_Points[1].x, 1.0f) << "the point on the lower edge";
    CObjPtCloud two, pair;
    two.AddPoint(Pt(0, 0, 0));
    two.AddPoint(Pt(3, 1, 0));
    ASSERT_EQ(f.ConvexHull2D(&two, &pair), 0);
    EXPECT_EQ(pair.GetNumPoints(), 2);
    CObjPtCloud one, none;
    one.AddPoint(Pt(1, 1, 0));
    EXPECT_EQ(f.ConvexHull2D(&one, &none), -1);
    EXPECT_EQ(f.ConvexHull2D(&none, &pair), -1);
}

TEST(ConvexHull2DInViewPlane, TheHullLiesInThePlaneThroughTheCentreAcrossTheView)
{
    // A box of points 4 x 2 x 6: seen along z the outline is its 4 x 2 face, along x its
    // 2 x 6 face, in the plane through the centre (2, 1, 3).
    CObjPtCloud box;
    for (int i = 0; i < 8; ++i)
        box.AddPoint(Pt(4.0f * (i & 1), 2.0f * ((i >> 1) & 1), 6.0f * (i >> 2)));
    box.CalcBoundingBox();
    CQNLPtCloudFunc f;
    const float alongZ[3] = {0, 0, 1}, alongX[3] = {1, 0, 0};
    // Front and back corners fall onto one outline point each; the scan keeps such
    // duplicates, so every outline point is a corner and every corner is there.
    CObjPtCloud top, side;
    ASSERT_EQ(f.ConvexHull2DInViewPlane(&box, alongZ, &top), 0);
    std::set<std::pair<int, int>> corners;
    for (const CQNLPt& p : top.m_Points) {
        EXPECT_NEAR(p.z, 3.0f, 1e-5f);
        corners.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
        EXPECT_TRUE(std::fabs(p.x) < 1e-5f || std::fabs(p.x - 4.0f) < 1e-5f);
    }
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, 0}, {4, 0}, {4, 2}, {0, 2}}));
    ASSERT_EQ(f.ConvexHull2DInViewPlane(&box, alongX, &side), 0);
    ASSERT_GE(side.GetNumPoints(), 4);
    for (const CQNLPt& p : side.m_Points) {
        EXPECT_NEAR(p.x, 2.0f, 1e-5f);
        EXPECT_TRUE(std::fabs(p.z) < 1e-4f || std::fabs(p.z - 6.0f) < 1e-4f);
    }
    EXPECT_EQ(box.m_Points[0].state, 0) << "the caller's cloud is not used as scratch";
    // Seen end-on, a line of points has no closed outline.
    CObjPtCloud line, none;
    for (int i = 0; i < 5; ++i)
        line.AddPoint(Pt(0, 0, static_cast<float>(i)));
    line.CalcBoundingBox();
    EXPECT_EQ(f.ConvexHull2DInViewPlane(&line, alongZ, &none), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}
