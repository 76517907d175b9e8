// The Dravin circle and cylinder fits on calibration shapes built in code (radius 5 mm, 90
// degree arcs, noise 0.01 mm), their log lines, and the fit commands through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/StrFormat.h"
#include "scanmodules/dravin/CDravinFitCircle.h"
#include "scanmodules/dravin/CDravinFitCylinder.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "tests/scanmodules/DravinShapes.h"
#include "tests/support/LogCapture.h"

namespace {

using shapes::V;
constexpr float kHalfPi = 1.5707963f;

// Mixes the fixtures' vector type with the plain arrays filled by the fit objects' getters; b must
// hold three floats.
float Dot(V a, const float* b)
{
    return a.x * b[0] + a.y * b[1] + a.z * b[2];
}

// The Dravin settings with an XY calibration radius, installed for the test's lifetime.
class DravinSettings {
public:
    // The radius is set before the options are handed over by address. The object has to outlive
    // each fit that is to use it.
    explicit DravinSettings(float xyRadius)
    {
        m_Options.XYCalibRadius = xyRadius;
        SetQnlDravinOptions(&m_Options);
    }
    // Puts back null, not the options installed before, so two of these objects must not be
    // nested: the end of the inner one would also end the outer one's settings.
    ~DravinSettings() { SetQnlDravinOptions(nullptr); }

private:
    DravinOptions m_Options;
};

// The sign of radius also picks the check. A fixed radius must come back exactly, so
// radiusTolerance is read in the free row only.
struct CircleCase {
    const char* name;
    float radius; // given to the fit: >= 0 fixed, < 0 free
    float sigma;
    float centreTolerance;
    float radiusTolerance;
};

} // namespace

TEST(DravinFitCircle, NoisyQuarterArcsGiveCentreNormalAndRadius)
{
    const V centre{1.0f, 2.0f, 3.0f};
    const V normal = shapes::Unit({0.3f, -0.2f, 1.0f});
    // The last row has no noise, so its centre error comes from the radius alone. A 5.5 mm circle
    // on a 90 degree arc of 5 mm has to move its centre away from the arc by roughly 0.5 / 0.9 =
    // 0.55 mm, where 0.9 is the mean cosine over +-45 degrees. Hence the tolerance of 0.6.
    const CircleCase cases[] = {
        {"free radius", -1.0f, 0.01f, 0.03f, 0.02f},
        {"fixed radius", 5.0f, 0.01f, 0.03f, 0.0f},
        {"fixed wrong radius", 5.5f, 0.0f, 0.6f, 0.0f},
    };
    for (const CircleCase& c : cases) {
        CObjPtCloud cloud;
        // The seed is left at its default, so the free and the fixed row fit identical noisy
        // points and differ only in the radius given.
        dravin_shapes::NoisyArc(cloud, centre, normal, 5.0f, kHalfPi, 200, c.sigma);
        CDravinFitCircle fit;
        fit.m_bVerbose = false;
        CObjCircle circle;
        ASSERT_EQ(fit.FitCircleToCloud(&cloud, c.radius, &circle), 0) << c.name;
        float x, y, z, n[3];
        circle.GetCenterPoint(x, y, z);
        circle.GetNormal(n[0], n[1], n[2]);
        EXPECT_NEAR(x, centre.x, c.centreTolerance) << c.name;
        EXPECT_NEAR(y, centre.y, c.centreTolerance) << c.name;
        EXPECT_NEAR(z, centre.z, c.centreTolerance) << c.name;
        // The points of a circle do not tell its two normal directions apart, so the sign is
        // ignored. A cosine of 0.999 allows about 2.6 degrees.
        EXPECT_GT(std::fabs(Dot(normal, n)), 0.999f) << c.name;
        if (c.radius >= 0.0f)
            EXPECT_EQ(circle.GetRadius(), c.radius) << c.name << ": a fixed radius comes back unchanged";
        else
            EXPECT_NEAR(circle.GetRadius(), 5.0f, c.radiusTolerance) << c.name;
    }
}

TEST(DravinFitCircle, AnExactCircleHasErrorZeroAndStopsAtOnce)
{
    // The capture has to exist before the fit runs, and the fit keeps its default verbosity here
    // because the log lines are part of what is checked.
    CMonitorLogCapture log;
    CObjPtCloud planar;
    for (const V& p : shapes::Circle({2.0f, -1.0f, 0.0f}, {0, 0, 1}, 5.0f, 64)) {
        CQNLPt q;
        q.x = p.x, q.y = p.y;
        planar.AddPoint(q);
    }
    CDravinFitCircle fit;
    // The negative radius asks for a free one, and both variables receive the result. The centre
    // passed in is 2.2 mm off, yet error 0 is expected at step 0, so the starting circle must come
    // from the points and not from this value.
    float centre[2] = {0, 0}, radius = -1.0f;
    ASSERT_EQ(fit.FitPlanarCircle(&planar, centre, radius), 0);
    EXPECT_NEAR(centre[0], 2.0f, 1e-4f);
    EXPECT_NEAR(centre[1], -1.0f, 1e-4f);
    EXPECT_NEAR(radius, 5.0f, 1e-4f);
    EXPECT_TRUE(log.Has("\n**Start fitting circle**\n")) << log.Text();
    // The line carries six decimals, so an error that rounds to zero there passes as well.
    EXPECT_TRUE(log.Has(" 0: Mittlerer Fehler: 0.000000\n")) << log.Text();
    EXPECT_FALSE(log.Has(" 1: Mittlerer Fehler")) << "the initial circle is exact: no step follows";
    EXPECT_TRUE(log.Has("**End fitting circle**\n\n"));
}

TEST(DravinFitCircle, TooFewUsablePointsFail)
{
    // Two points: enough for a fixed radius (2 parameters), not for a free one (3).
    CObjPtCloud planar;
    for (float x : {-5.0f, 5.0f}) {
        CQNLPt p;
        p.x = x;
        planar.AddPoint(p);
    }
    CDravinFitCircle fit;
    fit.m_bVerbose = false;
    float centre[2] = {0.5f, 0.0f}, radius = -1.0f;
    EXPECT_EQ(fit.FitPlanarCircle(&planar, centre, radius), -1);
    EXPECT_EQ(centre[0], 0.5f) << "a failed fit leaves its inputs";
    // The centre is deliberately not set again: the failed call above must have left it usable as
    // input. Fixing the radius removes one unknown, so the same two points now suffice.
    radius = 5.0f;
    EXPECT_EQ(fit.FitPlanarCircle(&planar, centre, radius), 0);
    EXPECT_EQ(radius, 5.0f);
}

TEST(DravinFitCircle, JacobianMatchesTheResidualsDerivative)
{
    // Residual r(p) and J = -dr/dp: compare with central differences at a point off the circle.
    CObjPtCloud planar;
    CQNLPt q;
    q.x = 3.0f, q.y = 4.5f;
    planar.AddPoint(q);
    q.x = -2.0f, q.y = 1.0f;
    planar.AddPoint(q);
    CDravinFitCircle fit;
    // CalcResiduals is called directly here, without the fit that takes the radius as an argument,
    // so the mode is set by hand. With a free radius the parameters are centre x, centre y and
    // radius, in this order.
    fit.m_bFixedRadius = false;
    CMathFloatVector p(3), r(4), rPlus(4), rMinus(4);
    CMathFloatMatrix J(4, 3), scratch(4, 3);
    p[0] = 0.2f, p[1] = -0.1f, p[2] = 4.0f;
    // The -1 speaks only of the point count. J is still expected to be filled, as the comparison
    // below reads it.
    ASSERT_EQ(fit.CalcResiduals(&planar, p, r, J), -1) << "2 points are fewer than 3 parameters";
    // The step balances two errors. Floats near 5 are about 5e-7 apart, which becomes 2.4e-4 after
    // division by 2h and stays under the tolerance of 2e-3. A step of 1e-5 would raise it to
    // 2.4e-2 and fail.
    const float h = 1e-3f;
    for (int c = 0; c < 3; ++c) {
        CMathFloatVector pp(3), pm(3);
        // Both sides start again from p, so only parameter c differs between them.
        pp.Copy(p), pm.Copy(p);
        pp[c] += h, pm[c] -= h;
        // The shifted calls write their matrix into scratch; passing J would overwrite the values
        // under test.
        fit.CalcResiduals(&planar, pp, rPlus, scratch);
        fit.CalcResiduals(&planar, pm, rMinus, scratch);
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(J(row, c), -(rPlus[row] - rMinus[row]) / (2 * h), 2e-3f) << row << "," << c;
    }
}

TEST(DravinFitCylinder, NoisyQuarterPatchesGiveAxisAndRadius)
{
    DravinSettings settings(5.0f);
    const V base{1.0f, -2.0f, 0.5f};
    const V axis = shapes::Unit({0.15f, 0.25f, 1.0f});
    for (float given : {-1.0f, 5.0f}) {
        // A capture per pass keeps the log lines of the free fit from satisfying the checks of the
        // fixed one.
        CMonitorLogCapture log;
        CObjPtCloud cloud;
        cloud.SetName("Calib");
        // The arc is 5 * 1.5708 = 7.85 mm long, so a spacing of 0.1 gives 79 columns by 101 rows,
        // about 8000 points.
        dravin_shapes::NoisyCylinderPatch(cloud, base, axis, 5.0f, kHalfPi, 10.0f, 0.1f, 0.01f);
        CDravinFitCylinder fit;
        CObjCylinder cylinder(0);
        ASSERT_EQ(fit.FitCloud(&cloud, given, &cylinder), 0) << given;
        float b[3], t[3], d[3];
        cylinder.GetBaseCenter(b[0], b[1], b[2]);
        cylinder.GetTopCenter(t[0], t[1], t[2]);
        cylinder.GetDirectionNonZero(d[0], d[1], d[2]);
        EXPECT_GT(Dot(axis, d), 0.9995f) << given << ": axis within 1.8 degrees, base to top along +z";
        // Both ends lie on the true axis line and span the patch's 10 mm.
        for (const float* e : {b, t}) {
            const V rel{e[0] - base.x, e[1] - base.y, e[2] - base.z};
            // axis has unit length, so this dot product is the distance along it. Taking that part
            // away leaves the offset at right angles to the axis, whose length is the distance
            // from the true line.
            const float along = rel.x * axis.x + rel.y * axis.y + rel.z * axis.z;
            const V off = shapes::Add(rel, axis, -along);
            EXPECT_LT(std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z), 0.05f) << given;
        }
        const V span{t[0] - b[0], t[1] - b[1], t[2] - b[2]};
        EXPECT_NEAR(std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z), 10.0f, 0.1f);
        if (given >= 0.0f)
            EXPECT_EQ(cylinder.GetRadius(), given);
        else
            EXPECT_NEAR(cylinder.GetRadius(), 5.0f, 0.03f);
        EXPECT_TRUE(log.Has("Fitting Cloud Calib\n"));
        EXPECT_TRUE(log.Has("**Start fitting cylinder**\n"));
        EXPECT_TRUE(log.Has(" 0: Mittlerer Fehler: "));
        EXPECT_TRUE(log.Has("Base Center: "));
        EXPECT_TRUE(log.Has("Top Center: "));
        EXPECT_TRUE(log.Has("Direction: "));
        EXPECT_TRUE(log.Has(StrFormat("Radius: %f\n", cylinder.GetRadius())));
        EXPECT_FALSE(log.Has("S = ")) << "the axis runs along z";
    }
}

TEST(DravinFitCylinder, AnAxisAlongXLogsWhereItCrossesThePlaneAndBasesAtTheSmallerX)
{
    DravinSettings settings(5.0f);
    CMonitorLogCapture log;
    const V base{-20.0f, 1.0f, 2.0f};
    // The patch runs from x = -20 to about -30, so the expected base is the far end of the shape
    // as built, opposite to the given axis.
    const V axis = shapes::Unit({-1.0f, 0.0f, 0.02f}); // runs towards smaller x
    CObjPtCloud cloud;
    dravin_shapes::NoisyCylinderPatch(cloud, base, axis, 5.0f, kHalfPi, 10.0f, 0.1f, 0.01f);
    CDravinFitCylinder fit;
    CObjCylinder cylinder(0);
    ASSERT_EQ(fit.FitCloud(&cloud, -1.0f, &cylinder), 0);
    float b[3], t[3];
    cylinder.GetBaseCenter(b[0], b[1], b[2]);
    cylinder.GetTopCenter(t[0], t[1], t[2]);
    EXPECT_LT(b[0], t[0]) << "the base is the end of smaller x";
    // The axis meets x = -8.546247 at base + s axis with s = (-8.546247 - base.x) / axis.x.
    const float s = (-8.546247f - base.x) / axis.x;
    const std::string& text = log.Text();
    const size_t at = text.find("S = ");
    // Has to end the test on failure, since the scan below starts reading at this offset.
    ASSERT_NE(at, std::string::npos) << text;
    float sx = 0, sy = 0, sz = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "S = %f  %f  %f", &sx, &sy, &sz), 3);
    EXPECT_NEAR(sx, -8.546247f, 1e-5f);
    EXPECT_NEAR(sy, base.y + s * axis.y, 0.05f);
    EXPECT_NEAR(sz, base.z + s * axis.z, 0.05f);
}

TEST(DravinFitCylinder, SmallCloudsFail)
{
    DravinSettings settings(5.0f);
    CDravinFitCylinder fit;
    CObjCylinder cylinder(0);
    // A free cylinder has five unknowns, four for the axis line and one for the radius. Six points
    // exceed that number and must still fail.
    for (int count : {5, 6}) {
        CObjPtCloud cloud;
        for (const V& p : shapes::Cylinder({0, 0, 0}, {0, 0, 1}, 5.0f, 3.0f, count)) {
            CQNLPt q;
            q.x = p.x, q.y = p.y, q.z = p.z;
            cloud.AddPoint(q);
        }
        cloud.CalcBoundingBox();
        EXPECT_EQ(fit.FitCloud(&cloud, -1.0f, &cylinder), -1) << count << " points";
    }
}
