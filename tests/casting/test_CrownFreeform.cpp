// Freeform shaping of a labelled crown on a flat labelled sheet: region picking by labels, the
// region border and radius, the three weightings, the deformation, the snapshot history and the
// labelled part of a crown. Also the occlusion distances kept as per-vertex values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "casting/construction/CCastOcclusion.h"
#include "casting/crowns/CCastCrownFreeform.h"
#include "tests/casting/CrownFixtures.h"

namespace {

using Freeform = CCastCrownFreeform;

// A flat sheet in z = 0 over 0..size x 0..size with a vertex every `step` mm, each labelled by
// the function of its position.
CObjTriMesh Sheet(float size, float step, const std::function<int(float, float)>& label, float z = 0.0f)
{
    CObjTriMesh mesh;
    const int n = static_cast<int>(std::lround(size / step));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const int v = AddTestPoint(mesh, i * step, j * step, z);
            mesh.m_Points[static_cast<size_t>(v)].state = label(i * step, j * step);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            AddTestTriangle(mesh, a, a + 1, a + n + 2);
            AddTestTriangle(mesh, a, a + n + 2, a + n + 1);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    return mesh;
}

int VertexAt(const CObjTriMesh& mesh, float x, float y)
{
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        if (std::hypot(mesh.m_Points[static_cast<size_t>(i)].x - x, mesh.m_Points[static_cast<size_t>(i)].y - y) < 1e-3f)
            return i;
    return -1;
}

// The weight recorded for the vertex at (x, y); -1 when it was not recorded.
float WeightAt(const CObjTriMesh& mesh, const CObjPtCloud& records, float x, float y)
{
    const int v = VertexAt(mesh, x, y);
    for (const CQNLPt& r : records.m_Points)
        if (r.state == v)
            return r.nx;
    return -1;
}

} // namespace

TEST(CrownFreeform, TheTriangleRegionFollowsTheModeAndNeedsExactlyOneSharedBit)
{
    // Cusp 0x20 left of x 4, cusp 0x40 right of x 6, both bits between; the distal part bit
    // 0x2000 with its code 0x8 on top of everything.
    const CObjTriMesh mesh = Sheet(10, 0.5f, [](float x, float) {
        int label = 0x2000 | 0x8;
        if (x <= 6)
            label |= 0x20;
        if (x >= 4)
            label |= 0x40;
        return label;
    });
    const int left = TriangleWhere(mesh, [](const CQNLPt& p) { return p.x < 3; });
    const int both = TriangleWhere(mesh, [](const CQNLPt& p) { return p.x > 4.2f && p.x < 5.8f; });
    const int across = TriangleWhere(mesh, [](const CQNLPt& p) { return p.x > 2.9f && p.x < 3.6f; });
    ASSERT_GE(left, 0);
    ASSERT_GE(both, 0);
    ASSERT_GE(across, 0);
    struct Case {
        int triangle;
        Freeform::Mode mode;
        int region;
    } const cases[] = {
        {left, Freeform::kCusps, 0x20},  {both, Freeform::kCusps, -1},  {left, Freeform::kParts, 8},
        {both, Freeform::kComplete, 0},  {-1, Freeform::kCusps, -1},    {mesh.GetNumTriangles(), Freeform::kParts, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Freeform::SegmentOfTriangle(mesh, c.triangle, c.mode), c.region) << c.triangle << " " << c.mode;

    // No cusp bit shared by all three corners: nothing.
    const CObjTriMesh split = Sheet(10, 0.5f, [](float x, float) { return x < 4.9f ? 0x20 : 0x40; });
    const int straddle = TriangleWhere(split, [](const CQNLPt& p) { return p.x > 4.4f && p.x < 5.1f; });
    ASSERT_GE(straddle, 0);
    EXPECT_EQ(Freeform::SegmentOfTriangle(split, straddle, Freeform::kCusps), -1);
}

TEST(CrownFreeform, CuspWeightsFadeToZeroOnTheBorderAndStayHalfBeyondTwoAndAHalfMillimetres)
{
    // Cusp 0x80 on 0..6 x 0..6 of a 10 mm sheet; the rest carries another cusp.
    const CObjTriMesh mesh = Sheet(10, 0.5f, [](float x, float y) { return x <= 6 && y <= 6 ? 0x80 | 2 : 0x100 | 2; });
    const float pick[3] = {3, 3, 0};
    CObjPtCloud border;
    const float radius = Freeform::ExtractRegionBorder(mesh, 0x80, Freeform::kCuspMask, pick, border);
    // The square's outline: 4 x 12 points, each once; radius 0.5 sqrt(36).
    EXPECT_EQ(border.GetNumPoints(), 48);
    EXPECT_FLOAT_EQ(radius, 3.0f);
    // Nearest and farthest border distance from the pick and the radius ride on the first point.
    EXPECT_FLOAT_EQ(border.m_Points[0].nx, 3.0f);
    EXPECT_NEAR(border.m_Points[0].ny, std::sqrt(18.0f), 1e-5f);
    EXPECT_FLOAT_EQ(border.m_Points[0].nz, 3.0f);

    CObjPtCloud records;
    Freeform::BuildCuspRecords(mesh, 0x80, pick, records);
    EXPECT_EQ(records.GetNumPoints(), 13 * 13) << "every vertex of the cusp, none of the other";
    struct Case {
        float x, y, weight;
    } const cases[] = {
        {0, 3, 0.0f},   {6, 6, 0.0f}, // on the border
        {3, 3, 0.5f},                 // 3 mm inside
        {1, 3, 0.5f * Freeform::SmoothStep(1.0f / 2.5f)},
        {2.5f, 3, 0.5f},              // exactly 2.5 mm
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WeightAt(mesh, records, c.x, c.y), c.weight, 1e-5f) << c.x << ", " << c.y;
    EXPECT_NEAR(Freeform::SmoothStep(0.4f), 0.352f, 1e-6f);
}

TEST(CrownFreeform, PartWeightsFallToZeroAtTheRegionRadiusFromTheGrabPoint)
{
    // Part "mesial" (bit 0x1000, code 0x4) on 0..8 x 0..8 of a 16 mm sheet: radius 4.
    const CObjTriMesh mesh = Sheet(16, 0.5f, [](float x, float y) { return x <= 8 && y <= 8 ? 0x1000 | 0x4 : 0x800 | 0x2; });
    const float pick[3] = {4, 4, 0};
    CObjPtCloud records;
    Freeform::BuildPartRecords(mesh, 4, pick, records);
    EXPECT_EQ(records.GetNumPoints(), 17 * 17);
    // At the grab point, 4 mm from the border: full weight; 4 mm or more from it: none.
    EXPECT_NEAR(WeightAt(mesh, records, 4, 4), 0.5f, 1e-5f);
    EXPECT_NEAR(WeightAt(mesh, records, 4, 8), 0.0f, 1e-6f);
    EXPECT_NEAR(WeightAt(mesh, records, 7, 7), 0.0f, 1e-6f) << "4.24 mm from the grab point";
    // 2 mm from the grab point and from the border: S(0.5) x S(0.5) x 0.5.
    EXPECT_NEAR(WeightAt(mesh, records, 4, 2), 0.5f * 0.25f, 1e-5f);

    // A part of single vertices has no border and no radius: the weight is still defined.
    CObjTriMesh lone = Sheet(4, 1, [](float, float) { return 2; });
    lone.m_Points[static_cast<size_t>(VertexAt(lone, 2, 2))].state |= 0x10;
    CObjPtCloud one;
    Freeform::BuildPartRecords(lone, 0x10, pick, one);
    ASSERT_EQ(one.GetNumPoints(), 1);
    EXPECT_FLOAT_EQ(one.m_Points[0].nx, 0.5f);
}

TEST(CrownFreeform, TheWholeCrownMovesItsLabelledVerticesAwayFromTheFixedLine)
{
    // Fixed (1) below y 1, labelled above; the fixed line along y = 0.
    CObjTriMesh mesh = Sheet(12, 0.5f, [](float, float y) { return y < 1 ? 1 : 2 | 0x8000; });
    CObjPtCloud line;
    for (int i = 0; i <= 24; ++i) {
        CQNLPt p;
        p.x = i * 0.5f;
        line.AddPoint(p);
    }
    CObjPtCloud records;
    Freeform::BuildCompleteRecords(mesh, line, records);
    EXPECT_EQ(records.GetNumPoints(), 25 * 23) << "the fixed rows stay out";
    EXPECT_NEAR(WeightAt(mesh, records, 6, 1), 0.5f * Freeform::SmoothStep(0.2f), 1e-5f);
    EXPECT_NEAR(WeightAt(mesh, records, 6, 5), 0.5f, 1e-5f);
    EXPECT_NEAR(WeightAt(mesh, records, 6, 11), 0.5f, 1e-5f);
    EXPECT_LT(WeightAt(mesh, records, 0, 0), 0) << "not recorded";

    // The deformation starts from the recorded positions each time: moves never add up.
    const float d[3] = {0, 0, 2};
    Freeform::ApplyDeformation(mesh, records, d);
    Freeform::ApplyDeformation(mesh, records, d);
    EXPECT_FLOAT_EQ(mesh.m_Points[static_cast<size_t>(VertexAt(mesh, 6, 5))].z, 1.0f);
    EXPECT_FLOAT_EQ(mesh.m_Points[static_cast<size_t>(VertexAt(mesh, 6, 0))].z, 0.0f);
    EXPECT_EQ(mesh.GetMeshGrid(), nullptr) << "the search grid is out of date";
}

TEST(CrownFreeform, HistoryStepsBackAndForthAndANewDragDropsTheStepsAhead)
{
    CObjTriMesh crown = Sheet(2, 1, [](float, float) { return 2; });
    std::vector<CObjTriMesh> history;
    int position = 0;
    Freeform::PushSnapshot(history, position, crown); // snapshot 0: the crown as made
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(Freeform::CanStepBack(history, position));
    const auto lift = [&crown](float z) {
        for (CQNLPt& p : crown.m_Points)
            p.z = z;
    };
    lift(1);
    Freeform::PushSnapshot(history, position, crown);
    // A drag without motion is a snapshot too.
    Freeform::PushSnapshot(history, position, crown);
    ASSERT_EQ(history.size(), 3u);
    ASSERT_TRUE(Freeform::StepBack(history, position, crown));
    ASSERT_TRUE(Freeform::StepBack(history, position, crown));
    EXPECT_EQ(crown.m_Points[0].z, 0.0f) << "snapshot 0";
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(Freeform::CanStepBack(history, position));
    EXPECT_FALSE(Freeform::StepBack(history, position, crown));
    EXPECT_NE(crown.GetMeshGrid(), nullptr);
    ASSERT_TRUE(Freeform::StepForward(history, position, crown));
    EXPECT_EQ(crown.m_Points[0].z, 1.0f);
    EXPECT_TRUE(Freeform::CanStepForward(history, position));
    lift(5);
    Freeform::PushSnapshot(history, position, crown);
    EXPECT_EQ(history.size(), 3u) << "snapshot 0, the first drag, the new one";
    EXPECT_EQ(history[2].m_Points[0].z, 5.0f);
    EXPECT_FALSE(Freeform::CanStepForward(history, position));
    EXPECT_FALSE(Freeform::StepForward(history, position, crown));
}

TEST(CrownFreeform, KeepLabelledTrianglesDropsOnlyTrianglesWithoutALabelledCorner)
{
    // Labelled right of x 2.6, fixed left of it: the column of triangles across keeps both.
    const CObjTriMesh mesh = Sheet(5, 1, [](float x, float) { return x > 2.6f ? 0x8000 | 2 : 1; });
    CObjTriMesh kept;
    Freeform::KeepLabelledTriangles(mesh, kept);
    EXPECT_EQ(kept.GetNumTriangles(), 3 * 10);
    for (const CQNLPt& p : kept.m_Points)
        EXPECT_GE(p.x, 2.0f);
}

TEST(CrownFreeform, OcclusionValuesNeedAllThreeRaysAndAVertexAboveTheAntagonist)
{
    // Antagonist: a 10 mm plate in z = 0; the element's vertices above and below it.
    CObjTriMesh antagonist = Sheet(10, 0.5f, [](float, float) { return 0; });
    CObjTriMesh element;
    AddTestPoint(element, 5, 5, 1.5f);   // all three rays hit: 1.5 mm
    AddTestPoint(element, 5, 9.8f, 1.0f); // the ray tilted to +y leaves the plate: 0
    AddTestPoint(element, 5, 5, -0.5f);  // below the plate: 0
    AddTestPoint(element, 12, 5, 1.0f);  // beside it: 0
    AddTestTriangle(element, 0, 1, 2);
    element.m_Points[0].state = 77;
    CCastOcclusion::ComputeDistanceValues(element, antagonist);
    ASSERT_EQ(element.m_VertexValues.size(), 4u);
    EXPECT_NEAR(element.m_VertexValues[0], 1.5f, 1e-4f);
    EXPECT_EQ(element.m_VertexValues[1], 0.0f);
    EXPECT_EQ(element.m_VertexValues[2], 0.0f);
    EXPECT_EQ(element.m_VertexValues[3], 0.0f);
    EXPECT_EQ(element.m_Points[0].state, 77) << "the states are the other dialogs' distances";
    EXPECT_NEAR(CCastOcclusion::TriangleValue(element, 0), 0.5f, 1e-4f);
    EXPECT_EQ(CCastOcclusion::TriangleValue(element, 1), -1.0f);
}
