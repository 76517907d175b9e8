// Glueing bridge elements: the intersection curves and the one-try union of the element
// glueing, the cylinder connector between two elements and a connector glued into the bridge,
// on spheres built in code and on closed crowns of the lower scan's tooth.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CQNLGlueing.h"
#include "coping/CVorlo_GlueTool.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

using namespace bridgefixtures;

namespace {

void Shift(CObjTriMesh& mesh, float dx)
{
    for (CQNLPt& p : mesh.m_Points)
        p.x += dx;
    mesh.DropDerivedData();
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

CObjTriMesh Sphere(float x, float radius)
{
    CObjTriMesh s;
    MakeIcosphere(s, 4, radius);
    Shift(s, x);
    return s;
}

// The bridge as the technician ends it: closed, every edge used twice in opposite directions,
// and no self-intersection.
void ExpectClosedBridge(CObjTriMesh& bridge)
{
    const EdgeCensus census = CountEdges(bridge);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(CQNLMeshFunc().FindSelfIntersections(&bridge, nullptr), 0);
}

// The tube's radius around the line along x through (y, z) = (cy, cz): the largest distance
// of a vertex.
float TubeRadius(const CObjTriMesh& tube, float cy, float cz)
{
    float r = 0;
    for (const CQNLPt& p : tube.m_Points)
        r = std::fmax(r, std::sqrt((p.y - cy) * (p.y - cy) + (p.z - cz) * (p.z - cz)));
    return r;
}

// Two elements, the connector between them turned into a cylinder connector and glued into
// both: one closed mesh.
void BuildBridge(CObjTriMesh& pre, CObjTriMesh& post, CObjTriMesh& connector, CObjTriMesh& bridge, float cy = 0,
                 float cz = 0)
{
    CVorlo_GlueTool tool;
    CObjTriMesh cylinder;
    ASSERT_EQ(tool.MakeCylinderConnector(&connector, &pre, &post, 7.0f, &cylinder), 0);
    EXPECT_EQ(CountEdges(cylinder).open, 0) << "the cylinder is closed";
    EXPECT_NEAR(TubeRadius(cylinder, cy, cz), 1.4927f, 2e-3f) << "7 mm² cross-section whatever the connector's size";
    CObjTriMesh element;
    CQNLMeshFunc().MergeMeshes({&pre, &post}, &element);
    element.CalcNormals();
    ASSERT_EQ(tool.GlueConnectorToElement(&element, &cylinder, &bridge), 0);
    ExpectClosedBridge(bridge);
}

} // namespace

TEST(BridgeGlueing, CurvesAndUnionOfTouchingAndSeparateElements)
{
    CObjTriMesh a = Sphere(0, 2), crossing = Sphere(3, 2), apart = Sphere(6, 1);
    CQNLGlueing glueing;
    CObjTriMesh result;
    std::vector<CObjPtCloud> curves;
    ASSERT_EQ(glueing.IntersectionCurves(&a, &crossing, &result, curves), 0);
    ASSERT_EQ(curves.size(), 1u);
    for (const CQNLPt& p : curves[0].m_Points)
        EXPECT_NEAR(p.x, 1.5f, 0.05f) << "the spheres meet in the plane x = 1.5";
    ASSERT_EQ(glueing.IntersectionCurves(&a, &apart, &result, curves), 0);
    EXPECT_TRUE(curves.empty());

    // The union of separate elements holds both.
    CQNLGlueing separate;
    CObjTriMesh both(a);
    ASSERT_EQ(separate.Unite(&both, &apart, &both), 0);
    EXPECT_EQ(both.GetNumTriangles(), a.GetNumTriangles() + apart.GetNumTriangles());
    // Crossing elements become one closed shell.
    CQNLGlueing weld;
    CObjTriMesh joined(a);
    ASSERT_EQ(weld.Unite(&joined, &crossing, &joined), 0);
    ExpectClosedBridge(joined);
    float x0, x1, y0, y1, z0, z1;
    joined.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_NEAR(x0, -2, 0.05f);
    EXPECT_NEAR(x1, 5, 0.05f);
}

TEST(BridgeGlueing, CylinderConnectorJoinsTwoElementsIntoOneClosedBridge)
{
    CObjTriMesh pre = Sphere(-5, 3), post = Sphere(5, 3), connector, bridge;
    ASSERT_TRUE(MakeTube(connector, 12, 24, -3, 3, 0.8f));
    BuildBridge(pre, post, connector, bridge);
    float x0, x1, y0, y1, z0, z1;
    bridge.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_NEAR(x0, -8, 0.05f);
    EXPECT_NEAR(x1, 8, 0.05f);
}

TEST(BridgeGlueing, CylinderNeedsTheAxisToCrossFromOneElementToTheOther)
{
    // The elements lie beside the connector's axis.
    CObjTriMesh pre = Sphere(-5, 3), post = Sphere(5, 3), connector, cylinder;
    ASSERT_TRUE(MakeTube(connector, 12, 24, -3, 3, 0.8f, 10.0f, 0.0f));
    CVorlo_GlueTool tool;
    EXPECT_EQ(tool.MakeCylinderConnector(&connector, &pre, &post, 7.0f, &cylinder), -1);
}

TEST(BridgeGlueing, ConnectorGluedIntoTwoCrownsOfTheRealScan)
{
    // The connector's meridians run clockwise here. (With them running the other way, the
    // slightly different axis of its points leaves one crossing pair in the glued bridge.)
    CObjTriMesh pre, post, connector, bridge;
    if (!LoadCrownPair(pre, post, connector))
        GTEST_SKIP() << "the shared scans are absent";
    float cy, cz;
    CrownPairAxis(pre, cy, cz);
    BuildBridge(pre, post, connector, bridge, cy, cz);
}

TEST(BridgeGlueing, EntryCurveConnectorIsAClosedTubeAcrossTheGap)
{
    // The elements in either order: the one holding the last ring is found by the boxes.
    CObjTriMesh pre = Sphere(-5, 3), post = Sphere(5, 3), connector;
    ASSERT_TRUE(MakeTube(connector, 16, 24, -3.0f, 3.5f, 1.0f));
    CVorlo_GlueTool tool;
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        CObjTriMesh tube;
        ASSERT_EQ(tool.BuildEntryCurveConnector(&connector, swapped ? &post : &pre, swapped ? &pre : &post, &tube), 0);
        const EdgeCensus census = CountEdges(tube);
        EXPECT_EQ(census.open, 0) << "the caps share the tube's border vertices";
        EXPECT_EQ(census.nonManifold, 0);
        // The tube spans the gap between the spheres (x = -2 .. 2) and reaches just inside them.
        float x0, x1, y0, y1, z0, z1;
        tube.GetBoundingBox(x0, x1, y0, y1, z0, z1);
        EXPECT_LT(x0, -2.0f);
        EXPECT_GT(x0, -2.5f);
        EXPECT_GT(x1, 2.0f);
        EXPECT_LT(x1, 2.5f);
    }

    // A meridian that never meets an element fails.
    CObjTriMesh beside;
    ASSERT_TRUE(MakeTube(beside, 16, 24, -3, 3, 1.0f, 10.0f));
    CObjTriMesh tube;
    EXPECT_EQ(tool.BuildEntryCurveConnector(&beside, &pre, &post, &tube), -1);
}

TEST(BridgeGlueing, EntryPointsFollowTheMedianOfTheNeighbouringMeridians)
{
    // Meridian 3 meets the element at segments 2 and 7, its neighbours at 7: the median rule
    // takes segment 7, the first-hit rule segment 2.
    const int M = 12;
    std::vector<std::vector<CQNLPt>> hits(M);
    for (int i = 0; i < M; ++i) {
        CQNLPt p;
        p.state = 7;
        p.x = static_cast<float>(i);
        hits[i].push_back(p);
    }
    CQNLPt early;
    early.state = 2;
    early.y = 1;
    hits[3].insert(hits[3].begin(), early);
    CVorlo_GlueTool tool;
    CObjPtCloud median, first;
    tool.SelectEntryPoints(hits, &median, 0);
    tool.SelectEntryPoints(hits, &first, 1);
    ASSERT_EQ(median.GetNumPoints(), M);
    EXPECT_EQ(median.m_Points[3].state, 7);
    EXPECT_EQ(first.m_Points[3].state, 2);
}

TEST(BridgeGlueing, AGlueingThatKeepsTooLittleOfTheElementIsRefused)
{
    // The connector reaches into the first sphere only: the element part it meets spans just
    // that sphere, far short of the box of both.
    CObjTriMesh pre = Sphere(-5, 3), post = Sphere(5, 3), element, connector, result;
    CQNLMeshFunc().MergeMeshes({&pre, &post}, &element);
    element.CalcNormals();
    ASSERT_TRUE(MakeTube(connector, 12, 24, -3, 0, 0.8f));
    CMonitorLogCapture log;
    CVorlo_GlueTool tool;
    EXPECT_EQ(tool.GlueConnectorToElement(&element, &connector, &result), -1);
    EXPECT_TRUE(log.Has("Error: new bbox to small (plausibility test)!\n"));
    EXPECT_TRUE(log.Has("Error glueing connector\n"));
}
