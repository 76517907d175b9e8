// Border finding of point clouds: the loop of a flat patch (its rim, counter-clockwise seen from
// +z whichever way the triangles face), isolated points, two separate groups, silent calls,
// clouds without a border, and the rim of a real scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/detection/CQNLFindBorder.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kPi = 3.1415927f;

// A jittered square grid of n x n points 1 apart at the offset, optionally mirrored in x
// (which turns the seed triangle, and so every triangle, the other way).
void Grid(CObjPtCloud& cloud, int n, float ox, float oy, bool mirrored = false)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            CQNLPt p;
            const float jx = 0.08f * std::sin(1.7f * i + 2.3f * j), jy = 0.08f * std::cos(2.9f * i + 0.7f * j);
            p.x = ox + (mirrored ? -1.0f : 1.0f) * (i + jx);
            p.y = oy + j + jy;
            cloud.AddPoint(p);
        }
    cloud.CalcBoundingBox();
}

// Twice the signed area of the loop in the xy plane: positive when it runs counter-clockwise.
float SignedArea(const CObjPtCloud& loop)
{
    double sum = 0;
    const auto& P = loop.m_Points;
    for (std::size_t i = 0; i < P.size(); ++i) {
        const CQNLPt &a = P[i], &b = P[(i + 1) % P.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(sum);
}

int RimPoints(const CObjPtCloud& loop, float lowX, float highX, float lowY, float highY)
{
    int rim = 0;
    for (const CQNLPt& p : loop.m_Points) {
        const float d = std::min({p.x - lowX, highX - p.x, p.y - lowY, highY - p.y});
        rim += d < 0.2f ? 1 : 0;
    }
    return rim;
}

} // namespace

TEST(FindBorder, FlatPatchRunsCounterClockwiseEitherWay)
{
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        CObjPtCloud cloud, border;
        Grid(cloud, 15, 0, 0, mirrored);
        CMonitorLogCapture log;
        ASSERT_EQ(CQNLFindBorder().FindBorder(&cloud, 1.6f, 120 * kPi / 180, &border, false), 0);
        // The rim of the 15 x 15 grid has 56 points; the loop holds them and nothing inside.
        const float lowX = mirrored ? -14.1f : -0.1f, highX = mirrored ? 0.1f : 14.1f;
        EXPECT_GE(border.GetNumPoints(), 50);
        EXPECT_EQ(RimPoints(border, lowX, highX, -0.1f, 14.1f), border.GetNumPoints());
        EXPECT_GT(SignedArea(border), 0.0f);
        EXPECT_TRUE(log.Has("Finding border: "));
        EXPECT_TRUE(log.Has("225 points, "));
        // Every point took part and is finished.
        for (const CQNLPt& p : cloud.m_Points)
            EXPECT_EQ(p.state, -2);
    }
}

TEST(FindBorder, IsolatedPointsTwoGroupsAndSilentCalls)
{
    // A large and a small group and a point far from both: the loop of the larger group, the
    // lone point finished without taking part.
    CObjPtCloud cloud, border;
    Grid(cloud, 6, 100, 0);
    Grid(cloud, 12, 0, 0);
    CQNLPt lone;
    lone.x = 50, lone.y = 50;
    cloud.AddPoint(lone);
    cloud.CalcBoundingBox();
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLFindBorder().FindBorder(&cloud, 1.6f, 120 * kPi / 180, &border, true), 0);
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(RimPoints(border, -0.1f, 11.1f, -0.1f, 11.1f), border.GetNumPoints());
    EXPECT_GE(border.GetNumPoints(), 40);
    EXPECT_EQ(cloud.m_Points.back().state, -2);

    // Points too far apart for the radius, or all on one line (every triangle too obtuse),
    // have no border.
    CObjPtCloud sparse, line, none;
    Grid(sparse, 4, 0, 0);
    for (int i = 0; i < 20; ++i) {
        CQNLPt p;
        p.x = 0.5f * i;
        line.AddPoint(p);
    }
    line.CalcBoundingBox();
    CQNLFindBorder finder;
    EXPECT_EQ(finder.FindBorder(&sparse, 0.5f, 120 * kPi / 180, &none, true), -1);
    EXPECT_EQ(finder.FindBorder(&line, 1.2f, 120 * kPi / 180, &none, true), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
    // The lists are emptied on every return.
    EXPECT_TRUE(finder.m_Vertices.empty());
    EXPECT_TRUE(finder.m_Normals.empty());
}

TEST(FindBorder, RimOfARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), &mesh), 0);
    CObjPtCloud cloud, border;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(&mesh, &cloud);
    const float spacing = cloud.GetAvgPointDistance();
    ASSERT_EQ(CQNLFindBorder().FindBorder(&cloud, 4 * spacing, 120 * kPi / 180, &border, true), 0);
    // The loop follows the scan's open rim: nearly all its points lie near the mesh's longest
    // boundary loop, and it is as long as a jaw scan's rim.
    std::vector<CObjPtCloud*> loops;
    CQNLMeshBoundaries().GetBoundaries(&mesh, loops);
    ASSERT_FALSE(loops.empty());
    CObjPtCloud* rim = loops.front();
    for (CObjPtCloud* loop : loops)
        if (loop->GetNumPoints() > rim->GetNumPoints())
            rim = loop;
    EXPECT_GT(border.GetNumPoints(), rim->GetNumPoints() / 2);
    int near = 0;
    for (const CQNLPt& p : border.m_Points) {
        float best = 1e30f;
        for (const CQNLPt& q : rim->m_Points)
            best = std::min(best, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
        near += best < 4 * spacing * spacing ? 1 : 0;
    }
    EXPECT_GT(near, border.GetNumPoints() * 9 / 10);
    for (CObjPtCloud* loop : loops)
        delete loop;
}
