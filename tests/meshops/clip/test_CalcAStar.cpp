// Weighted shortest paths over mesh vertices: colour and luminance weights, their byte order,
// the log of a verbose search, and paths that follow cheap vertices.

#include <gtest/gtest.h>

#include <cmath>

#include "meshops/clip/CQNLCalcAStar.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class CalcAStar : public testing::Test {
protected:
    void SetUp() override
    {
        MeshTestApp();
        MakeSheet(sheet, 10, 10);
    }
    // Triangle index of the square (i, j) of the sheet and a point in it.
    int Square(int i, int j, float* p) const
    {
        p[0] = i + 0.3f, p[1] = j + 0.6f, p[2] = 0;
        for (int t = 0; t < sheet.GetNumTriangles(); ++t) {
            float cx = 0, cy = 0;
            for (int v : sheet.m_Triangles[t].v)
                cx += sheet.m_Points[v].x / 3, cy += sheet.m_Points[v].y / 3;
            if (cx > i && cx < i + 1 && cy > j && cy < j + 1 && (cy - j) > (cx - i))
                return t;
        }
        return -1;
    }
    double Length(const CObjPtCloud& path) const
    {
        double l = 0;
        for (int i = 0; i + 1 < path.GetNumPoints(); ++i)
            l += std::hypot(path.m_Points[i + 1].x - path.m_Points[i].x, path.m_Points[i + 1].y - path.m_Points[i].y);
        return l;
    }
    CObjTriMesh sheet;
};

} // namespace

TEST_F(CalcAStar, LuminanceAndColourWeightsInOneByteOrder)
{
    const int colours[] = {0x000000, 0xFFFFFF, 0xC0C0C0, 0xFF0000, 0x0000FF};
    for (int i = 0; i < 5; ++i)
        sheet.m_Points[i].colour = colours[i];
    CQNLCalcAStar astar;
    astar.Init(&sheet, 2, false);
    EXPECT_NEAR(astar.GetStepWeight(0), 7.94, 0.005);
    EXPECT_EQ(astar.GetStepWeight(1), 0.0f);
    EXPECT_NEAR(astar.GetStepWeight(2), 0.4845, 0.0005);
    // A red target: the red vertex is the exact match, the blue one far away.
    astar.UpdateColorWeights(255, 0, 0);
    EXPECT_NEAR(astar.GetStepWeight(3), 0.992, 0.0005);
    EXPECT_LT(astar.GetStepWeight(4), 0.3);
    astar.UpdateColorWeights(0, 0, 255);
    EXPECT_NEAR(astar.GetStepWeight(4), 0.992, 0.0005);
    EXPECT_LT(astar.GetStepWeight(3), 0.3);
    // No weights for other types.
    astar.Init(&sheet, 0, false);
    EXPECT_EQ(astar.GetStepWeight(0), 0.0f);
}

TEST_F(CalcAStar, VerboseLogsInitSearchAndPathQuietLogsNone)
{
    float p[3], q[3];
    const int a = Square(0, 0, p), b = Square(7, 3, q);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (bool verbose : {true, false}) {
        CMonitorLogCapture log;
        CQNLCalcAStar astar;
        astar.Init(&sheet, 0, verbose);
        CObjPtCloud path;
        ASSERT_EQ(astar.Search(a, p, b, q, &path, false), 0);
        astar.Reset();
        for (const char* line : {"Init: 121 vertices\n", "A* Init", "A* Main"})
            EXPECT_EQ(log.Has(line), verbose) << line;
        EXPECT_EQ(log.Has("Path contains " + std::to_string(path.GetNumPoints()) + " vertices\n"), verbose);
        // P, the vertices from A's side to B's, Q; consecutive vertices are mesh neighbours.
        EXPECT_EQ(path.m_Points.front().x, p[0]);
        EXPECT_EQ(path.m_Points.back().x, q[0]);
        for (int i = 1; i + 2 < path.GetNumPoints(); ++i) {
            const CQNLPt &u = path.m_Points[i], &v = path.m_Points[i + 1];
            EXPECT_LT(std::hypot(u.x - v.x, u.y - v.y), 1.5);
        }
        // Unweighted: about the straight distance on a grid with diagonals.
        EXPECT_LT(Length(path), 1.25 * std::hypot(q[0] - p[0], q[1] - p[1]));
    }
}

TEST_F(CalcAStar, WeightedPathFollowsADarkLineAndSameTriangleGivesOneVertex)
{
    // A dark line along y = 5: the weighted path goes over it, the unweighted one straight.
    for (CQNLPt& v : sheet.m_Points)
        v.colour = std::abs(v.y - 5) < 0.01f ? 0x000000 : 0xFFFFFF;
    CQNLCalcAStar astar;
    astar.Init(&sheet, 2, false);
    astar.UpdateColorWeights(0, 0, 0);
    float p[3], q[3];
    const int a = Square(1, 4, p), b = Square(8, 4, q);
    CObjPtCloud weighted, plain;
    ASSERT_EQ(astar.Search(a, p, b, q, &weighted, true), 0);
    astar.Reset();
    ASSERT_EQ(astar.Search(a, p, b, q, &plain, false), 0);
    astar.Reset();
    int onLine = 0;
    for (int i = 1; i + 1 < weighted.GetNumPoints(); ++i)
        onLine += std::abs(weighted.m_Points[i].y - 5) < 0.01f;
    EXPECT_GE(onLine, weighted.GetNumPoints() - 4);
    EXPECT_GT(Length(weighted), Length(plain) - 1e-4);

    CObjPtCloud one;
    ASSERT_EQ(astar.Search(a, p, a, p, &one, false), 0);
    EXPECT_EQ(one.GetNumPoints(), 3);
    astar.Reset();
    // Separate parts: -1, output untouched.
    CObjTriMesh far;
    MakeSheet(far, 2, 2, 1.0f, 0.0f, 100.0f, 100.0f);
    sheet.Append(&far);
    astar.Init(&sheet, 0, false);
    CObjPtCloud none;
    EXPECT_EQ(astar.Search(a, p, sheet.GetNumTriangles() - 1, q, &none, false), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}
