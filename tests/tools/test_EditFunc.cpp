#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/CQNLEditFunc.h"

TEST(EditFunc, CopyMeshVerticesAppendsThemWithNormalsColoursAndStates)
{
    CObjTriMesh mesh;
    MakeCube(mesh, 2.0f);
    mesh.m_Points[3].colour = 0xFF0000;
    mesh.m_Points[5].state = 17;
    CObjPtCloud cloud;
    CQNLPt first;
    first.x = -5.0f;
    cloud.AddPoint(first);
    CQNLEditFunc edit;
    edit.CopyMeshVerticesToPtCloud(&mesh, &cloud);
    ASSERT_EQ(cloud.GetNumPoints(), 9);
    EXPECT_TRUE(cloud.m_bHasNormals);
    for (int i = 0; i < 8; ++i) {
        const CQNLPt& a = mesh.m_Points[i];
        const CQNLPt& b = cloud.m_Points[i + 1];
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.nz, b.nz);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.state, b.state);
    }
    float box[6];
    cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], -5.0f);
    EXPECT_EQ(box[1], 2.0f);
}
