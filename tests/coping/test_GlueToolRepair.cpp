// The bridge tool's self-intersection routines and connector-end operations on connectors and
// elements built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "coping/CVorlo_CrossingMend.h"
#include "coping/CVorlo_GlueTool.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/coping/ShapeGridFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

using namespace bridgefixtures;

namespace {

// The crossing points land in a local cloud that is dropped on return. The tests compare the
// returned number only with 0, so it serves as a yes or no here.
int SelfIntersections(CObjTriMesh& mesh)
{
    CObjPtCloud points;
    return CQNLMeshFunc().FindSelfIntersections(&mesh, &points);
}

// Moves a mesh in place for the tests that need two bodies at a chosen distance.
void Shift(CObjTriMesh& mesh, float dx, float dy, float dz)
{
    for (CQNLPt& p : mesh.m_Points) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
    // The loop wrote the coordinates directly, so whatever the mesh derived from the old positions
    // goes first. Normals and bounding box are then computed from the new ones.
    mesh.DropDerivedData();
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// Equal coordinates give exactly 0, which lets a test demand an unchanged point with EXPECT_EQ
// instead of a tolerance.
float Distance(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

TEST(GlueToolSelfIntersect, IntersectionPointsFindOnlyCrossingSurfaces)
{
    CObjTriMesh a, b;
    MakeIcosphere(a, 3, 2.0f);
    MakeIcosphere(b, 3, 2.0f);
    // Both spheres have radius 2, so they cross while their centres are less than 4 apart: 1.0
    // crosses, 4.5 leaves a gap of 0.5.
    struct Case {
        float dx;
        bool crossing;
    } cases[] = {{1.0f, true}, {4.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // Each case shifts a fresh copy. Shifting b itself would add the offsets up, and the
        // second case would stand at 5.5 instead of 4.5.
        CObjTriMesh moved(b);
        Shift(moved, c.dx, 0, 0);
        CVorlo_GlueTool tool;
        CObjPtCloud cloud;
        const int n = tool.IntersectionPoints(&a, &moved, &cloud);
        EXPECT_EQ(n, cloud.GetNumPoints());
        EXPECT_EQ(n > 0, c.crossing);
        // Without a cloud to fill, the result is a plain 1 or 0 and no longer the number of
        // points.
        EXPECT_EQ(tool.IntersectionPoints(&a, &moved, nullptr), c.crossing ? 1 : 0);
        for (const CQNLPt& p : cloud.m_Points) {
            // Every point lies on both spheres.
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0f, 0.05f);
            EXPECT_EQ(p.colour, 0xC0C0C0);
        }
    }
}

TEST(GlueToolSelfIntersect, CorruptMeridiansAreRedistributedBetweenTheirValidNeighbours)
{
    const int M = 36, R = 8;
    CObjTriMesh folded;
    ASSERT_TRUE(MakeFoldedTube(folded, R, M, 10, 14));
    ASSERT_GT(SelfIntersections(folded), 0) << "the fold must cross the wall";
    CVorlo_GlueTool tool;
    int gap = 0, run = 0;
    // The return value counts the corrupt meridians: 10 to 14 makes 5. The two outputs bracket
    // them: gap is the first corrupt meridian, 10, and run the first valid one after it, 15.
    EXPECT_EQ(tool.FindValidMeridians(&folded, gap, run), 5);
    EXPECT_EQ(gap, 10);
    EXPECT_EQ(run, 15);
    CObjTriMesh repaired;
    ASSERT_EQ(tool.InterpolateCorruptMeridians(&folded, 0, &repaired), 0);
    ASSERT_EQ(repaired.GetNumPoints(), R * M);
    // Points are stored ring by ring, so meridian j of ring k sits at k * M + j. The same layout
    // is assumed wherever these tests index a connector.
    for (int k = 0; k < R; ++k)
        for (int j = 0; j < M; ++j) {
            const CQNLPt& p = repaired.m_Points[k * M + j];
            if (j < 10 || j > 14) {
                EXPECT_EQ(Distance(p, folded.m_Points[k * M + j]), 0.0f) << k << "," << j;
                continue;
            }
            // Meridians 9 and 15 are the valid neighbours on either side of the gap, and each ring
            // is interpolated only between its own two points there.
            const CQNLPt& a = folded.m_Points[k * M + 9];
            const CQNLPt& b = folded.m_Points[k * M + 15];
            // The weight runs in sixths, because 15 - 9 = 6 steps span the gap: j = 10 gives 1/6,
            // j = 12 gives the midpoint 1/2 and j = 14 gives 5/6.
            const float t = static_cast<float>(j - 9) / 6.0f;
            CQNLPt expected;
            expected.x = (1 - t) * a.x + t * b.x;
            expected.y = (1 - t) * a.y + t * b.y;
            expected.z = (1 - t) * a.z + t * b.z;
            EXPECT_LT(Distance(p, expected), 1e-5f) << k << "," << j;
        }
    EXPECT_EQ(SelfIntersections(repaired), 0);

    // Nothing to repair: the copy is the result.
    CObjTriMesh straight, copy;
    ASSERT_TRUE(MakeTube(straight, R, M, 0, 10, 2));
    EXPECT_EQ(tool.InterpolateCorruptMeridians(&straight, 0, &copy), 0);
    EXPECT_TRUE(SameMesh(straight, copy));
}

TEST(GlueToolSelfIntersect, TooFewValidMeridiansOrNoConnectorAreRefused)
{
    const int M = 36;
    // Runs of 20 and 22 valid meridians: below and above 60 %.
    struct Case {
        int first, last, valid;
        int result;
    } cases[] = {{5, 20, 20, -1}, {5, 18, 22, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valid);
        CObjTriMesh folded, result;
        ASSERT_TRUE(MakeFoldedTube(folded, 6, M, c.first, c.last));
        CVorlo_GlueTool tool;
        int gap = 0, run = 0;
        // FindValidMeridians returns the corrupt number, so the valid one is subtracted from M.
        // Folding 5 to 20 corrupts 16 and leaves 20 of 36, about 56 %; folding 5 to 18 corrupts 14
        // and leaves 22, about 61 %.
        ASSERT_EQ(tool.FindValidMeridians(&folded, gap, run), M - c.valid);
        EXPECT_EQ(tool.InterpolateCorruptMeridians(&folded, 0, &result), c.result);
    }
    CObjTriMesh sphere, result;
    MakeIcosphere(sphere, 2, 1.0f);
    // The grid word holds the meridians in its low 16 bits and the rings above them. It claims 8
    // rings of 36, or 288 points, which the sphere does not have, so the mesh must be refused as a
    // connector.
    sphere.m_nScanId = 36 + (8 << 16);
    CVorlo_GlueTool tool;
    EXPECT_EQ(tool.InterpolateCorruptMeridians(&sphere, 0, &result), -1);
}

TEST(GlueToolSelfIntersect, RefillRemovesTheFoldAndLeavesTheOpenEndsOpen)
{
    CObjTriMesh folded, result;
    // The last two arguments keep the fold away from the open ends. Without them, as in the last
    // case of this test, it reaches both ends.
    ASSERT_TRUE(MakeFoldedTube(folded, 12, 36, 10, 14, 4, 7));
    const CObjTriMesh before(folded);
    CVorlo_GlueTool tool;
    std::vector<CQNLMeshTri*> listed;
    // The triangles are collected from a copy, so that folded enters the refill untouched and the
    // later comparison with before judges the refill alone.
    CObjTriMesh scratch(folded);
    ASSERT_GT(tool.CollectSelfIntersectingTriangles(&scratch, 7.0f, listed), 0);
    for (CQNLMeshTri* t : listed)
        for (int k = 0; k < 3; ++k) {
            // Integer division turns a vertex index into its ring: 395 / 36 is 10, while 396 / 36
            // is 11, the last ring. Rings 0 and 11 are the open ends.
            const int ring = t->v[k] / 36;
            EXPECT_TRUE(ring > 0 && ring < 11) << "a triangle at an open end was taken";
        }
    ASSERT_EQ(tool.RefillSelfIntersections(&folded, 7.0f, &result), 0);
    EXPECT_TRUE(SameMesh(before, folded)) << "the source stays as it was";
    EXPECT_EQ(SelfIntersections(result), 0);
    CQNLMeshFunc meshFunc;
    std::vector<CObjPtCloud*> borders;
    meshFunc.GetBorders(&result, borders);
    EXPECT_EQ(borders.size(), 2u) << "only the connector's two open ends";
    // GetBorders fills the vector with clouds that the caller has to delete.
    for (CObjPtCloud* b : borders)
        delete b;

    // A fold reaching the open ends cannot be cut out there: the refill fails.
    CObjTriMesh toTheEnds;
    ASSERT_TRUE(MakeFoldedTube(toTheEnds, 12, 36, 10, 14));
    EXPECT_EQ(tool.RefillSelfIntersections(&toTheEnds, 7.0f, &result), -1);
}

TEST(GlueToolEnds, GlueCrownJoinsTwoOpenShapesIntoOneClosedCoping)
{
    CObjPtCloud innerGrid, outerGrid;
    shapefixtures::MakeGrid(innerGrid, 6, 16, false);
    shapefixtures::MakeGrid(outerGrid, 6, 16, false);
    // The coping layer is the cement grid widened by a fifth and lifted by 0.6, which keeps the
    // two layers apart. Both have 16 meridians.
    for (CQNLPt& p : outerGrid.m_Points) {
        p.x *= 1.2f;
        p.y *= 1.2f;
        p.z += 0.6f;
    }
    CVorlo_Tools tools;
    CObjTriMesh cement, coping, border;
    CObjPtCloud b1, b2;
    ASSERT_GE(tools.MeshStump(&innerGrid, &cement, &b1), 0);
    ASSERT_GE(tools.MeshStump(&outerGrid, &coping, &b2), 0);
    CVorlo_GlueTool tool;
    CObjTriMesh glued;
    ASSERT_EQ(tool.GlueCrownLayers(&cement, &coping, &glued), 0);
    const EdgeCensus census = CountEdges(glued);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(glued.GetNumPoints(), cement.GetNumPoints() + coping.GetNumPoints() - 16)
        << "the coping's margin ring leaves with its band";

    // A coping layer of M x R vertices (a connector) is no open shape.
    CObjTriMesh tube;
    ASSERT_TRUE(MakeTube(tube, 6, 16, 0, 5, 2));
    EXPECT_EQ(tool.GlueCrownLayers(&cement, &tube, &glued), -1);
}

// A coping layer whose foot turns out and up into a lip beyond the cement layer's margin (as
// an outer layer marched to a reduced coping's margin that lies beyond the line): the band
// stitched from the lip's tip down to the cement margin crosses the lip.
TEST(GlueToolEnds, GlueCrownLeavesOutTheCopingRingsItsBandWouldCross)
{
    const int meridians = 16;
    CObjPtCloud innerGrid, outerGrid;
    shapefixtures::MakeGrid(innerGrid, 10, meridians, false); // margin at radius 18, height -9
    // Radius and height of the coping layer's rings: a cone above, then the lip.
    const float profile[][2] = {{0, 0.6f},     {2.4f, -0.4f}, {4.8f, -1.4f}, {7.2f, -2.4f},
                                {9.6f, -3.4f}, {12, -4.4f},   {14.4f, -5.4f}, {18.5f, -8.5f},
                                {20.5f, -8.5f}, {21, -7},     {21.5f, -6.5f}, {22, -6}};
    // In the profile, a straight line from the tip (22, -6) to the cement margin (18, -9) is at
    // height -8.25 at radius 19, above the lip's -8.5. At radius 18.5 it is at -8.625, below the
    // lip's -8.5, so it must cross the lip in between.
    for (const auto& ring : profile)
        for (int m = 0; m < meridians; ++m) {
            const float a = 6.2831853f * static_cast<float>(m) / static_cast<float>(meridians);
            CQNLPt p;
            // The first profile row has radius 0, so its 16 points coincide at the apex. The grid
            // still needs all of them, because every ring counts the same number of meridians.
            p.x = ring[0] * std::cos(a);
            p.y = ring[0] * std::sin(a);
            p.z = ring[1];
            outerGrid.AddPoint(p);
        }
    // The points were added ring by ring, as the grid size expects. The ring number comes from the
    // profile itself, 12 here, so a row can be added without touching this line.
    vorlo::SetGridSize(&outerGrid, meridians, static_cast<int>(std::size(profile)));
    CVorlo_Tools tools;
    CObjTriMesh cement, coping;
    CObjPtCloud b1, b2;
    ASSERT_GE(tools.MeshStump(&innerGrid, &cement, &b1), 0);
    ASSERT_GE(tools.MeshStump(&outerGrid, &coping, &b2), 0);
    CVorlo_GlueTool tool;
    CObjTriMesh oneRing(coping), glued;
    // These steps prove the premise: with one margin ring dropped the glued mesh still crosses
    // itself, and mending fails too. GlueCrownUncrossed therefore has to leave out more than that
    // to pass.
    ASSERT_EQ(vorlo::DropMarginRings(oneRing, 1), 1);
    ASSERT_EQ(tool.GlueCrownLayers(&cement, &oneRing, &glued), 0);
    ASSERT_GT(SelfIntersections(glued), 0) << "the fixture's band crosses the lip";
    ASSERT_FALSE(vorlo::MendSelfCrossings(glued)) << "nor does the refill mend it";

    const CObjTriMesh before(coping);
    ASSERT_EQ(tool.GlueCrownUncrossed(&cement, &coping, &glued), 0);
    EXPECT_EQ(SelfIntersections(glued), 0);
    const EdgeCensus census = CountEdges(glued);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_LT(glued.GetNumPoints(), cement.GetNumPoints() + oneRing.GetNumPoints() - meridians) << "the lip left out";
    // The five outer profile rows, from radius 18.5 on, form the lip. The result may lack at most
    // their 5 * 16 = 80 points; losing more would mean that rings of the cone were given up.
    EXPECT_GE(glued.GetNumPoints(), cement.GetNumPoints() + coping.GetNumPoints() - 5 * meridians)
        << "the cone above it kept";
    EXPECT_EQ(coping.GetNumPoints(), before.GetNumPoints()) << "the coping layer as it was";

    // A coping layer that is no open shape is refused as by the glueing itself.
    CObjTriMesh tube;
    ASSERT_TRUE(MakeTube(tube, 6, 16, 0, 5, 2));
    EXPECT_EQ(tool.GlueCrownUncrossed(&cement, &tube, &glued), -1);
}

TEST(GlueToolEnds, ClawRingGoesJustInsideTheElement)
{
    CObjTriMesh element, connector, clawed;
    MakeBox(element, 0, -5, -5, 10, 5, 5);
    element.CalcNormals();
    // Ring 0 lies 0.05 mm inside the face x = 0, the last ring 0.3 mm inside.
    ASSERT_TRUE(MakeTube(connector, 5, 12, 0.05f, 0.3f, 1.0f));
    CVorlo_GlueTool tool;
    ASSERT_EQ(tool.BuildClawRing(&connector, &element, &clawed), 0);
    // Five rings become seven: one claw ring is put before the first and one after the last. The
    // old ring 0 is therefore ring 1 of the result, and the new last ring starts at 6 * 12.
    ASSERT_EQ(clawed.GetNumPoints(), 7 * 12);
    EXPECT_EQ(clawed.m_nScanId, 12 + (7 << 16));
    for (int j = 0; j < 12; ++j) {
        EXPECT_NEAR(clawed.m_Points[j].x, 0.1f, 1e-5f) << "pushed to 0.1 mm inside";
        EXPECT_NEAR(clawed.m_Points[6 * 12 + j].x, 0.31f, 1e-5f) << "0.01 mm deeper";
        EXPECT_NEAR(clawed.m_Points[12 + j].x, 0.05f, 1e-6f) << "the connector's own rings stay";
    }
    // 2.5 mm away from the element everywhere: no foot point.
    Shift(element, 2.8f, 0, 0);
    // The face now lies at x = 2.8, so the last ring at 0.3 is 2.5 short of it and ring 0 is 2.75
    // short. Any result but 0 counts as the refusal.
    EXPECT_NE(tool.BuildClawRing(&connector, &element, &clawed), 0);
}

TEST(GlueToolEnds, CloseConnectorCapsBothEndsTwoEdgeLengthsOut)
{
    const float L = 8.0f;
    CObjTriMesh tube, closed;
    ASSERT_TRUE(MakeTube(tube, 9, 16, 0, L, 1.5f));
    // The average has to be calculated before it is read. It is the unit in which the caps'
    // distance is checked below.
    tube.CalcAvgEdgeLength();
    const float a = tube.GetAverageEdgeLength();
    CVorlo_GlueTool tool;
    ASSERT_EQ(tool.CloseConnectorEnds(&tube, &closed), 0);
    const EdgeCensus census = CountEdges(closed);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.inconsistent, 0);
    float x0, x1, y0, y1, z0, z1;
    closed.CalcBoundingBox();
    closed.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    // Each cap stands two average edge lengths beyond its end ring, so the length grows by 2 * a
    // at both ends, 4 * a in all.
    EXPECT_NEAR(x1 - x0, L + 4 * a, 1e-4f);
    EXPECT_NEAR(x0, -2 * a, 1e-4f);

    CObjTriMesh sphere;
    MakeIcosphere(sphere, 1, 1.0f);
    sphere.m_nScanId = 16 + (9 << 16);
    EXPECT_EQ(tool.CloseConnectorEnds(&sphere, &closed), -1);
}

TEST(GlueToolEnds, RemeshedEndsLeaveThirtyFourOfFiftyTwoRings)
{
    const int M = 24;
    CObjPtCloud grid;
    MakeTubeGrid(grid, 52, M, 0, 51, 2);
    CVorlo_GlueTool tool;
    CObjTriMesh result;
    ASSERT_EQ(tool.RemeshConnectorEnds(&grid, &result), 0);
    // Rings 10 to 41 are 32 rings, and one new ring at each end makes 34. Ring k of the result,
    // for k from 1 to 32, is ring k + 9 of the grid.
    EXPECT_EQ(result.GetNumPoints(), 34 * M);
    // The mask is needed because shifting a negative int right usually carries the sign along; it
    // keeps just the 16 bits of the ring number.
    EXPECT_EQ((result.m_nScanId >> 16) & 0xFFFF, 34);
    // The end rings match ring 10 on the old end rings; rings 10 .. 41 follow unchanged.
    for (int j = 0; j < M; ++j) {
        EXPECT_NEAR(result.m_Points[j].x, 0.0f, 0.05f);
        EXPECT_NEAR(result.m_Points[33 * M + j].x, 51.0f, 0.05f);
        EXPECT_EQ(result.m_Points[M + j].x, grid.m_Points[10 * M + j].x);
    }
    CObjPtCloud shortGrid;
    MakeTubeGrid(shortGrid, 20, M, 0, 19, 2);
    // Taking ten rings off each end of a grid of 20 leaves none between them, so it is refused.
    EXPECT_EQ(tool.RemeshConnectorEnds(&shortGrid, &result), -1);
}

TEST(GlueToolEnds, InsideEndAndAxis)
{
    CObjTriMesh element, tube;
    MakeBox(element, -1, -3, -3, 1, 3, 3);
    element.CalcBoundingBox();
    CVorlo_GlueTool tool;
    struct Case {
        float x0, x1;
        int end;
    } cases[] = {{0, 5, 0}, {-5, 0, 1}, {-0.5f, 0.5f, 1}, {3, 6, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_TRUE(MakeTube(tube, 5, 12, c.x0, c.x1, 1));
        // The box spans x from -1 to 1. The tube from 0 to 5 starts inside, giving 0; the one from
        // -5 to 0 ends inside, giving 1. With both ends inside the answer is 1, with neither -1.
        EXPECT_EQ(tool.FindInsideEnd(&element, &tube), c.end);
    }
    float d[3] = {0, 0, 0};
    tool.CalcConnectorAxis(&tube, d);
    // The tube is still the one of the last case, running along x. Only the size of the component
    // is checked, so the axis may point either way.
    EXPECT_NEAR(std::fabs(d[0]), 1.0f, 1e-5f);
}

TEST(GlueToolEnds, TheLargestGridSizeWordIsRefusedWithoutOverflow)
{
    // 65535 rings of 65535 meridians: more points than an int counts, so no mesh matches the
    // word, and the check of the point count must not overflow on the way.
    CObjTriMesh big, element, result;
    MakeIcosphere(big, 1, 1.0f);
    MakeIcosphere(element, 1, 1.0f);
    // Both halves of the word read 65535, while the word as an int is -1.
    big.m_nScanId = static_cast<int>(0xFFFFFFFFu);
    CObjPtCloud grid, onF, onL;
    grid.m_Points = big.m_Points;
    grid.m_nScanId = big.m_nScanId;
    CVorlo_GlueTool tool;
    int gap = 0, run = 0;
    EXPECT_EQ(tool.GlueCrownLayers(&big, &big, &result), -1);
    EXPECT_EQ(tool.BuildClawRing(&big, &element, &result), -1);
    EXPECT_EQ(tool.CloseConnectorEnds(&big, &result), -1);
    EXPECT_EQ(tool.RemeshConnectorEnds(&grid, &result), -1);
    EXPECT_EQ(tool.FindInsideEnd(&element, &big), -1);
    EXPECT_EQ(tool.FindValidMeridians(&big, gap, run), -1);
    EXPECT_EQ(tool.FindEntryPoints(&element, &element, &big, &onF, &onL, 0.1f, 1), -1);
    // CalcConnectorAxis is used without a return value, so a preset direction is the way to see
    // that it refused the mesh and wrote nothing.
    float axis[3] = {0, 0, 1};
    tool.CalcConnectorAxis(&big, axis);
    EXPECT_EQ(axis[2], 1.0f) << "the axis is left as it was";
}
