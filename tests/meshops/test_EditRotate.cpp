// Turning point lists, indexed clouds and meshes about an axis through two points.
#include <gtest/gtest.h>

#include "meshops/CEditRotate.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

TEST(EditRotate, RotatePolylineTurnsRightHandedAboutTheAxisThroughB)
{
    CObjPtCloud source;
    CQNLPt p;
    p.x = 2, p.y = 7, p.z = 0;
    p.nx = 1, p.colour = 0x123456, p.state = 9;
    source.AddPoint(p);
    CObjPtCloud kept;
    kept.AddPoint(CQNLPt{});
    // About +z through (1, 0, 0) (A - B points up): a quarter turn takes x + 1 to y + 1.
    const float A[3] = {1, 0, 5}, B[3] = {1, 0, 0};
    CEditRotate rotate;
    ASSERT_EQ(rotate.RotatePolyline(&source, &kept, A, B, 90.0f), 0);
    ASSERT_EQ(kept.GetNumPoints(), 2) << "appended behind what the output held";
    const CQNLPt& q = kept.m_Points[1];
    EXPECT_NEAR(q.x, -6.0f, 1e-5f);
    EXPECT_NEAR(q.y, 1.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    // The normal turns with the point; colour and mark stay.
    EXPECT_NEAR(q.nx, 0.0f, 1e-6f);
    EXPECT_NEAR(q.ny, 1.0f, 1e-6f);
    EXPECT_EQ(q.colour, 0x123456);
    EXPECT_EQ(q.state, 9);
    float box[6];
    kept.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], -6.0f, 1e-5f);

    // Coinciding points give no axis: nothing is appended.
    CObjPtCloud none;
    EXPECT_EQ(rotate.RotatePolyline(&source, &none, B, B, 90.0f), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(EditRotate, SwappingTheAxisPointsTurnsTheOtherWayAndAxisPointsStay)
{
    CObjPointCloud cloud(0, true);
    cloud.AddPoint(2, 0, 0);
    cloud.AddPoint(0, 0, 3); // on the axis
    cloud.CalcBoundingBox();
    const float up[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    CEditRotate rotate;
    ASSERT_EQ(rotate.RotatePointCloud(&cloud, up, origin, 90.0f), 0);
    EXPECT_NEAR(cloud.GetPoint(0)->x, 0.0f, 1e-6f);
    EXPECT_NEAR(cloud.GetPoint(0)->y, 2.0f, 1e-6f);
    EXPECT_NEAR(cloud.GetPoint(1)->z, 3.0f, 1e-6f);
    EXPECT_NEAR(cloud.GetPoint(1)->x, 0.0f, 1e-6f);
    // The same angle with A and B swapped turns back.
    ASSERT_EQ(rotate.RotatePointCloud(&cloud, origin, up, 90.0f), 0);
    EXPECT_NEAR(cloud.GetPoint(0)->x, 2.0f, 1e-6f);
    EXPECT_NEAR(cloud.GetPoint(0)->y, 0.0f, 1e-6f);
    float box[6];
    cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[1], 2.0f, 1e-5f);
    // Coinciding axis points: -1, nothing changed.
    EXPECT_EQ(rotate.RotatePointCloud(&cloud, up, up, 90.0f), -1);
    EXPECT_NEAR(cloud.GetPoint(0)->x, 2.0f, 1e-6f);
}

TEST(EditRotate, RotateMeshKeepsTheOrderAndTurnsTheNormals)
{
    CObjTriMesh sheet, turned;
    MakeSheet(sheet, 3, 2);
    for (CQNLPt& p : sheet.m_Points)
        p.colour = 0x00FF00, p.state = 4;
    // A quarter turn about the x axis: the sheet's +z normals become -y.
    const float A[3] = {0, 0, 0}, B[3] = {-1, 0, 0};
    CEditRotate rotate;
    EXPECT_EQ(rotate.RotateMesh(&sheet, &turned, A, A, 90.0f), -1);
    EXPECT_EQ(turned.GetNumPoints(), 0);
    ASSERT_EQ(rotate.RotateMesh(&sheet, &turned, A, B, 90.0f), 0);
    ASSERT_EQ(turned.GetNumTriangles(), sheet.GetNumTriangles());
    ASSERT_EQ(turned.GetNumPoints(), sheet.GetNumPoints());
    for (int t = 0; t < sheet.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(turned.m_Triangles[t].v[k], sheet.m_Triangles[t].v[k]);
    for (size_t i = 0; i < sheet.m_Points.size(); ++i) {
        const CQNLPt &o = sheet.m_Points[i], &p = turned.m_Points[i];
        EXPECT_NEAR(p.x, o.x, 1e-6f);
        EXPECT_NEAR(p.y, -o.z, 1e-6f);
        EXPECT_NEAR(p.z, o.y, 1e-6f);
        EXPECT_NEAR(p.ny, -1.0f, 1e-5f);
        EXPECT_EQ(p.colour, 0x00FF00);
        EXPECT_EQ(p.state, 4);
    }
    EXPECT_NEAR(turned.m_Triangles[0].ny, -1.0f, 1e-5f);
    EXPECT_NE(turned.GetEdges(), nullptr);
    EXPECT_FLOAT_EQ(turned.GetAverageEdgeLength(), sheet.GetAverageEdgeLength());
}
