// The hole checker on welded meshes built in code: which holes it closes, how it orients the new
// triangles, what it reports and which parts it queues for deletion.

#include <gtest/gtest.h>

#include <string>

#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"
#include "tests/meshing/tesk/TeskFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int Drain(CTesk_TriQueue& queue)
{
    int n = 0;
    while (queue.Pop())
        ++n;
    return n;
}

}  // namespace

// Holes cut into a 30 x 30 grid, whose outer border (120 vertices) is the largest: closed below
// 50 border vertices, reported from 50 on; the closed mesh keeps one orientation throughout.
TEST(TeskHoleChecker, ClosesSmallHolesAndReportsBigOnes)
{
    struct Case {
        const char* what;
        int x0, y0, w, h;  // removed block of quads
        bool extraTriangle;  // also remove half 0 of the quad left of the block's middle row
        const char* log;
        bool closed;
    };
    const Case cases[] = {
        {"one quad", 14, 14, 1, 1, false, "Found and closed rectangular hole.\n", true},
        {"one triangle", 14, 14, 0, 0, true, "Found and closed small hole with 3 edges.\n", true},
        {"49 vertices", 9, 9, 12, 12, true, "Found and closed small hole with 49 edges.\n", true},
        {"50 vertices", 9, 9, 12, 13, false, "Found big hole with 50 edges, that has not been closed.\n", false},
    };
    for (const Case& c : cases) {
        CMonitorLogCapture log;
        CTesk_TriangCloud cloud(true);
        const int midRow = c.y0 + c.h / 2;
        AddGrid(cloud, 30, 30, 0, 0, 0, [&](int i, int j, int half) {
            if (i >= c.x0 && i < c.x0 + c.w && j >= c.y0 && j < c.y0 + c.h)
                return false;
            return !(c.extraTriangle && i == c.x0 - 1 && j == midRow && half == 0);
        });
        const int before = cloud.GetNumTriangles();
        CTesk_Triangulation triangulation;
        CTesk_TriQueue queue;
        triangulation.CheckHoles(cloud, queue);
        EXPECT_TRUE(log.Has(c.log)) << c.what << "\n" << log.Text();
        EXPECT_EQ(Drain(queue), 0) << c.what;
        const TeskEdgeCensus census = CountEdges(cloud);
        EXPECT_EQ(census.sameDirection, 0) << c.what;
        if (c.closed)
            EXPECT_EQ(census.open, 120) << c.what;
        else
            EXPECT_EQ(census.open, 120 + 50) << c.what;
        if (c.w == 1)
            EXPECT_EQ(cloud.GetNumTriangles(), before + 2) << c.what;
        for (const CTesk_Triangle* t : cloud.GetTriangles())
            EXPECT_EQ(t->state, 0) << c.what;
    }
}

// A second piece and a lone triangle are queued for deletion and marked for removal; the
// compaction then leaves the main grid alone.
TEST(TeskHoleChecker, QueuesEveryPartButTheLargestBorders)
{
    CMonitorLogCapture log;
    CTesk_TriangCloud cloud(true);
    AddGrid(cloud, 30, 30, 0, 0);
    AddGrid(cloud, 13, 13, 100, 0);
    auto* a = new CTesk_Point(0, 50, 0);
    auto* b = new CTesk_Point(1, 50, 0);
    auto* c = new CTesk_Point(0, 51, 0);
    for (CTesk_Point* p : {a, b, c})
        cloud.AddPoint(p);
    AddLinkedTriangle(cloud, a, b, c);

    CTesk_Triangulation triangulation;
    CTesk_TriQueue queue;
    triangulation.CheckHoles(cloud, queue);
    EXPECT_EQ(Occurrences(log.Text(), "Found an outside triangle\n"), 1);
    EXPECT_EQ(Occurrences(log.Text(), "Deleted an outside triangle\n"), 2 * 13 * 13 + 1);
    EXPECT_TRUE(log.Has("Found big hole with 52 edges, that has not been closed.\n"));
    int removed = 0;
    for (const CTesk_Triangle* t : cloud.GetTriangles())
        removed += t->state == 1;
    EXPECT_EQ(removed, 2 * 13 * 13 + 1);

    triangulation.DeleteSingleTriangles(cloud, queue);
    EXPECT_EQ(cloud.GetNumTriangles(), 2 * 30 * 30);
    EXPECT_EQ(cloud.GetNumPoints(), 31 * 31);
    EXPECT_EQ(CountParts(cloud), 1);
}

// A mesh without a border has no outside: it keeps every triangle.
TEST(TeskHoleChecker, ClosedSurfaceKeepsItsTriangles)
{
    CTesk_TriangCloud cloud(true);
    AddOctahedron(cloud);
    CTesk_Triangulation triangulation;
    CTesk_TriQueue queue;
    triangulation.CheckHoles(cloud, queue);
    EXPECT_EQ(Drain(queue), 0);
    triangulation.DeleteSingleTriangles(cloud, queue);
    EXPECT_EQ(cloud.GetNumTriangles(), 8);
    EXPECT_EQ(cloud.GetNumPoints(), 6);
}
