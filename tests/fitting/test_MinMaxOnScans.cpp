// The Chebyshev fits on regions of a real upper-jaw scan (the occlusal layer, a cusp, one side
// of the arch): every shape runs to status 0 and its largest deviation is never above that of
// the least-squares fit of the same points, measured the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fitting/CCalcFitCircle.h"
#include "fitting/CCalcFitCone.h"
#include "fitting/CCalcFitCylinder.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/CCalcFitSphere.h"
#include "fitting/minmax/CCalcMinMaxCircle.h"
#include "fitting/minmax/CCalcMinMaxCone.h"
#include "fitting/minmax/CCalcMinMaxCylinder.h"
#include "fitting/minmax/CCalcMinMaxLine.h"
#include "fitting/minmax/CCalcMinMaxLine3D.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "fitting/minmax/CCalcMinMaxSphere.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "tests/fitting/MinMaxFixtures.h"

namespace {

using minmax::FitRun;

// The Chebyshev optimum may miss the exact minimum by the stop test's resolution.
constexpr double kSlack = 1e-4;

struct Regions {
    CObjPtCloud occlusal, cusp, tooth, side;
};

// The scan's vertices split into three regions: the 4 mm layer at the teeth's tips (lowest z),
// the points within 1.5 mm (a cusp) and 3 mm (the tip of its tooth) of the lowest vertex, and
// the arch side x > 22 mm.
bool LoadRegions(Regions& r)
{
    auto mesh = fitfix::LoadScan("dental/upper_ios_100k.stl");
    if (!mesh)
        return false;
    CObjPtCloud all;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh.get(), &all);
    const CQNLPt tip = *std::min_element(all.m_Points.begin(), all.m_Points.end(),
                                         [](const CQNLPt& a, const CQNLPt& b) { return a.z < b.z; });
    for (const CQNLPt& p : all.m_Points) {
        if (p.z < tip.z + 4.0f)
            r.occlusal.AddPoint(p);
        const float dx = p.x - tip.x, dy = p.y - tip.y, dz = p.z - tip.z;
        if (dx * dx + dy * dy + dz * dz < 1.5f * 1.5f)
            r.cusp.AddPoint(p);
        if (dx * dx + dy * dy + dz * dz < 3.0f * 3.0f)
            r.tooth.AddPoint(p);
        if (p.x > 22.0f)
            r.side.AddPoint(p);
    }
    for (CObjPtCloud* c : {&r.occlusal, &r.cusp, &r.tooth, &r.side})
        c->CalcBoundingBox();
    return true;
}

float Distance(const float* p, const float* q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Distance of p from the line through a along the unit direction d, and its height along d.
float AxisDistance(const float* p, const float* a, const float* d, float* height = nullptr)
{
    const float v[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const float t = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    if (height != nullptr)
        *height = t;
    const float w[3] = {v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]};
    return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

template <class F>
double Largest(const CObjPtCloud& cloud, F deviation)
{
    double m = 0.0;
    for (const CQNLPt& p : cloud.m_Points)
        m = std::max(m, std::fabs(static_cast<double>(deviation(&p.x))));
    return m;
}

void Unit(float* v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= l, v[1] /= l, v[2] /= l;
}

} // namespace

class MinMaxOnScan : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Regions = new Regions;
        s_bLoaded = LoadRegions(*s_Regions);
    }
    static void TearDownTestSuite()
    {
        delete s_Regions;
        s_Regions = nullptr;
    }
    void SetUp() override
    {
        if (!s_bLoaded)
            GTEST_SKIP() << "dental/upper_ios_100k.stl is not in the shared data folder";
        ASSERT_GT(s_Regions->occlusal.GetNumPoints(), 1000);
        ASSERT_GT(s_Regions->cusp.GetNumPoints(), 30);
        ASSERT_GT(s_Regions->side.GetNumPoints(), 1000);
    }
    static Regions* s_Regions;
    static bool s_bLoaded;
};

Regions* MinMaxOnScan::s_Regions = nullptr;
bool MinMaxOnScan::s_bLoaded = false;

TEST_F(MinMaxOnScan, OcclusalPlane)
{
    CObjPtCloud& cloud = s_Regions->occlusal;
    FitRun run;
    CCalcMinMaxPlane fit;
    ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
    float c[3], n[3];
    ASSERT_EQ(CCalcFitPlane().FitPlane(&cloud, c, n), 0);
    const double ls = Largest(cloud, [&](const float* p) {
        return (p[0] - c[0]) * n[0] + (p[1] - c[1]) * n[1] + (p[2] - c[2]) * n[2];
    });
    EXPECT_LE(run.Largest(), ls + kSlack);
    EXPECT_NEAR(run.output.m_dRange, 2 * run.Largest(), 1e-4);
}

TEST_F(MinMaxOnScan, CuspSphere)
{
    CObjPtCloud& cloud = s_Regions->cusp;
    FitRun run;
    CCalcMinMaxSphere fit;
    ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
    float c[3], r = 0;
    ASSERT_EQ(CCalcFitSphere().Fit(&cloud, c, r), 0);
    EXPECT_LE(run.Largest(), Largest(cloud, [&](const float* p) { return Distance(p, c) - r; }) + kSlack);
}

TEST_F(MinMaxOnScan, ArchSideCircleAndLines)
{
    CObjPtCloud& cloud = s_Regions->side;
    {
        FitRun run;
        CCalcMinMaxCircle fit;
        ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
        float c[3], r = 0, n[3];
        ASSERT_EQ(CCalcFitCircle().Fit(&cloud, c, r, n), 0);
        // The least-squares circle measured in the Chebyshev circle's plane.
        const double ls = Largest(cloud, [&](const float* p) { return AxisDistance(p, c, run.direction1) - r; });
        EXPECT_LE(run.Largest(), ls + kSlack);
    }
    {
        FitRun run;
        CCalcMinMaxLine3D fit;
        ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
        float c[3], d[3];
        ASSERT_EQ(CCalcFitLine().FitLine(&cloud, c, d), 0);
        EXPECT_LE(run.Largest(), Largest(cloud, [&](const float* p) { return AxisDistance(p, c, d); }) + kSlack);
    }
    {
        FitRun run;
        CCalcMinMaxLine fit;
        ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
        float c[3], d[3];
        ASSERT_EQ(CCalcFitLine().FitLine(&cloud, c, d), 0);
        // In the Chebyshev line's plane: the least-squares line's normal within that plane.
        const float* N = run.direction2;
        float m[3] = {N[1] * d[2] - N[2] * d[1], N[2] * d[0] - N[0] * d[2], N[0] * d[1] - N[1] * d[0]};
        Unit(m);
        const double ls = Largest(cloud, [&](const float* p) {
            return (p[0] - c[0]) * m[0] + (p[1] - c[1]) * m[1] + (p[2] - c[2]) * m[2];
        });
        EXPECT_LE(run.Largest(), ls + kSlack);
    }
}

TEST_F(MinMaxOnScan, ArchSideCylinderAndToothTipCone)
{
    {
        CObjPtCloud& cloud = s_Regions->side;
        FitRun run;
        CCalcMinMaxCylinder fit;
        ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
        float base[3], top[3], r = 0;
        ASSERT_EQ(CCalcFitCylinder().Fit(&cloud, base, top, r), 0);
        float d[3] = {top[0] - base[0], top[1] - base[1], top[2] - base[2]};
        Unit(d);
        EXPECT_LE(run.Largest(), Largest(cloud, [&](const float* p) { return AxisDistance(p, base, d) - r; }) + kSlack);
    }
    {
        CObjPtCloud& cloud = s_Regions->tooth;
        FitRun run;
        CCalcMinMaxCone fit;
        ASSERT_EQ(run.Fit(fit, cloud, 0), 0);
        // Both cones measured along their generating lines: (rho cos A - h sin A) about the apex.
        auto deviation = [](const float* apex, const float* axis, float A) {
            return [=](const float* p) {
                float h = 0.0f;
                const float rho = AxisDistance(p, apex, axis, &h);
                return rho * std::cos(A) - h * std::sin(A);
            };
        };
        const double cheb = Largest(cloud, deviation(run.position, run.direction1, run.halfAngle));
        EXPECT_NEAR(cheb, run.Largest(), 1e-3);
        float axis[3] = {run.direction1[0], run.direction1[1], run.direction1[2]}, apex[3], r = 0, A = 0, mean = 0;
        ASSERT_EQ(CCalcFitCone().Fit(&cloud, axis, apex, r, A, mean), 0);
        EXPECT_LE(cheb, Largest(cloud, deviation(apex, axis, A)) + kSlack);
    }
}
