// Turning a polyline about an axis through two points.
#include <gtest/gtest.h>

#include "meshops/CEditRotate.h"
#include "objects/CObjPtCloud.h"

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
    // Fresh records: no normal, the default colour, mark 0.
    EXPECT_EQ(q.nx, 0.0f);
    EXPECT_EQ(q.colour, 0xC0C0C0);
    EXPECT_EQ(q.state, 0);
    float box[6];
    kept.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], -6.0f, 1e-5f);

    // Coinciding points give no axis: nothing is appended.
    CObjPtCloud none;
    EXPECT_EQ(rotate.RotatePolyline(&source, &none, B, B, 90.0f), -1);
    EXPECT_EQ(none.GetNumPoints(), 0);
}
