// Offset Mesh: the table of offsets (ray hits scaled by the factor, the wall at the border, the
// transition blurred in), the notch closing of the border, the shell of a patch below a sheet,
// and a self-intersecting inner mesh refused with -2.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meshops/trevo/CTrevo_Main.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The inner patch facing +z at height 0 and the outer sheet 0.4 mm below it, larger.
void MakePair(CObjTriMesh& inner, CObjTriMesh& outer)
{
    MakeSheet(inner, 20, 20, 0.3f, 0.0f, 0.0f, 0.0f);
    MakeSheet(outer, 40, 40, 0.3f, -0.4f, -3.0f, -3.0f);
}

} // namespace

TEST(TrevoOffset, TheTableTakesTheScaledHitsTheWallAtTheBorderAndBlursTheTransition)
{
    CObjTriMesh inner, outer;
    MakePair(inner, outer);
    for (CQNLPt& p : inner.m_Points)
        p.nx = 0, p.ny = 0, p.nz = -1; // towards the outer sheet
    CTrevo_Main trevo;
    std::vector<float> table;
    ASSERT_EQ(trevo.BuildDistanceTable(&inner, &outer, 1.0f, 0.5f, 0.6f, table), 0);
    const int n = 21;
    auto at = [&](int i, int j) { return table[static_cast<size_t>(j * n + i)]; };
    EXPECT_NEAR(at(10, 10), 0.4f, 1e-4f) << "a factor of 1 reaches the outer sheet exactly";
    EXPECT_NEAR(at(0, 10), 0.6f, 1e-6f) << "the wall at the border";
    EXPECT_NEAR(at(20, 20), 0.6f, 1e-6f);
    // One spacing in, within the 0.5 mm transition: between the wall and the hit distance.
    EXPECT_GT(at(1, 10), 0.4f);
    EXPECT_LT(at(1, 10), 0.6f);
    for (float v : table)
        ASSERT_GE(v, 0.0f) << "every undefined entry was filled";

    std::vector<float> scaled;
    ASSERT_EQ(trevo.BuildDistanceTable(&inner, &outer, 1.5f, 0.5f, 0.6f, scaled), 0);
    EXPECT_NEAR(scaled[10 * n + 10], 0.6f, 1e-4f);
}

TEST(TrevoOffset, TransitionVerticesLieWithinTheWidthOfTheLongestBorder)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 0.3f);
    CTrevo_Main trevo;
    std::vector<int> nearBorder, border;
    const int count = trevo.FindTransitionVertices(&sheet, 0.35f, nearBorder, border);
    EXPECT_EQ(count, static_cast<int>(nearBorder.size()));
    EXPECT_EQ(border.size(), 40u);
    EXPECT_EQ(nearBorder.size(), 32u) << "the ring one spacing in";
    CObjTriMesh closed;
    MakeCube(closed);
    EXPECT_EQ(trevo.FindTransitionVertices(&closed, 0.35f, nearBorder, border), -1);
}

TEST(TrevoOffset, APatchBelowASheetBecomesAClosedShellDownToIt)
{
    CObjTriMesh inner, outer, shell;
    MakePair(inner, outer);
    CMonitorLogCapture log;
    CTrevo_Main trevo;
    ASSERT_EQ(trevo.OffsetMesh(&inner, &outer, 1.0f, 0.5f, 0.6f, 0, &shell), 0) << log.Text();
    EXPECT_TRUE(log.Has("surface area:")) << log.Text();
    EXPECT_TRUE(log.Has("num iterations: 1/5, num new tris: 0")) << "a square border has no notch";
    ASSERT_GT(shell.GetNumTriangles(), inner.GetNumTriangles());
    float b[6];
    shell.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[5], 0.0f, 0.05f) << "the inner surface is part of the shell";
    EXPECT_LT(b[4], -0.25f) << "the offset side reaches towards the outer sheet";
    EXPECT_GT(b[4], -0.8f);
}

TEST(TrevoOffset, ASelfIntersectingInnerMeshIsRefused)
{
    CObjTriMesh inner, outer, shell;
    MakePair(inner, outer);
    // A triangle piercing the patch.
    const int a = AddTestPoint(inner, 3.0f, 3.0f, -0.2f);
    const int b = AddTestPoint(inner, 3.2f, 3.0f, 0.2f);
    const int c = AddTestPoint(inner, 3.0f, 3.2f, 0.2f);
    AddTestTriangle(inner, a, b, c);
    CMonitorLogCapture log;
    CTrevo_Main trevo;
    EXPECT_EQ(trevo.OffsetMesh(&inner, &outer, 1.0f, 0.5f, 0.6f, 0, &shell), -2);
    EXPECT_TRUE(log.Has("Found self-intersection in inner mesh!")) << log.Text();
}
