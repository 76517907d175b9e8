// Principal curvatures at a point of a cloud or a triangulated cloud (curvature tensor).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/CQNLPrincCurvature.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "tests/support/TriMeshFixtures.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

struct Result {
    int rc = 0;
    float k1 = 0, k2 = 0, mean = 0, d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0}, n[3] = {0, 0, 0};
};

Result AtCloudPoint(CQNLPrincCurvature& pc, CObjPointCloud& cloud, int index, float r, CObjPointCloud& hood)
{
    Result res;
    res.rc = pc.CalcCloudCurvatures(&cloud, index, r, &hood, res.k1, res.k2, res.mean, res.d1, res.d2, res.n);
    return res;
}

// Grid of points on a surface z = f(x, y) around the origin, spacing h, the origin first.
template <class F>
void FillPatch(CObjPointCloud& cloud, F f, int half, float h)
{
    cloud.AddPoint(0, 0, f(0.0f, 0.0f));
    for (int i = -half; i <= half; ++i)
        for (int j = -half; j <= half; ++j)
            if (i != 0 || j != 0)
                cloud.AddPoint(h * i, h * j, f(h * i, h * j));
    cloud.CalcBoundingBox();
}

}  // namespace

TEST(PrincCurvature, SphereAndCylinderPatches)
{
    const float R = 4.0f;
    // Sphere cap around the origin whose centre lies at (0, 0, R) (above the surface).
    CObjPointCloud sphere(0, true), hood(0, true);
    FillPatch(sphere, [&](float x, float y) { return R - std::sqrt(R * R - x * x - y * y); }, 8, 0.1f);
    CQNLPrincCurvature pc;
    Result s = AtCloudPoint(pc, sphere, 0, 0.75f, hood);
    ASSERT_EQ(s.rc, 0);
    EXPECT_GT(hood.GetNumPoints(), 100);
    // With the normal towards the centre (+z) both curvatures are about 1 / R, else -1 / R.
    const float sign = s.n[2] > 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(sign * s.k1, 1.0f / R, 0.03f);
    EXPECT_NEAR(sign * s.k2, 1.0f / R, 0.03f);
    EXPECT_FLOAT_EQ(s.mean, (s.k1 + s.k2) * 0.5f);
    EXPECT_GE(std::fabs(s.k1), std::fabs(s.k2));

    // Cylinder along y: |k1| about 1 / R around the axis (direction x), k2 about 0 along y.
    CObjPointCloud cylinder(0, true);
    FillPatch(cylinder, [&](float x, float) { return R - std::sqrt(R * R - x * x); }, 8, 0.1f);
    CQNLPrincCurvature pc2;
    Result c = AtCloudPoint(pc2, cylinder, 0, 0.75f, hood);
    ASSERT_EQ(c.rc, 0);
    EXPECT_NEAR(std::fabs(c.k1), 1.0f / R, 0.03f);
    EXPECT_NEAR(c.k2, 0.0f, 0.02f);
    EXPECT_GT(std::fabs(c.d1[0]), 0.99f);
    EXPECT_GT(std::fabs(c.d2[1]), 0.99f);
}

TEST(PrincCurvature, FailuresAndGridReuse)
{
    CObjPointCloud cloud(0, true), hood(0, true);
    // A plane (one-plane neighbourhood), and far away a group of exactly 5 points.
    FillPatch(cloud, [](float, float) { return 0.0f; }, 4, 0.1f);
    const int first = cloud.GetNumPoints();
    for (int i = 0; i < 5; ++i)
        cloud.AddPoint(50 + 0.05f * i, 0, 0.01f * i * i);
    cloud.CalcBoundingBox();
    CQNLPrincCurvature pc;
    Result flat = AtCloudPoint(pc, cloud, 0, 0.3f, hood);
    EXPECT_EQ(flat.rc, -1);
    EXPECT_NEAR(std::fabs(flat.n[2]), 1.0f, 1e-5f);  // the normal is written
    const CPointCloudHashGrid<CQNLPrincCurvature::CCrvPoint>* grid = pc.GetCloud()->GetHashGrid();
    ASSERT_NE(grid, nullptr);
    Result five = AtCloudPoint(pc, cloud, first, 0.3f * 1.005f, hood);
    EXPECT_EQ(five.rc, -1);
    EXPECT_EQ(hood.GetNumPoints(), 5);  // the neighbourhood shows what was used
    // Radii within 1 % share one grid; 2 % apart build a new one.
    EXPECT_EQ(pc.GetCloud()->GetHashGrid(), grid);
    EXPECT_FLOAT_EQ(pc.GetCloud()->GetHashGrid()->GetCellSize(), static_cast<float>(0.3f * 2.01));
    AtCloudPoint(pc, cloud, first, 0.3f * 1.02f, hood);
    EXPECT_FLOAT_EQ(pc.GetCloud()->GetHashGrid()->GetCellSize(), static_cast<float>(0.3f * 1.02f * 2.01));
    // An index outside the copy.
    EXPECT_EQ(AtCloudPoint(pc, cloud, cloud.GetNumPoints(), 0.3f, hood).rc, -1);
}

TEST(PrincCurvature, MeshNeighboursAreConnectedWithinTheRadius)
{
    const float R = 3.0f;
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, R);
    CObjTriangCloud tc(0, true);
    CQNLEditFunc().CopyTriMeshToTriangCloud(&sphere, &tc);
    CObjPointCloud hood(0, true);
    CQNLPrincCurvature pc;
    Result m;
    m.rc = pc.CalcMeshCurvatures(&tc, 3, 0.8f, &hood, m.k1, m.k2, m.mean, m.d1, m.d2, m.n);
    ASSERT_EQ(m.rc, 0);
    // The outward normal gives -1 / R, the inward +1 / R.
    const CQNLPt& v = sphere.m_Points[3];
    const float sign = (m.n[0] * v.x + m.n[1] * v.y + m.n[2] * v.z) > 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * m.k1, 1.0f / R, 0.03f);
    EXPECT_NEAR(sign * m.k2, 1.0f / R, 0.03f);
    // The neighbourhood: within the radius, without the start point, flags back at 1.
    ASSERT_GT(hood.GetNumPoints(), 6);
    for (const CQNLPoint* q : hood.m_Points) {
        const float dx = q->x - v.x, dy = q->y - v.y, dz = q->z - v.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        EXPECT_LT(d2, 0.64f);
        EXPECT_GT(d2, 0.0f);
    }
    for (const auto* t : pc.GetTriangCloud()->m_Triangles)
        ASSERT_EQ(t->flag, 1);
    for (const auto* p : pc.GetTriangCloud()->m_Points)
        ASSERT_EQ(p->flag, 1);
    EXPECT_EQ(pc.CalcMeshCurvatures(&tc, -1, 0.8f, &hood, m.k1, m.k2, m.mean, m.d1, m.d2, m.n), -1);
}
