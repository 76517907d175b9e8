// The surface services of the shape build: the north pole search, the border samples, the
// distances to the border and the walk over the surface within a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "coping/CVorlo_Shaping.h"
#include "core/model/CQNLMeshTri.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/coping/ShapeRingFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

using namespace ringfixtures;

namespace {

// The centroids of the mesh's triangles within the radius of p, by brute force.
std::vector<int> TrianglesNear(CObjTriMesh& mesh, const float* p, float radius)
{
    std::vector<int> out;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
        float c[3];
        mesh.GetTriangleCenter(t, c);
        if (std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]) <= radius)
            out.push_back(t);
    }
    return out;
}

} // namespace

TEST(ShapeWalk, NorthPoleOfAFlatOrRoundTopIsTheNearestCentroid)
{
    CObjTriMesh sheet;
    MakeFlatMesh(sheet);
    CVorlo_Shaping shaping;
    float p[3] = {0.3f, 0.1f, 2.0f};
    int triangle = -1;
    ASSERT_EQ(shaping.FindNorthPole(&sheet, p, 0.5f, nullptr, triangle), 0);
    float c[3];
    sheet.GetTriangleCenter(triangle, c);
    EXPECT_FLOAT_EQ(p[0], c[0]);
    EXPECT_FLOAT_EQ(p[1], c[1]);
    EXPECT_NEAR(std::hypot(c[0] - 0.3f, c[1] - 0.1f), 0.25f, 0.25f);

    // The stump's cap is smooth: the pole is the top within a triangle's size.
    CObjTriMesh stump;
    MakeStump(stump);
    PrepareMesh(stump);
    float top[3] = {0.0f, 0.0f, 7.0f};
    ASSERT_EQ(shaping.FindNorthPole(&stump, top, 0.2f, nullptr, triangle), 0);
    EXPECT_LT(std::hypot(top[0], top[1]), 0.2f);
    EXPECT_NEAR(top[2], 7.0f, 0.02f);

    CObjTriMesh empty;
    EXPECT_EQ(shaping.FindNorthPole(&empty, top, 0.2f, nullptr, triangle), -1);
}

TEST(ShapeWalk, NorthPoleLeavesASharpRidgeForAFlatNeighbourhood)
{
    CObjTriMesh roof;
    MakeRoof(roof, 0.5f);
    CVorlo_Shaping shaping;
    const float D = 0.5f;
    float p[3] = {0.05f, 0.1f, 1.0f};
    int triangle = -1;
    ASSERT_EQ(shaping.FindNorthPole(&roof, p, D, nullptr, triangle), 0);
    // Every centroid within 2 D of the pole lies on the pole's own flank.
    const float side = roof.m_Triangles[triangle].nx;
    const std::vector<int> near = TrianglesNear(roof, p, 2.0f * D);
    ASSERT_GE(near.size(), 5u);
    for (int t : near)
        EXPECT_GT(roof.m_Triangles[t].nx * side, 0.0f) << "triangle " << t << " across the ridge";

    // A coarse roof with a small distance: the ridge is not flat, yet no candidate has five
    // centroids within 2 D, so there is no pole.
    CObjTriMesh coarse;
    MakeRoof(coarse, 1.0f);
    float q[3] = {0.05f, 0.1f, 1.0f};
    const float small = 0.4f;
    for (int t = 0; t < coarse.GetNumTriangles(); ++t) {
        float c[3];
        coarse.GetTriangleCenter(t, c);
        ASSERT_LT(TrianglesNear(coarse, c, 2.0f * small).size(), 5u) << "fixture: triangle " << t;
    }
    EXPECT_EQ(shaping.FindNorthPole(&coarse, q, small, nullptr, triangle), -1);
}

TEST(ShapeWalk, NorthPoleWithADirectionStartsAtTheNearerCrossing)
{
    // A closed ball: the line through a point outside along z crosses it twice; the pole
    // search starts at the crossing nearer to the point, so it ends at the bottom.
    CObjTriMesh ball;
    MakeIcosphere(ball, 3, 2.0f);
    PrepareMesh(ball);
    CVorlo_Shaping shaping;
    float p[3] = {0.0f, 0.0f, -5.0f};
    const float axis[3] = {0.0f, 0.0f, 1.0f};
    int triangle = -1;
    ASSERT_EQ(shaping.FindNorthPole(&ball, p, 0.2f, axis, triangle), 0);
    EXPECT_NEAR(p[2], -2.0f, 0.1f);
}

TEST(ShapeWalk, BorderSamplesComeFromTheGivenBorderOrTheMeshBorder)
{
    CObjTriMesh sheet; // 2.5 x 2.5 mm: a border of length 10
    MakeSheet(sheet, 5, 5, 0.5f);
    CVorlo_Shaping shaping;
    CObjPtCloud samples, meshBorder;
    int count = 0;
    for (const auto& [D, expected] : std::vector<std::pair<float, int>>{{0.1f, 100}, {1.0f, 50}, {0.01f, 300}}) {
        ASSERT_EQ(shaping.SampleBorder(&sheet, nullptr, 0, &samples, &meshBorder, D, count), 0);
        EXPECT_EQ(count, expected) << "D = " << D;
        EXPECT_EQ(samples.GetNumPoints(), expected);
        EXPECT_EQ(meshBorder.GetNumPoints(), 20);
    }
    // A border of one point does not count as samples.
    CObjPtCloud one;
    one.AddPoint(At(1, 1));
    ASSERT_EQ(shaping.SampleBorder(&sheet, &one, 0, &samples, &meshBorder, 1.0f, count), 0);
    EXPECT_EQ(count, 50);

    // A given border is the samples; with a pole mode its first point (the pole) is left out.
    CObjPtCloud two;
    two.AddPoint(At(1, 1));
    two.AddPoint(At(2, 0));
    ASSERT_EQ(shaping.SampleBorder(&sheet, &two, 0, &samples, &meshBorder, 1.0f, count), 0);
    EXPECT_EQ(count, 2);
    for (int mode : {1, 2}) {
        ASSERT_EQ(shaping.SampleBorder(&sheet, &two, mode, &samples, &meshBorder, 1.0f, count), 0);
        ASSERT_EQ(count, 1);
        EXPECT_FLOAT_EQ(samples.m_Points[0].x, 2.0f);
    }

    CObjTriMesh closed;
    MakeCube(closed);
    EXPECT_EQ(shaping.SampleBorder(&closed, nullptr, 0, &samples, &meshBorder, 1.0f, count), -1);
}

TEST(ShapeWalk, BorderStepsShareTheRemainingDistanceOverTheRemainingRings)
{
    CObjTriMesh sheet;
    MakeFlatMesh(sheet);
    CVorlo_Shaping shaping;
    CObjPtCloud samples, border;
    int count = 0;
    ASSERT_EQ(shaping.SampleBorder(&sheet, nullptr, 0, &samples, &border, 1.0f, count), 0);
    std::vector<float> steps;
    float lo = 0, hi = 0;

    // Every point 0.5 from the border, D = 0.3: two rings to go, 0.25 each.
    CRing even = RingOf({At(4.5f, 0), At(0, 4.5f), At(-4.5f, 0), At(0, -4.5f)}, &sheet);
    shaping.CalcBorderSteps(even, &border, 0.3f, steps, lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.5f);
    EXPECT_FLOAT_EQ(hi, 0.5f);
    for (float s : steps)
        EXPECT_FLOAT_EQ(s, 0.25f);

    // Points 1 and 3 from the border, D = 1: three rings, steps 1/3 and 1.
    CRing mixed = RingOf({At(4.0f, 0), At(0, 2.0f), At(-4.0f, 0)}, &sheet);
    shaping.CalcBorderSteps(mixed, &border, 1.0f, steps, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 3.0f);
    EXPECT_FLOAT_EQ(steps[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(steps[1], 1.0f);
}

TEST(ShapeWalk, WalkMovesWithinThePlaneUntilTheLengthOrTheBorder)
{
    CObjTriMesh sheet;
    MakeFlatMesh(sheet);
    CVorlo_Shaping shaping;
    shaping.m_nWalkStepLimit = 100;
    CRing onMesh(0, &sheet);
    CQNLPt start = At(0.5f, 0.1f, 0.0f);
    ASSERT_EQ(onMesh.ProjectOnMesh(start), 0);
    const float w[3] = {0.0f, 1.0f, 0.0f}; // plane y = 0.1, walking towards +x

    CQNLPt out;
    ASSERT_EQ(shaping.WalkOnSection(&sheet, start, w, 2.0f, out), 0);
    EXPECT_NEAR(out.x, 2.5f, 1e-5f);
    EXPECT_NEAR(out.y, 0.1f, 1e-6f);
    float c[3];
    sheet.GetTriangleCenter(out.state, c);
    EXPECT_TRUE(c[0] > 2.0f && c[0] < 3.0f) << "walk ended in the wrong triangle";

    // A length ending exactly at the first crossing goes on into the neighbour and stops there.
    ASSERT_EQ(shaping.WalkOnSection(&sheet, start, w, 0.5f, out), 0);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NE(out.state, start.state);
    sheet.GetTriangleCenter(out.state, c);
    EXPECT_GT(c[0], 1.0f);

    // The border comes first: the point stops on it, however much length is left.
    ASSERT_EQ(shaping.WalkOnSection(&sheet, start, w, 20.0f, out), 1);
    EXPECT_NEAR(out.x, 5.0f, 1e-5f);
    EXPECT_NEAR(out.y, 0.1f, 1e-6f);

    CMonitorLogCapture log;
    CQNLPt onVertexLine = At(0.5f, 0.0f, 0.0f);
    ASSERT_EQ(onMesh.ProjectOnMesh(onVertexLine), 0);
    onVertexLine.y = 0.0f; // the plane y = 0 runs through the triangle's vertices
    EXPECT_EQ(shaping.WalkOnSection(&sheet, onVertexLine, w, 1.0f, out), -1);
    EXPECT_TRUE(log.Has("Vertex Hit!\n")) << log.Text();

    shaping.m_nWalkStepLimit = 3;
    EXPECT_EQ(shaping.WalkOnSection(&sheet, start, w, 4.0f, out), -1);
    EXPECT_TRUE(log.Has("Infinite loop!\n")) << log.Text();
}

TEST(ShapeWalk, AnUnevenGivenBorderIsSpreadEvenlyUnlessItIsTheMeshsOwnBorder)
{
    // A sheet whose last column is far wider than the others: its border points lie 0.1 mm
    // apart along two sides and 2.1 mm across the wide column (mean 0.5 mm).
    CObjTriMesh sheet;
    MakeSheet(sheet, 5, 5, 0.5f);
    for (CQNLPt& p : sheet.m_Points)
        p.x = p.x < 2.4f ? 0.2f * p.x : p.x;
    CVorlo_Shaping shaping;
    CObjPtCloud samples, meshBorder;
    int count = 0;
    ASSERT_EQ(shaping.SampleBorder(&sheet, nullptr, 0, &samples, &meshBorder, 1.0f, count), 0);
    ASSERT_EQ(meshBorder.GetNumPoints(), 20);
    auto longestSpacing = [](const CObjPtCloud& c) {
        float longest = 0.0f;
        for (size_t i = 0; i < c.m_Points.size(); ++i) {
            const CQNLPt &a = c.m_Points[i], &b = c.m_Points[(i + 1) % c.m_Points.size()];
            longest = std::max(longest, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
        }
        return longest;
    };

    // The mesh's own border (as the outer layer of a coping is given it) is kept point for point.
    const CObjPtCloud own(meshBorder);
    ASSERT_EQ(shaping.SampleBorder(&sheet, &own, 0, &samples, &meshBorder, 1.0f, count), 0);
    ASSERT_EQ(count, 20);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(samples.m_Points[i].x, own.m_Points[i].x) << "point " << i;
        EXPECT_EQ(samples.m_Points[i].y, own.m_Points[i].y) << "point " << i;
    }

    // The same line lifted 0.05 mm off the sheet is no border of it: spread evenly, as many points.
    CObjPtCloud line(own);
    for (CQNLPt& p : line.m_Points)
        p.z += 0.05f;
    ASSERT_EQ(shaping.SampleBorder(&sheet, &line, 0, &samples, &meshBorder, 1.0f, count), 0);
    ASSERT_EQ(count, 20);
    EXPECT_NEAR(longestSpacing(samples), 0.5f, 0.05f);
    EXPECT_NEAR(longestSpacing(line), 2.1f, 0.01f);
}
