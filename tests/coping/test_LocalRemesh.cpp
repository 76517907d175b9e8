// Local clipping and remeshing around a connector: connector bands cut by their limits, an
// element opened around a curve, and the connector section joined into both elements.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CQNLGlueing.h"
#include "coping/CVorlo_GlueTool.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

using namespace bridgefixtures;

namespace {

CObjTriMesh Sphere(float x, float radius)
{
    CObjTriMesh s;
    MakeIcosphere(s, 4, radius);
    for (CQNLPt& p : s.m_Points)
        p.x += x;
    s.CalcNormals();
    s.CalcBoundingBox();
    return s;
}

// One limit point per meridian with the ring index in its state.
CObjPtCloud Limits(int meridians, int ring)
{
    CObjPtCloud c;
    for (int j = 0; j < meridians; ++j) {
        CQNLPt p;
        p.state = ring;
        c.AddPoint(p);
    }
    return c;
}

int Borders(CObjTriMesh& mesh)
{
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&mesh, borders);
    for (CObjPtCloud* b : borders)
        delete b;
    return static_cast<int>(borders.size());
}

} // namespace

TEST(LocalRemesh, ConnectorBandsAreCutByTheirLimits)
{
    const int R = 10, M = 12;
    CObjTriMesh tube;
    ASSERT_TRUE(MakeTube(tube, R, M, 0, 9, 1));
    CVorlo_GlueTool tool;
    struct Case {
        int first, last, bands;
    } cases[] = {{3, 9, 6}, {0, 9, 9}, {0, 20, 9}, {20, 9, 0}, {2, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.last);
        const CObjPtCloud first = Limits(M, c.first), last = Limits(M, c.last);
        CObjTriMesh cut;
        ASSERT_EQ(tool.CutConnectorBands(&tube, &first, &last, &cut), 0);
        EXPECT_EQ(cut.GetNumTriangles(), 2 * M * c.bands);
    }
}

TEST(LocalRemesh, ClipAroundACurveOpensTheElement)
{
    CObjTriMesh sphere = Sphere(0, 3), opened;
    // A circle on the sphere around the x axis, 0.6 of the radius off the centre plane.
    CObjPtCloud curve;
    for (int i = 0; i < 60; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 60.0f;
        CQNLPt p;
        p.x = 1.8f;
        p.y = 2.4f * std::cos(a);
        p.z = 2.4f * std::sin(a);
        curve.AddPoint(p);
    }
    CVorlo_GlueTool tool;
    ASSERT_EQ(tool.ClipAroundCurve(&sphere, &curve, &opened, 0.1f, 0.2f), 0);
    EXPECT_LT(opened.GetNumTriangles(), sphere.GetNumTriangles());
    EXPECT_EQ(Borders(opened), 1) << "the larger part keeps one hole";
    float x0, x1, y0, y1, z0, z1;
    opened.CalcBoundingBox();
    opened.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_LT(x1, 1.9f) << "the cap beyond the curve is gone";
    // Far from the sphere the curve does not project.
    for (CQNLPt& p : curve.m_Points)
        p.x += 20;
    EXPECT_EQ(tool.ClipAroundCurve(&sphere, &curve, &opened, 0.1f, 0.2f), -1);
}

TEST(LocalRemesh, ConnectorSectionJoinedIntoBothElementsIsClosed)
{
    CObjTriMesh pre = Sphere(-5, 3), post = Sphere(5, 3), connector, result;
    ASSERT_TRUE(MakeTube(connector, 24, 24, -3.0f, 3.0f, 1.0f));
    CVorlo_GlueTool tool;
    ASSERT_EQ(tool.RemeshLocally(&connector, &pre, &post, &result), 0);
    const EdgeCensus census = CountEdges(result);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    float x0, x1, y0, y1, z0, z1;
    result.CalcBoundingBox();
    result.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_NEAR(x0, -8, 0.05f);
    EXPECT_NEAR(x1, 8, 0.05f);

    // Elements that hold neither end ring: nothing is changed, -1.
    CObjTriMesh far;
    ASSERT_TRUE(MakeTube(far, 24, 24, -3.0f, 3.0f, 1.0f, 20.0f));
    EXPECT_EQ(tool.RemeshLocally(&far, &pre, &post, &result), -1);
}
