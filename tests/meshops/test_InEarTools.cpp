// In-ear scan polylines on a synthetic bent tube: the split into ordered rings, the smoothing,
// and the band mesh through the rings with its grid, its levels and its edge limit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "meshops/inear/CQNLInEarTools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/InEarScan.h"

namespace {

// The scan split into its rings (owned by the result).
std::vector<std::unique_ptr<CObjPtCloud>> Rings(CObjPtCloud& scan)
{
    CQNLInEarTools tools;
    std::vector<CObjPtCloud*> polylines;
    tools.SplitPolylinesOf(&scan, polylines, 5.0f * scan.GetAvgPointDistance());
    std::vector<std::unique_ptr<CObjPtCloud>> out;
    for (CObjPtCloud* p : polylines)
        out.emplace_back(p);
    return out;
}

std::vector<CObjPtCloud*> Pointers(const std::vector<std::unique_ptr<CObjPtCloud>>& rings)
{
    std::vector<CObjPtCloud*> out;
    for (const auto& r : rings)
        out.push_back(r.get());
    return out;
}

} // namespace

TEST(InEarTools, ScanSplitsIntoOrderedRingsThatFilteringKeeps)
{
    CObjPtCloud scan;
    MakeInEarScan(scan);
    const auto rings = Rings(scan);
    ASSERT_EQ(rings.size(), 3u);
    CQNLInEarTools tools;
    for (const auto& ring : rings) {
        EXPECT_EQ(ring->GetNumPoints(), 300);
        EXPECT_EQ(ring->m_nScanId, scan.m_nScanId);
        // Ordered along the ring: neighbours in the list are neighbours on the ring.
        const std::vector<CQNLPt>& p = ring->m_Points;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            ASSERT_LT(std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y), 0.2f) << i;

        CObjPtCloud filtered;
        ASSERT_EQ(tools.FilterPolylinesOf(ring.get(), &filtered), 0);
        EXPECT_EQ(filtered.GetNumPoints(), ring->GetNumPoints()) << "filtering keeps the count";
        // A closed ring is smoothed as a loop: its first point moves inwards as much as one in
        // the middle, not like the end of an open line.
        const float k = -p.front().z / 2.0f, cx = 0.3f * k, cy = 0.2f * k;
        auto radius = [&](const CQNLPt& q) { return std::hypot(q.x - cx, q.y - cy); };
        const size_t mid = p.size() / 2;
        const float shrinkEnd = radius(p.front()) - radius(filtered.m_Points.front());
        const float shrinkMid = radius(p[mid]) - radius(filtered.m_Points[mid]);
        EXPECT_GT(shrinkMid, 0.0f);
        EXPECT_NEAR(shrinkEnd, shrinkMid, 0.005f);
    }
    CObjPtCloud three, out;
    for (int i = 0; i < 3; ++i)
        three.AddPoint(scan.m_Points[i]);
    EXPECT_EQ(tools.FilterPolylinesOf(&three, &out), -1);
}

TEST(InEarTools, RingsBecomeAClosedBandOfThreeLevels)
{
    CObjPtCloud scan;
    MakeInEarScan(scan);
    const auto rings = Rings(scan);
    ASSERT_EQ(rings.size(), 3u);
    CQNLInEarTools tools;
    CObjPtCloud grid;
    ASSERT_TRUE(tools.BuildBandGrid(Pointers(rings), &grid));
    EXPECT_EQ(grid.m_nScanId, 0x30191);
    // Every ray crosses every ring, but for the ray through a ring's seam (its last and first
    // points are not joined by a segment).
    EXPECT_LE(grid.GetNumPoints(), 3 * 401);
    EXPECT_GE(grid.GetNumPoints(), 3 * 401 - 6);
    for (const CQNLPt& p : grid.m_Points) {
        const int level = p.state >> 16;
        // Level 2 is the ring of the smallest absolute height.
        ASSERT_NEAR(p.z, -2.0f * static_cast<float>(2 - level), 1e-4f);
    }
    // Column 400 repeats column 0.
    for (const CQNLPt& p : grid.m_Points)
        if ((p.state & 0xFFFF) == 400) {
            bool found = false;
            for (const CQNLPt& q : grid.m_Points)
                found = found || (q.state == (p.state & ~0xFFFF) && q.x == p.x && q.y == p.y && q.z == p.z);
            ASSERT_TRUE(found);
        }

    CObjTriMesh mesh;
    ASSERT_EQ(tools.MeshPolylinesOf(Pointers(rings), &mesh), 0);
    EXPECT_EQ(mesh.GetNumPoints(), grid.GetNumPoints()) << "the repeated column has its own vertices";
    EXPECT_LE(mesh.GetNumTriangles(), 2 * 2 * 400);
    EXPECT_GE(mesh.GetNumTriangles(), 2 * 2 * 400 - 12);
}

TEST(InEarTools, BandLeavesOutLongEdgesAndGaps)
{
    // The lowest ring 6 mm below the middle one: those rows are not joined.
    const CInEarRing apart[3] = {{0, 0, 4.0f, 0.0f}, {0.3f, 0.2f, 3.6f, -2.0f}, {0.6f, 0.4f, 3.2f, -8.0f}};
    CObjPtCloud scan;
    MakeInEarScan(scan, 300, 0.0f, apart);
    const auto rings = Rings(scan);
    ASSERT_EQ(rings.size(), 3u);
    CQNLInEarTools tools;
    CObjTriMesh mesh;
    ASSERT_EQ(tools.MeshPolylinesOf(Pointers(rings), &mesh), 0);
    EXPECT_LE(mesh.GetNumTriangles(), 2 * 400);
    EXPECT_GE(mesh.GetNumTriangles(), 2 * 400 - 8);

    // A 45 degree arc missing from every ring: the rays through it cross nothing.
    CObjPtCloud open;
    MakeInEarScan(open, 300, 45.0f);
    const auto arcs = Rings(open);
    ASSERT_EQ(arcs.size(), 3u);
    CObjTriMesh gapped;
    ASSERT_EQ(tools.MeshPolylinesOf(Pointers(arcs), &gapped), 0);
    EXPECT_LT(gapped.GetNumTriangles(), 2 * 2 * 400 * 7 / 8 + 8);
    EXPECT_GT(gapped.GetNumTriangles(), 2 * 2 * 400 * 7 / 8 - 20);

    // Every point in one grid column: no centre, no mesh.
    CObjPtCloud column(*rings[0]);
    for (CQNLPt& p : column.m_Points)
        p.state = (p.state & ~0xFFFF) | 7;
    CObjTriMesh none;
    EXPECT_EQ(tools.MeshPolylinesOf({&column}, &none), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(InEarTools, LevelsFollowTheRankSums)
{
    CQNLInEarTools tools;
    struct Case {
        std::vector<PolylineOrderRecord> records;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {{{{0, 1, 2}, {10, 5, 0}}}, {0, 1, 2}},
        {{{{0, 1, 2}, {0, 5, 10}}}, {2, 1, 0}},
        {{{{2, 0, 1}, {3, 3, 9}}}, {2, 0, 1}}, // s0 >= s1, s1 < s2, s0 < s2
        // Two polylines only, one already placed by a three-polyline record.
        {{{{0, 1, 2}, {0, 5, 10}}, {{2, 3}, {0, 4}}}, {2, 1, 0, 0}},
        {{{{0, 1}, {1, 2}}}, {2, 1, 0}}, // neither placed: 2 and 1; the third gets 0
    };
    for (const Case& c : cases) {
        std::vector<int> levels(c.levels.size(), -1);
        tools.AssignPolylineLevels(c.records, levels);
        EXPECT_EQ(levels, c.levels);
    }
}
