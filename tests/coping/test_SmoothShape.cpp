// Shape smoothing: one-ring averaging with a fixed border, the movement limit and the
// reference mesh that the smoothed shape must not enter.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CVorlo_SmoothShape.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A 10 x 10 sheet of 1 mm squares at z = 0 whose centre vertex (index 60) is raised by bump.
constexpr int kCentre = 60;
void MakeBumpedSheet(CObjTriMesh& mesh, float bump)
{
    MakeSheet(mesh, 10, 10, 1.0f, 0.0f, -5.0f, -5.0f);
    mesh.m_Points[kCentre].z = bump;
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

} // namespace

TEST(SmoothShape, AFlatGridStaysAndTheBorderNeverMoves)
{
    CObjTriMesh sheet;
    MakeBumpedSheet(sheet, 0.0f);
    CVorlo_SmoothShape smoothing;
    CObjTriMesh result;
    // Every inner vertex of the regular grid is its one-ring mean already.
    ASSERT_EQ(smoothing.SmoothShapeMesh(&sheet, nullptr, 0.3f, 5, &result), 0);
    ASSERT_EQ(result.GetNumPoints(), sheet.GetNumPoints());
    for (int j = 0; j < sheet.GetNumPoints(); ++j) {
        EXPECT_FLOAT_EQ(result.m_Points[j].x, sheet.m_Points[j].x);
        EXPECT_FLOAT_EQ(result.m_Points[j].y, sheet.m_Points[j].y);
        EXPECT_FLOAT_EQ(result.m_Points[j].z, sheet.m_Points[j].z);
    }
    // A border vertex out of the plane stays where it is; its inner neighbours follow it.
    sheet.m_Points[3].z = 0.5f;
    ASSERT_EQ(smoothing.SmoothShapeMesh(&sheet, nullptr, 0.3f, 5, &result), 0);
    EXPECT_EQ(result.m_Points[3].z, 0.5f);
    EXPECT_GT(result.m_Points[3 + 11].z, 0.0f);
}

TEST(SmoothShape, AMoveIsAtMostTheLimitLong)
{
    // One iteration: the centre's one-ring mean lies in the plane, bump below it.
    struct Case {
        float bump;
        float expected;
    };
    for (const Case& c : {Case{0.2f, 0.0f}, Case{0.3f, 0.0f}, Case{0.5f, 0.2f}, Case{1.0f, 0.7f}}) {
        CObjTriMesh sheet;
        MakeBumpedSheet(sheet, c.bump);
        CVorlo_SmoothShape smoothing;
        CObjTriMesh result;
        ASSERT_EQ(smoothing.SmoothShapeMesh(&sheet, nullptr, 0.3f, 1, &result), 0);
        EXPECT_NEAR(result.m_Points[kCentre].z, c.expected, 1e-5f) << "bump " << c.bump;
    }
}

TEST(SmoothShape, TheShapeStaysOutsideTheReference)
{
    // The reference 0.1 above the sheet: every vertex but the raised centre starts behind it
    // and stays; the centre, pulled down to the plane, stops on the reference.
    CObjTriMesh sheet;
    MakeBumpedSheet(sheet, 0.3f);
    CObjTriMesh reference;
    MakeSheet(reference, 12, 12, 1.0f, 0.1f, -6.0f, -6.0f);
    CVorlo_SmoothShape smoothing;
    CObjTriMesh result;
    ASSERT_EQ(smoothing.SmoothShapeMesh(&sheet, &reference, 0.3f, 3, &result), 0);
    EXPECT_NEAR(result.m_Points[kCentre].z, 0.1f, 1e-5f);
    for (int j = 0; j < sheet.GetNumPoints(); ++j)
        if (j != kCentre)
            EXPECT_EQ(result.m_Points[j].z, 0.0f) << "vertex " << j;

    // Without the reference the centre goes down to the plane.
    ASSERT_EQ(smoothing.SmoothShapeMesh(&sheet, nullptr, 0.3f, 1, &result), 0);
    EXPECT_NEAR(result.m_Points[kCentre].z, 0.0f, 1e-5f);
}

TEST(SmoothShape, MovesThatFoldOrCollapseTrianglesAreRejected)
{
    CObjTriMesh sheet;
    MakeBumpedSheet(sheet, 0.0f);
    sheet.BuildEdges();
    std::vector<float> positions;
    for (const CQNLPt& p : sheet.m_Points)
        positions.insert(positions.end(), {p.x, p.y, p.z});
    CVorlo_SmoothShape smoothing;
    const float* here = &positions[3 * kCentre];
    const float small[3] = {here[0] + 0.1f, here[1] + 0.05f, here[2]};
    EXPECT_EQ(smoothing.CheckNormalFlip(&sheet, kCentre, small, positions, positions), 0);
    EXPECT_EQ(smoothing.CheckAngleCollapse(&sheet, kCentre, small, positions, positions), 0);
    // Far past a neighbour: the triangles around the centre turn over.
    const float across[3] = {here[0] + 2.5f, here[1] + 0.3f, here[2]};
    EXPECT_EQ(smoothing.CheckNormalFlip(&sheet, kCentre, across, positions, positions), -1);
    // Onto the line of a triangle's two other corners: its angle there collapses.
    const float onEdge[3] = {here[0] + 0.98f, here[1] + 0.5f, here[2]};
    EXPECT_EQ(smoothing.CheckAngleCollapse(&sheet, kCentre, onEdge, positions, positions), -1);
}
