#include <gtest/gtest.h>

#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

// A 21 x 21 lattice of spacing 0.1 on the plane z = 0.5 x (a 26.57-degree slope), every
// point's normal still to be computed (state 7).
void FillSlope(CObjPtCloud& cloud)
{
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j) {
            CQNLPt p;
            p.x = 0.1f * i;
            p.y = 0.1f * j;
            p.z = 0.5f * p.x;
            p.state = CObjPtCloud::kStateNormalPending;
            cloud.AddPoint(p);
        }
    cloud.CalcBoundingBox();
    cloud.UpdateGrid(0.3f);
}

const float kSlopeNormal[3] = {-0.4472136f, 0.0f, 0.8944272f};

float AbsDot(const float* a, const float* b)
{
    return std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

} // namespace

TEST(PtCloudSurface, NormalFromTheNeighbourhoodPlane)
{
    CObjPtCloud cloud;
    FillSlope(cloud);
    float normal[3];
    const float at[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(cloud.CalcNormalAtPosition(at, 0.25f, normal), 0);
    EXPECT_NEAR(AbsDot(normal, kSlopeNormal), 1.0f, 1e-5f);
    ASSERT_EQ(cloud.CalcNormalAtPoint(0, 0.25f, normal), 0); // a corner still has 5+ points
    EXPECT_NEAR(AbsDot(normal, kSlopeNormal), 1.0f, 1e-5f);
    // Fewer than five neighbours: no normal.
    EXPECT_EQ(cloud.CalcNormalAtPosition(at, 0.1f, normal), -1);
    EXPECT_EQ(cloud.CalcNormalAtPoint(-1, 0.25f, normal), -1);
    // Without a grid nothing can be searched.
    CObjPtCloud bare;
    EXPECT_EQ(bare.CalcNormalAtPosition(at, 1.0f, normal), -1);
}

TEST(PtCloudSurface, ProjectionOntoTheSlope)
{
    CObjPtCloud cloud;
    FillSlope(cloud);
    // A point 0.2 above the surface along its normal, near the lattice point (0.3, 0.2).
    const float base[3] = {0.3f, 0.2f, 0.15f};
    const float position[3] = {base[0] + 0.2f * kSlopeNormal[0], base[1], base[2] + 0.2f * kSlopeNormal[2]};
    float foot[3], distance = 0;
    ASSERT_EQ(cloud.ProjectOntoSurface(position, 0.5f, 0.25f, 1.0f, foot, distance), 0);
    EXPECT_NEAR(distance, 0.2f, 1e-4f);
    EXPECT_NEAR(foot[2], 0.5f * foot[0], 1e-4f);
    // The nearest point got its normal computed and is marked.
    const CQNLPt* q = cloud.GetGrid()->FindNearestPoint(position[0], position[1], position[2], 0.5f);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->state, CObjPtCloud::kStateNormalDone);
    EXPECT_NEAR(AbsDot(&q->nx, kSlopeNormal), 1.0f, 1e-5f);

    // A squared limit smaller than the foot's offset from Q pulls the foot onto the sphere.
    const float off[3] = {0.34f, 0.2f, 0.3f};
    float pulled[3];
    ASSERT_EQ(cloud.ProjectOntoSurface(off, 0.5f, 0.25f, 0.00001f, pulled, distance), 0);
    const CQNLPt* r = cloud.GetGrid()->FindNearestPoint(off[0], off[1], off[2], 0.5f);
    const float d2 = (pulled[0] - r->x) * (pulled[0] - r->x) + (pulled[1] - r->y) * (pulled[1] - r->y) +
                     (pulled[2] - r->z) * (pulled[2] - r->z);
    EXPECT_NEAR(d2, 0.00001f, 1e-7f);
    EXPECT_EQ(cloud.IsNearSurface(off, 0.5f, 0.25f, 0.00001f, foot), -1);
    EXPECT_EQ(cloud.IsNearSurface(off, 0.5f, 0.25f, 0.0001f, foot), 0);

    // Nothing within the search radius.
    const float far[3] = {5.0f, 5.0f, 5.0f};
    EXPECT_EQ(cloud.ProjectOntoSurface(far, 0.5f, 0.25f, 1.0f, foot, distance), -1);
    EXPECT_EQ(cloud.IsNearSurface(far, 0.5f, 0.25f, 1.0f, foot), -1);
}

TEST(PtCloudSurface, RayHitsTheLocalTangentPlane)
{
    CObjPtCloud cloud;
    FillSlope(cloud);
    const float down[3] = {0.0f, 0.0f, -1.0f};
    const float from[3] = {0.22f, -0.13f, 5.0f};
    float hit[3];
    ASSERT_TRUE(cloud.IntersectRay(from, down, 0.1f, 0.25f, hit));
    EXPECT_NEAR(hit[0], 0.22f, 1e-5f);
    EXPECT_NEAR(hit[1], -0.13f, 1e-5f);
    EXPECT_NEAR(hit[2], 0.11f, 1e-4f);
    // A ray beside the cloud, or along the slope's plane, has no hit.
    const float beside[3] = {3.0f, 0.0f, 5.0f};
    EXPECT_FALSE(cloud.IntersectRay(beside, down, 0.1f, 0.25f, hit));
    const float along[3] = {0.8944272f, 0.0f, 0.4472136f};
    const float start[3] = {-0.95f, 0.0f, -0.475f};
    EXPECT_FALSE(cloud.IntersectRay(start, along, 0.05f, 0.25f, hit));
}
