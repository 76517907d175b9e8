// The model with insertable stumps (tapered roots below stump lines, the stump regions cut out
// of the jaw) and the Z-level unification of stumps: the steep-area deletion, the concave
// notches, the wall down to the level with its gap patches, on small fixtures and on teeth cut
// out of a real scan.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/modelling/CQNLCreateModel.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/StumpScans.h"
#include "tests/support/TestSupport.h"

namespace {

using cloud_fixtures::Pt;

// n points on a circle of the radius around the origin; heights by the function.
template <class Height>
CObjPtCloud Circle(int n, float radius, Height height)
{
    CObjPtCloud c;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        c.AddPoint(Pt(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), height(i)));
    }
    c.CalcBoundingBox();
    return c;
}

float HorizontalDistance(const CQNLPt& a, const CQNLPt& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The largest angle (degrees) any segment of the closed loop makes with the horizontal plane.
float SteepestSegment(const CObjPtCloud& loop)
{
    float steepest = 0;
    const size_t n = loop.m_Points.size();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& a = loop.m_Points[i];
        const CQNLPt& b = loop.m_Points[(i + 1) % n];
        steepest = std::fmax(steepest, static_cast<float>(std::atan2(std::fabs(b.z - a.z), HorizontalDistance(a, b)) *
                                                          180.0 / 3.14159265358979));
    }
    return steepest;
}

size_t BorderCount(CObjTriMesh& mesh)
{
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&mesh, borders);
    for (CObjPtCloud* b : borders)
        delete b;
    return borders.size();
}

} // namespace

TEST(StumpRoot, LowerRingTapersByTheAngleAndReachesTheRootLengthBelowTheLine)
{
    // A line of radius 5 whose point 0 stands 2 mm above the others.
    CObjPtCloud line = Circle(40, 5.0f, [](int i) { return i == 0 ? 2.0f : 0.0f; });
    struct Case {
        float angle;
        float inwardAtPoint0, inwardElsewhere;
    };
    const Case cases[] = {{5.0f, 1.05f, 0.875f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        CQNLCreateModel model;
        CObjTriMesh root;
        ASSERT_EQ(model.CreateRoot(&line, &root, 10.0f, c.angle), 0);
        ASSERT_EQ(root.GetNumPoints(), 81);
        ASSERT_EQ(root.GetNumTriangles(), 120);
        EXPECT_EQ(CountEdges(root).open, 40) << "open only at the line";
        EXPECT_FLOAT_EQ(root.m_Points[80].z, -10.0f);
        for (int k = 0; k < 40; ++k)
            EXPECT_FLOAT_EQ(root.m_Points[static_cast<size_t>(40 + k)].z, -10.0f);
        EXPECT_NEAR(5.0f - std::hypot(root.m_Points[40].x, root.m_Points[40].y), c.inwardAtPoint0, 0.005f);
        EXPECT_NEAR(5.0f - std::hypot(root.m_Points[50].x, root.m_Points[50].y), c.inwardElsewhere, 0.005f);
    }
}

TEST(StumpRoot, LinesWithoutARingAreRefused)
{
    CObjPtCloud two, stacked;
    two.AddPoint(Pt(0, 0, 0));
    two.AddPoint(Pt(1, 0, 0));
    for (float z : {0.0f, 1.0f, 2.0f})
        stacked.AddPoint(Pt(3, 3, z));
    for (CObjPtCloud* line : {&two, &stacked}) {
        CQNLCreateModel model;
        CObjTriMesh root;
        EXPECT_EQ(model.CreateRoot(line, &root, 10.0f, 5.0f), -1);
        EXPECT_EQ(root.GetNumPoints(), 0);
        std::vector<CObjTriMesh*> roots;
        CObjTriMesh jaw, out;
        EXPECT_EQ(model.CreateModel({line}, &jaw, 10.0f, 5.0f, roots, &out), -1);
        EXPECT_TRUE(roots.empty());
    }
}

TEST(ZLevelLoops, SteepStepsGoUntilNoSegmentIsSteeperThan45Degrees)
{
    // A ring with a 3 mm high plateau over a quarter of it: vertical steps at both ends.
    CObjPtCloud r = Circle(40, 5.0f, [](int i) { return i >= 10 && i < 20 ? 3.0f : 0.0f; });
    CObjPtCloud s = r;
    for (CQNLPt& p : s.m_Points)
        p.z = -10;
    CMonitorLogCapture log;
    CQNLCreateModel model;
    EXPECT_EQ(model.DeleteSteepAreas(&r, &s), 0);
    EXPECT_LE(SteepestSegment(r), 45.0f);
    ASSERT_EQ(r.GetNumPoints(), s.GetNumPoints());
    for (int i = 0; i < r.GetNumPoints(); ++i)
        EXPECT_EQ(HorizontalDistance(r.m_Points[static_cast<size_t>(i)], s.m_Points[static_cast<size_t>(i)]), 0.0f);
    EXPECT_NE(log.Text().find("Deleted steep areas: 40 -> " + std::to_string(r.GetNumPoints()) + " points\n"),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("Steep area hole: ["), std::string::npos);
    // Only higher ends go: every point of the ring at z = 0 stays.
    int low = 0;
    for (const CQNLPt& p : r.m_Points)
        low += p.z == 0.0f;
    EXPECT_EQ(low, 30);
    EXPECT_LT(r.GetNumPoints(), 40);
}

TEST(ZLevelLoops, ANarrowNotchGoesAndAWideBayStays)
{
    struct Case {
        const char* what;
        float notchDepth, notchHalfWidth;
        bool removed;
    };
    // A 20 x 20 square footprint with a notch into its front side.
    const Case cases[] = {{"narrow deep notch", 6.0f, 1.0f, true}, {"wide shallow bay", 2.6f, 8.0f, false}};
    for (const Case& c : cases) {
        CObjPtCloud s;
        for (int i = 0; i <= 40; ++i) {
            const float x = -10.0f + 0.5f * static_cast<float>(i);
            const float d = std::fabs(x) < c.notchHalfWidth ? c.notchDepth * (1.0f - std::fabs(x) / c.notchHalfWidth) : 0;
            s.AddPoint(Pt(x, -10.0f + d, 0));
        }
        for (int i = 1; i < 40; ++i)
            s.AddPoint(Pt(10.0f, -10.0f + 0.5f * static_cast<float>(i), 0));
        for (int i = 0; i <= 40; ++i)
            s.AddPoint(Pt(10.0f - 0.5f * static_cast<float>(i), 10.0f, 0));
        for (int i = 1; i < 40; ++i)
            s.AddPoint(Pt(-10.0f, 10.0f - 0.5f * static_cast<float>(i), 0));
        s.CalcBoundingBox();
        CObjPtCloud r = s;
        const int before = s.GetNumPoints();
        CMonitorLogCapture log;
        CQNLCreateModel model;
        ASSERT_EQ(model.RemoveConcaveAreas(&r, &s), 0) << c.what;
        EXPECT_NE(log.Text().find("concave points\n"), std::string::npos) << c.what;
        EXPECT_EQ(r.GetNumPoints(), s.GetNumPoints());
        if (c.removed)
            EXPECT_LT(s.GetNumPoints(), before) << c.what << "\n" << log.Text();
        else
            EXPECT_EQ(s.GetNumPoints(), before) << c.what << "\n" << log.Text();
        // The notch's tip stays only when the notch does.
        bool tip = false;
        for (const CQNLPt& p : s.m_Points)
            tip = tip || (p.x == 0.0f && std::fabs(p.y - (-10.0f + c.notchDepth)) < 1e-4f);
        EXPECT_EQ(tip, !c.removed) << c.what;
    }
}

TEST(ZLevelWall, GapsBetweenTheWallTopAndTheBoundaryArePatched)
{
    // The boundary q has 12 points; the top loop r skips q's points 3 and 4 (a steep area).
    CObjPtCloud q = Circle(12, 5.0f, [](int i) { return i == 3 || i == 4 ? 2.0f : 0.0f; });
    CObjPtCloud r, s;
    for (int i = 0; i < 12; ++i) {
        if (i == 3 || i == 4)
            continue;
        CQNLPt p = q.m_Points[static_cast<size_t>(i)];
        p.state = i;
        r.AddPoint(p);
        p.z = -10;
        s.AddPoint(p);
    }
    CQNLCreateModel model;
    CObjTriMesh wall;
    ASSERT_EQ(model.BuildWall(&r, &s, &wall), 0);
    EXPECT_EQ(wall.GetNumPoints(), 20);
    EXPECT_EQ(wall.GetNumTriangles(), 20);
    CMonitorLogCapture log;
    ASSERT_EQ(model.FillWallGaps(&q, &r, &wall), 0);
    EXPECT_NE(log.Text().find("Hole 0: 4 points, idx: 2...5\n"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("Hole 1"), std::string::npos);
    // The two skipped points join the wall and the patch closes the gap: the wall's top now
    // runs along the whole boundary.
    ASSERT_EQ(wall.GetNumPoints(), 22);
    EXPECT_EQ(wall.m_Points[20].state, 3);
    EXPECT_EQ(wall.m_Points[21].state, 4);
    EXPECT_EQ(wall.GetNumTriangles(), 22);
    EXPECT_EQ(CountEdges(wall).nonManifold, 0);
}

TEST(ZLevelStump, ARingOfFewerThanThreePointsFailsTheStump)
{
    // An upright strip 1 wide and 10 high in 1 mm cells: its sides are vertical, so only its
    // two bottom corners stay.
    CObjTriMesh wall;
    for (int k = 0; k <= 10; ++k) {
        wall.AddPoint(Pt(0, 0, static_cast<float>(k)));
        wall.AddPoint(Pt(1, 0, static_cast<float>(k)));
    }
    for (int k = 0; k < 10; ++k)
        for (const std::array<int, 3>& v : {std::array<int, 3>{2 * k, 2 * k + 1, 2 * k + 3},
                                            std::array<int, 3>{2 * k, 2 * k + 3, 2 * k + 2}}) {
            CQNLMeshTri t;
            t.v[0] = v[0];
            t.v[1] = v[1];
            t.v[2] = v[2];
            wall.AddTriangle(t);
        }
    wall.CalcBoundingBox();
    wall.CalcNormals();
    CQNLCreateModel model;
    CObjTriMesh out;
    EXPECT_EQ(model.UnifyStump(&wall, -5.0f, 0, &out), -2);
}

TEST(ZLevelOnScan, StumpsEndInTheLevelPlaneOrAreOnlyClipped)
{
    QNL_REQUIRE_SHARED_DATA();
    StumpScan scan;
    ASSERT_TRUE(LoadStumpScan({3, 14}, scan));
    for (size_t i = 0; i < scan.stumps.size(); ++i) {
        CObjTriMesh& stump = scan.stumps[i];
        float b[6];
        scan.lines[i].GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const float level = b[4] - 10.0f;
        CQNLCreateModel model;
        CObjTriMesh out;
        ASSERT_EQ(model.UnifyStump(&stump, level, 0, &out), 0) << i;
        float o[6];
        out.GetBoundingBox(o[0], o[1], o[2], o[3], o[4], o[5]);
        EXPECT_EQ(o[4], level) << "the lowest vertices lie exactly at the level";
        EXPECT_EQ(BorderCount(out), 1u) << "the bottom stays open";
        EXPECT_EQ(CountEdges(out).nonManifold, 0);
        // The open border lies in the level plane.
        CObjPtCloud border;
        ASSERT_EQ(CQNLMeshFunc().GetLongestBorder(&out, &border), 0);
        for (const CQNLPt& p : border.m_Points)
            EXPECT_EQ(p.z, level);

        // Just clipping at a level through the stump: nothing below it and no wall.
        const float cut = b[4] + 1.0f;
        CObjTriMesh clipped;
        ASSERT_EQ(model.UnifyStump(&stump, cut, 1, &clipped), 0);
        EXPECT_LT(clipped.GetNumTriangles(), stump.GetNumTriangles());
        for (const CQNLPt& p : clipped.m_Points)
            EXPECT_GT(p.z, cut) << "no wall point stands on the level";
        CObjTriMesh walled;
        ASSERT_EQ(model.UnifyStump(&stump, cut, 0, &walled), 0);
        int onLevel = 0;
        for (const CQNLPt& p : walled.m_Points)
            onLevel += p.z == cut;
        EXPECT_GT(onLevel, 20) << "the wall ends on the level";
    }
}

TEST(StumpModelOnScan, RootsBelowTheLinesAndTheJawWithoutTheStumps)
{
    QNL_REQUIRE_SHARED_DATA();
    StumpScan scan;
    ASSERT_TRUE(LoadStumpScan({3, 14}, scan));
    CQNLCreateModel model;
    std::vector<CObjTriMesh*> roots;
    CObjTriMesh jawModel;
    std::vector<CQNLObject*> lines = {&scan.lines[0], &scan.lines[1]};
    ASSERT_EQ(model.CreateModel(lines, &scan.full, 10.0f, 5.0f, roots, &jawModel), 0);
    std::vector<std::unique_ptr<CObjTriMesh>> owned(roots.begin(), roots.end());
    ASSERT_EQ(roots.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        float l[6], r[6];
        scan.lines[i].GetBoundingBox(l[0], l[1], l[2], l[3], l[4], l[5]);
        roots[i]->GetBoundingBox(r[0], r[1], r[2], r[3], r[4], r[5]);
        EXPECT_FLOAT_EQ(r[4], l[4] - 10.0f);
    }
    // The stump regions are gone: about the triangles of the rest of the scan remain.
    const int rest = scan.jaw.GetNumTriangles();
    EXPECT_LT(jawModel.GetNumTriangles(), scan.full.GetNumTriangles() - 5000);
    EXPECT_GT(jawModel.GetNumTriangles(), rest * 8 / 10);
    EXPECT_LT(jawModel.GetNumTriangles(), rest * 12 / 10);
}
