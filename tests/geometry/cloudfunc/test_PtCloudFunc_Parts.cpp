/*
 * Checks how a cloud is broken into connected parts, how small parts are dropped and how a plane
 * cuts a cloud. Points belong together when a chain of steps within the radius links them, so the
 * tests lay out rows with known gaps and count the results. LabelParts leaves its part numbers in
 * the point states, while the split, the outlier removal and the section give the states back as
 * they were. After adding points to a cloud already searched, the split test drops the grid before
 * searching again.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// A row of count points along x from x0, step apart, with the state and colour given.
void AddRow(CObjPtCloud& c, float x0, int count, float step, int state, int colour = 0xC0C0C0)
{
    // y and z keep the defaults of CQNLPt, so all rows lie on one line and the gaps depend on x
    // alone.
    for (int i = 0; i < count; ++i) {
        CQNLPt p;
        p.x = x0 + i * step;
        p.state = state;
        p.colour = colour;
        c.AddPoint(p);
    }
    c.CalcBoundingBox();
}

} // namespace

TEST(CloudParts, SplitKeepsStatesAndBridgesMerge)
{
    CObjPtCloud c;
    AddRow(c, 0.0f, 10, 1.0f, 7, 0x112233);
    AddRow(c, 20.0f, 5, 1.0f, 7);
    CQNLPtCloudFunc f;
    std::vector<CObjPtCloud*> parts;
    // The first row ends at x = 9 and the second starts at 20. The gap of 11 exceeds the radius
    // 1.5, while the steps of 1 within a row do not.
    f.SplitCloudIntoParts(&c, parts, 1.5f);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetNumPoints(), 10);
    EXPECT_EQ(parts[1]->GetNumPoints(), 5);
    for (CObjPtCloud* part : parts)
        for (const CQNLPt& p : part->m_Points)
            EXPECT_EQ(p.state, 7);
    EXPECT_EQ(parts[0]->m_Points[0].colour, 0x112233);
    for (const CQNLPt& p : c.m_Points)
        EXPECT_EQ(p.state, 7) << "the cloud's states are restored";
    // The parts are allocated by the split and belong to the caller.
    for (CObjPtCloud* part : parts)
        delete part;
    // A bridge spaced within the radius joins the rows.
    AddRow(c, 10.0f, 10, 1.0f, 7);
    c.DeleteGrid(); // the points moved in memory
    // The vector still holds the pointers just deleted, so it must be emptied before parts[0] is
    // read again.
    parts.clear();
    f.SplitCloudIntoParts(&c, parts, 1.5f);
    // The bridge runs from x = 10 to 19, leaving steps of 1 on both sides: 10 + 5 + 10 points in
    // one part.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetNumPoints(), 25);
    delete parts[0];
}

TEST(CloudParts, RemoveOutliersByThreshold)
{
    CObjPtCloud c;
    AddRow(c, 0.0f, 6, 1.0f, 3);   // part 0: 6 points
    AddRow(c, 50.0f, 2, 1.0f, 4);  // part 1: 2 points
    AddRow(c, 100.0f, 6, 1.0f, 5); // part 2: 6 points (ties the largest)
    AddRow(c, 150.0f, 1, 1.0f, 6); // part 3: 1 point
    c.m_bHasNormals = true;
    CQNLPtCloudFunc f;
    // The part sizes are 6, 2, 6 and 1. A minimum of 3 keeps the two sixes, 12 points. The minimum
    // -1 becomes the size of the largest part, 6, and parts that tie with it stay too.
    struct Case {
        int minSize;
        int kept;
        const char* log;
    } cases[] = {{1, 15, "4/4 parts >= 1 points\n"}, {3, 12, "2/4 parts >= 3 points\n"},
                 {-1, 12, "2/4 parts >= 6 points\n"}, {7, 0, "0/4 parts >= 7 points\n"}};
    for (const Case& k : cases) {
        CMonitorLogCapture log;
        CObjPtCloud out;
        f.RemoveOutliers(&c, &out, 1.5f, k.minSize);
        EXPECT_TRUE(log.Has(k.log)) << log.Text();
        ASSERT_EQ(out.GetNumPoints(), k.kept) << k.minSize;
        EXPECT_TRUE(out.m_bHasNormals);
        // Index order, states as they were.
        for (int i = 1; i < out.GetNumPoints(); ++i)
            EXPECT_LT(out.m_Points[i - 1].x, out.m_Points[i].x);
        // The limits 25, 75 and 125 fall in the gaps between rows, so x alone tells the original
        // state. As the same cloud is used for each case, labels left behind by one run would show
        // up in the next.
        for (const CQNLPt& p : out.m_Points)
            EXPECT_EQ(p.state, p.x < 25 ? 3 : p.x < 75 ? 4 : p.x < 125 ? 5 : 6);
    }
    for (const CQNLPt& p : c.m_Points)
        EXPECT_NE(p.state, -1);
    std::vector<int> sizes;
    f.LabelParts(&c, 1.5f, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{6, 2, 6, 1}));
    // Index 7 is the second point of the two-point row; its state 4 has been replaced by part
    // number 1.
    EXPECT_EQ(c.m_Points[7].state, 1) << "labels stay in the states";
    // An empty cloud: no part, an empty output.
    CObjPtCloud empty, out;
    CMonitorLogCapture log;
    f.RemoveOutliers(&empty, &out, 1.0f, 5);
    EXPECT_TRUE(log.Has("0/0 parts >= 5 points\n"));
    EXPECT_EQ(out.GetNumPoints(), 0);
}

TEST(CloudParts, RealScanVerticesKeepTheJaw)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData().ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), &mesh), 0);
    CObjPtCloud c;
    c.m_Points = mesh.m_Points;
    c.CalcBoundingBox();
    float box[6];
    c.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Scatter a few stray points far from the jaw.
    for (int k = 0; k < 5; ++k) {
        CQNLPt p;
        // The strays start 20 beyond the largest x of the scan and lie 7 apart, far too few to
        // reach the minimum of 1000 points.
        p.x = box[1] + 20.0f + 7.0f * k;
        c.AddPoint(p);
    }
    c.CalcBoundingBox();
    c.DeleteGrid();
    CQNLPtCloudFunc f;
    CObjPtCloud out;
    f.RemoveOutliers(&c, &out, 2.0f * c.GetAvgPointDistance(), 1000);
    // Small loose pieces of the scan itself may also fall below 1000 points, so an exact count is
    // not required.
    EXPECT_GE(out.GetNumPoints(), mesh.GetNumPoints() * 9 / 10);
    EXPECT_LE(out.GetNumPoints(), mesh.GetNumPoints());
    for (const CQNLPt& p : out.m_Points)
        EXPECT_LE(p.x, box[1]);
    // The labels are the same on one thread and on eight.
    const int saved = omp_get_max_threads();
    std::vector<int> states[2], sizes[2];
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        // The second run starts with the labels of the first in the states, so the result must not
        // depend on them either.
        f.LabelParts(&c, 1.2f * c.GetAvgPointDistance(), sizes[run]);
        for (const CQNLPt& p : c.m_Points)
            states[run].push_back(p.state);
    }
    // Puts the earlier thread count back for the tests that follow.
    omp_set_num_threads(saved);
    EXPECT_GT(sizes[0].size(), 1u);
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_EQ(states[0], states[1]);
}

TEST(CloudSection, UnitGridCutBetweenColumns)
{
    CObjPtCloud c;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i);
            p.y = static_cast<float>(j);
            c.AddPoint(p);
        }
    c.CalcBoundingBox();
    CQNLPtCloudFunc f;
    const float P0[3] = {0.5f, 0, 0}, n[3] = {1, 0, 0};
    CObjPtCloud out;
    CQNLPt front;
    front.x = -9.0f;
    out.AddPoint(front);
    // Each row crosses x = 0.5 once, between its points at 0 and 1. The reach -1 sets no limit,
    // and the return value 1 reports that a section was found, not how many points it has.
    ASSERT_EQ(f.CloudPlaneSection(&c, &out, P0, n, 1.0f, -1.0f), 1);
    ASSERT_EQ(out.GetNumPoints(), 6) << "one point per row after the point held before";
    EXPECT_EQ(out.m_Points[0].x, -9.0f);
    std::vector<int> rows;
    for (int k = 1; k < 6; ++k) {
        EXPECT_FLOAT_EQ(out.m_Points[k].x, 0.5f);
        EXPECT_EQ(out.m_Points[k].colour, 0xC0C0C0);
        rows.push_back(static_cast<int>(out.m_Points[k].y));
    }
    // Sorted because the order of the points along the section is not what is tested.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const CQNLPt& p : c.m_Points)
        EXPECT_EQ(p.state, 0);
    // With a reach of 1.5 around (0.5, 0) only the rows near y = 0 take part.
    const float P1[3] = {0.5f, 0, 0};
    CObjPtCloud near;
    ASSERT_EQ(f.CloudPlaneSection(&c, &near, P1, n, 1.0f, 1.5f), 1);
    for (const CQNLPt& p : near.m_Points)
        EXPECT_LE(p.y, 1.5f);
    EXPECT_LT(near.GetNumPoints(), 5);
    // A plane that misses the cloud, and one with every slab point on one side.
    const float far[3] = {20.0f, 0, 0}, edge[3] = {4.5f, 0, 0};
    CObjPtCloud none;
    EXPECT_EQ(f.CloudPlaneSection(&c, &none, far, n, 1.0f, -1.0f), 0);
    EXPECT_EQ(f.CloudPlaneSection(&c, &none, edge, n, 0.9f, -1.0f), 0);
    EXPECT_EQ(none.GetNumPoints(), 0);
    // The states must also be intact after calls that found no section.
    for (const CQNLPt& p : c.m_Points)
        EXPECT_EQ(p.state, 0);
}
