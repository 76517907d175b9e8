#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/CQNLRandom.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

namespace {

// A band along a quarter circle of radius 20 in a tilted plane: points at arc steps of 0.2
// with a small sideways spread; state = the index along the arc.
void MakeArcBand(CObjPtCloud& c, int n)
{
    for (int i = 0; i < n; ++i) {
        const float a = 0.2f * i / 20.0f;
        const float side = (i % 3 - 1) * 0.05f;
        CQNLPt p;
        p.x = (20.0f + side) * std::cos(a);
        p.y = (20.0f + side) * std::sin(a);
        p.z = 0.3f * p.x + 0.1f * p.y;
        p.state = i;
        c.AddPoint(p);
    }
}

} // namespace

TEST(SortPoints, ShuffledArcComesOutInOrder)
{
    CObjPtCloud ordered;
    MakeArcBand(ordered, 150);
    // Shuffle with a fixed permutation.
    CObjPtCloud shuffled;
    std::vector<int> perm(150);
    for (int i = 0; i < 150; ++i)
        perm[i] = (i * 67) % 150;
    for (int i : perm)
        shuffled.AddPoint(ordered.m_Points[i]);
    shuffled.CalcBoundingBox();
    CQNLSortPoints sort;
    CObjPtCloud out;
    const float a = shuffled.GetAvgPointDistance();
    ASSERT_EQ(sort.SortPointsInBestPlane(&shuffled, &out, 15.0f * a, 5.0f * a), 0);
    ASSERT_EQ(out.GetNumPoints(), 150);
    // Monotone along the arc, in one direction or the other, apart from swaps within a step.
    const int dir = out.m_Points[0].state < out.m_Points[149].state ? 1 : -1;
    int inversions = 0;
    for (int i = 1; i < 150; ++i)
        if ((out.m_Points[i].state - out.m_Points[i - 1].state) * dir < 0)
            ++inversions;
    EXPECT_LE(inversions, 3);
    std::vector<int> seen(150, 0);
    for (const CQNLPt& p : out.m_Points) {
        ASSERT_GE(p.state, 0);
        ++seen[p.state];
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    for (int s : seen)
        EXPECT_EQ(s, 1) << "every point once";
    EXPECT_NEAR(std::min(out.m_Points[0].state, out.m_Points[149].state), 0, 2);
}

TEST(SortPoints, TooFewPointsFail)
{
    CObjPtCloud two;
    MakeArcBand(two, 2);
    CQNLSortPoints sort;
    CObjPtCloud out;
    EXPECT_EQ(sort.SortPointsInBestPlane(&two, &out, 10.0f, 1.0f), -1);
    // Chains joined nearest ends first.
    CQNLPt p[4];
    p[0].x = 0; p[1].x = 1; p[2].x = 5; p[3].x = 6;
    std::vector<std::vector<CQNLPt*>> chains = {{&p[1], &p[0]}, {&p[2], &p[3]}};
    sort.JoinChains(chains);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 4u);
    EXPECT_EQ(chains[0][0], &p[0]);
    EXPECT_EQ(chains[0][3], &p[3]);
}

// The longest section curve of a real intra-oral scan with the plane through its middle,
// across its thinnest extent, shuffled: sorted back, it runs along the curve again (apart from
// the one jump where a closed curve is opened).
TEST(SortPoints, ShuffledSectionOfARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData().ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &scan), 0);
    scan.CalcBoundingBox();
    float box[6];
    scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (box[2 * k + 1] - box[2 * k] < box[2 * axis + 1] - box[2 * axis])
            axis = k;
    const float centre[3] = {0.5f * (box[0] + box[1]), 0.5f * (box[2] + box[3]), 0.5f * (box[4] + box[5])};
    float normal[3] = {0, 0, 0};
    normal[axis] = 1.0f;
    std::vector<CObjPtCloud*> contours;
    CQNLMeshFunc().PlaneSection(&scan, centre, normal, contours, true);
    ASSERT_FALSE(contours.empty());
    CObjPtCloud border;
    for (CObjPtCloud* c : contours) {
        if (c->GetNumPoints() > border.GetNumPoints())
            border.m_Points = c->m_Points;
        delete c;
    }
    // A closed contour repeats its first position at the end.
    if (border.GetNumPoints() > 1 && border.m_Points.front().x == border.m_Points.back().x &&
        border.m_Points.front().y == border.m_Points.back().y && border.m_Points.front().z == border.m_Points.back().z)
        border.m_Points.pop_back();
    const int n = border.GetNumPoints();
    ASSERT_GT(n, 200);
    CObjPtCloud shuffled;
    QnlSrand(5);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    for (int i = n - 1; i > 0; --i)
        std::swap(order[i], order[QnlRand() % (i + 1)]);
    for (int i : order) {
        CQNLPt p = border.m_Points[i];
        p.state = i;
        shuffled.AddPoint(p);
    }
    shuffled.CalcBoundingBox();
    const float a = shuffled.GetAvgPointDistance();
    CQNLSortPoints sort;
    CObjPtCloud out;
    ASSERT_EQ(sort.SortPointsInBestPlane(&shuffled, &out, 15.0f * a, 5.0f * a), 0);
    ASSERT_EQ(out.GetNumPoints(), n);
    std::vector<int> seen(n, 0);
    for (const CQNLPt& p : out.m_Points)
        ++seen[p.state];
    for (int s : seen)
        ASSERT_EQ(s, 1) << "every point once";
    // Neighbours in the result are neighbours on the border, up to a few points.
    int far = 0;
    for (int i = 1; i < n; ++i) {
        const int d = std::abs(out.m_Points[i].state - out.m_Points[i - 1].state);
        if (std::min(d, n - d) > 5)
            ++far;
    }
    EXPECT_LE(far, n / 50) << "steps that leave the border's course";
}
