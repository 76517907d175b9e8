// The fits on real scans: a sphere model of known radius, and the circle, cylinder and cone of
// one side of a lower dental arch, which must not change (beyond the float resolution there)
// when the points move 10 m away from the origin.
#include <gtest/gtest.h>

#include <cmath>

#include "fitting/CCalcFitCircle.h"
#include "fitting/CCalcFitCone.h"
#include "fitting/CCalcFitCylinder.h"
#include "fitting/CCalcFitSphere.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "tests/fitting/FitFixtures.h"

namespace {

// 10 m along the diagonal, in millimetres; floats there resolve about 0.0005 mm.
constexpr float kFar = 5773.5f;

bool Vertices(const char* file, CObjPtCloud& cloud)
{
    auto mesh = fitfix::LoadScan(file);
    if (!mesh)
        return false;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh.get(), &cloud);
    return true;
}

// The points of the arch side z > 15 mm (about 2700 vertices), moved by offset.
void ArchSide(const CObjPtCloud& arch, float offset, CObjPtCloud& out)
{
    for (CQNLPt p : arch.m_Points)
        if (p.z > 15.0f) {
            p.x += offset, p.y += offset, p.z += offset;
            out.AddPoint(p);
        }
    out.CalcBoundingBox();
}

float Moved(const float* p, float offset, int k)
{
    return p[k] - offset;
}

} // namespace

TEST(FitsOnScans, SphereModelRadius)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud sphere;
    ASSERT_TRUE(Vertices("general/sphereWithHole.stl", sphere));
    float centre[3], radius = 0;
    ASSERT_EQ(CCalcFitSphere().Fit(&sphere, centre, radius), 0);
    // The model is a sphere of radius 1.5 around (1.5, 1.5, 1.5) with one hole.
    EXPECT_NEAR(radius, 1.5f, 1e-3f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(centre[k], 1.5f, 1e-3f);
}

TEST(FitsOnScans, ArchSideFitsKeepTheirResultFarFromTheOrigin)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud arch;
    ASSERT_TRUE(Vertices("dental/lower_full_16k.stl", arch));
    struct Result {
        float circle[7];         // centre, radius, normal
        float cylinder[7];       // base, top, radius
        float cone[6];           // apex, radius, half-angle, mean distance
    } at[2];
    for (int i = 0; i < 2; ++i) {
        const float offset = i == 0 ? 0.0f : kFar;
        CObjPtCloud side;
        ArchSide(arch, offset, side);
        ASSERT_GT(side.GetNumPoints(), 2000);
        Result& r = at[i];
        ASSERT_EQ(CCalcFitCircle().Fit(&side, r.circle, r.circle[3], r.circle + 4), 0);
        ASSERT_EQ(CCalcFitCylinder().Fit(&side, r.cylinder, r.cylinder + 3, r.cylinder[6]), 0);
        // Around the occlusal direction of the arch (its fitted circle's normal near the origin).
        float axis[3] = {0.0135f, 0.99935f, 0.03355f}, cone[3];
        ASSERT_EQ(CCalcFitCone().Fit(&side, axis, cone, r.cone[3], r.cone[4], r.cone[5]), 0);
        for (int k = 0; k < 3; ++k) {
            r.circle[k] = Moved(r.circle, offset, k);
            r.cylinder[k] = Moved(r.cylinder, offset, k);
            r.cylinder[3 + k] = Moved(r.cylinder + 3, offset, k);
            r.cone[k] = Moved(cone, offset, k);
        }
    }
    // Tolerances in mm: the circle and the radii to a few float resolutions at 10 m; the
    // cylinder's ends are feet of single points on an axis about 50 mm long, the cone's apex
    // the end of three Gauss-Newton steps.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(at[1].circle[k], at[0].circle[k], 5e-3f) << "circle " << k;
    for (int k = 4; k < 7; ++k)
        EXPECT_NEAR(at[1].circle[k], at[0].circle[k], 1e-4f) << "circle normal " << k;
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(at[1].cylinder[k], at[0].cylinder[k], 0.05f) << "cylinder end " << k;
    EXPECT_NEAR(at[1].cylinder[6], at[0].cylinder[6], 5e-3f);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(at[1].cone[k], at[0].cone[k], 0.01f) << "cone " << k;
    EXPECT_NEAR(at[1].cone[4], at[0].cone[4], 1e-4f);
    EXPECT_NEAR(at[1].cone[5], at[0].cone[5], 1e-3f);
    // The shapes themselves near the origin: a circle of about 13.6 mm along the side's curve
    // and a cylinder of about 7.3 mm.
    EXPECT_NEAR(at[0].circle[3], 13.6f, 0.1f);
    EXPECT_NEAR(at[0].cylinder[6], 7.35f, 0.1f);
}
