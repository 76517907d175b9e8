// Circle, ellipse and sphere fits: algebraic starts, worked values, fixed radii, points at the
// centre, degenerate input and the result objects.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <memory>

#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/CCalcFitEllipse.h"
#include "fitting/CCalcFitSphere.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjEllipse.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/fitting/ShapeFixtures.h"

using fitfix::Dist;
using fitfix::Forms;
using shapes::V;

namespace {

// |a . b| for unit vectors: 1 when they are parallel either way.
float Parallel(const float* a, V b)
{
    return std::fabs(a[0] * b.x + a[1] * b.y + a[2] * b.z);
}

} // namespace

TEST(CircleFit, AlgebraicCircleOfThreePoints)
{
    struct Case {
        const char* name;
        std::vector<V> points;
        int result;
        float cx, cy, r;
    };
    const std::vector<Case> cases = {
        {"on a circle", {{3, 2, 1}, {1, 4, 1}, {-1, 2, 1}}, 0, 1, 2, 2},
        {"collinear, parallel to x", {{0, 1, 0}, {1, 1, 0}, {5, 1, 0}}, -1, 0, 0, 0},
        {"two points", {{0, 1, 0}, {1, 1, 0}}, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms f(c.points);
        float centre[3] = {-9, -9, -9}, radius = -9;
        ASSERT_EQ(CCalcFitCircle().FitCircle2D(&f.list, centre, radius), c.result);
        if (c.result != 0) {
            EXPECT_EQ(radius, -9.0f);
            continue;
        }
        EXPECT_NEAR(centre[0], c.cx, 1e-4f);
        EXPECT_NEAR(centre[1], c.cy, 1e-4f);
        EXPECT_NEAR(centre[2], 1.0f, 1e-6f);
        EXPECT_NEAR(radius, c.r, 1e-4f);
    }
}

TEST(CircleFit, TiltedCircleInSpace)
{
    const V centre{4, -2, 7}, normal = shapes::Unit({1, 2, 3});
    // A quarter arc: the algebraic start alone would not be exact on a noisy arc, and the arc
    // keeps the plane fit's rectangle centre away from the circle's centre.
    Forms f(shapes::Circle(centre, normal, 10.0f, 60, 1.6f));
    CCalcFitCircle fit;
    float c[3], r = 0, n[3];
    ASSERT_EQ(fit.Fit(&f.list, c, r, n), 0);
    EXPECT_NEAR(r, 10.0f, 1e-3f);
    EXPECT_LT(Dist(c, &centre.x), 1e-3f);
    EXPECT_NEAR(Parallel(n, normal), 1.0f, 1e-5f);
    // The plane frame is the one of this cloud: the centre maps to z = 0.
    float local[3];
    fit.m_pMath->TransformPoint(c, local, fit.m_PlaneRotation, fit.m_PlaneTranslation);
    EXPECT_NEAR(local[2], 0.0f, 1e-4f);

    // A second cloud fitted with the same object sees only its own points and plane.
    const V other = shapes::Unit({0, 1, 0});
    Forms g(shapes::Circle({0, 0, 0}, other, 3.0f, 40));
    ASSERT_EQ(fit.Fit(&g.list, c, r, n), 0);
    EXPECT_NEAR(r, 3.0f, 1e-4f);
    EXPECT_NEAR(Parallel(fit.m_PlaneNormal, other), 1.0f, 1e-5f);
    EXPECT_EQ(fit.m_WorkCloud.GetNumPoints(), 40);
}

TEST(CircleFit, FixedRadiusFromThePromptStays)
{
    Forms f(shapes::Circle({1, 1, 1}, shapes::Unit({0, 1, 1}), 6.0f, 50));
    CCalcFitCircle fit;
    shapes::CScriptedPrompt prompt;
    prompt.m_bFixed = true;
    prompt.m_fRadius = 5.0f;
    fit.SetParameterPrompt(&prompt);
    CMathFloatVector params(3);
    CQNLFitBase::Mask fixed(3, false);
    ASSERT_EQ(fit.AskParameters(params, fixed), 0);
    EXPECT_EQ(prompt.m_Title, "Fit Circle");
    EXPECT_EQ(prompt.m_fPreset, 1.0f);
    ASSERT_EQ(fit.FitCloud(&f.list, params, fixed), 0);
    EXPECT_EQ(params[2], 5.0f);
    // The centre is still the circle's: the residuals pull equally from every side.
    float centre[3];
    fit.m_pMath->InverseTransformPoint(std::array<float, 3>{params[0], params[1], 0}.data(), centre,
                                       fit.m_PlaneRotation, fit.m_PlaneTranslation);
    EXPECT_LT(Dist(centre, std::array<float, 3>{1, 1, 1}.data()), 1e-3f);

    // Without the tick the typed radius is not used; Cancel stops.
    prompt.m_bFixed = false;
    CQNLFitBase::Mask free(3, false);
    ASSERT_EQ(fit.AskParameters(params, free), 0);
    EXPECT_FALSE(free[2]);
    prompt.m_bCancel = true;
    EXPECT_NE(fit.AskParameters(params, free), 0);
}

TEST(CircleFit, PointAtTheCentreAddsNothing)
{
    std::vector<V> points = shapes::Circle({0, 0, 0}, {0, 0, 1}, 2.0f, 12);
    points.push_back({0.001f, 0, 0}); // within 0.001 r of the centre
    Forms f(points);
    CCalcFitCircle fit;
    CMathFloatVector params(3);
    params[2] = 2.0f;
    CMathFloatMatrix J(2 * 13, 3);
    CMathFloatVector residuals(2 * 13);
    ASSERT_EQ(fit.CalcJacobian(&f.list, params, CQNLFitBase::Mask(3, false), J), 0);
    ASSERT_EQ(fit.CalcResiduals(&f.list, params, residuals), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(J(24, c), 0.0f);
        EXPECT_EQ(J(25, c), 0.0f);
    }
    EXPECT_EQ(residuals[24], 0.0f);
    EXPECT_EQ(residuals[25], 0.0f);
    // Only the centre point usable: fewer rows than columns.
    Forms lone({{0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}});
    EXPECT_EQ(fit.CalcJacobian(&lone.list, params, CQNLFitBase::Mask(3, false), J), -1);
}

TEST(EllipseFit, NearestPointMatchesASearchOfTheCurve)
{
    const CCalcFitEllipse fit;
    const float a = 5.0f, b = 2.0f;
    for (const V q : std::vector<V>{{7, 1, 0}, {1, 3, 0}, {-2, -0.5f, 0}, {0.5f, -4, 0}, {4.9f, 0.1f, 0}, {-6, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << q.x << ", " << q.y);
        float f[2];
        ASSERT_EQ(fit.NearestPoint(q.x, q.y, a, b, f), 0);
        EXPECT_NEAR(f[0] * f[0] / (a * a) + f[1] * f[1] / (b * b), 1.0f, 1e-4f);
        double best = 1e30;
        for (int i = 0; i < 200000; ++i) {
            const double t = 6.283185307 * i / 200000;
            best = std::min(best, std::hypot(q.x - a * std::cos(t), q.y - b * std::sin(t)));
        }
        EXPECT_NEAR(std::hypot(q.x - f[0], q.y - f[1]), best, 1e-4);
    }
    float f[2];
    EXPECT_EQ(fit.NearestPoint(0, 0, a, b, f), -1); // the centre has no nearest point
    // On the major axis near the centre the Newton steps run off to a vertex, farther than
    // the nearer start candidate: refused.
    EXPECT_EQ(fit.NearestPoint(1, 0, a, b, f), -1);
}

TEST(EllipseFit, PointWithoutANearestPointHasZeroRowsAndDoesNotCount)
{
    CCalcFitEllipse fit;
    CMathFloatVector params(5);
    params[2] = 5.0f, params[3] = 2.0f;
    // Five usable points and (1, 0), whose Newton result is refused.
    Forms six({{6, 1, 0}, {-1, 3, 0}, {2, -2.5f, 0}, {-5, -1, 0}, {0.5f, 4, 0}, {1, 0, 0}});
    CMathFloatMatrix J(12, 5);
    CMathFloatVector r(12);
    ASSERT_EQ(fit.CalcJacobian(&six.list, params, CQNLFitBase::Mask(5, false), J), 0);
    ASSERT_EQ(fit.CalcResiduals(&six.list, params, r), 0);
    for (int row = 10; row < 12; ++row) {
        EXPECT_EQ(r[row], 0.0f);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(J(row, c), 0.0f);
    }
    // Without one usable point only four count: fewer than the five columns.
    Forms five({{6, 1, 0}, {-1, 3, 0}, {2, -2.5f, 0}, {-5, -1, 0}, {1, 0, 0}});
    CMathFloatMatrix J5(10, 5);
    EXPECT_EQ(fit.CalcJacobian(&five.list, params, CQNLFitBase::Mask(5, false), J5), -1);
}

TEST(EllipseFit, JacobianIsTheDerivativeOfTheNearestPoints)
{
    // Compared with central differences of the nearest points c + R(theta) f.
    Forms f({{6, 1, 0}, {-1, 3, 0}, {2, -2.5f, 0}, {-5, -1, 0}, {0.5f, 4, 0}});
    CCalcFitEllipse fit;
    CMathFloatVector params(5);
    const float p0[5] = {0.3f, -0.2f, 5.0f, 2.5f, 0.4f};
    for (int k = 0; k < 5; ++k)
        params[k] = p0[k];
    CMathFloatMatrix J(10, 5);
    ASSERT_EQ(fit.CalcJacobian(&f.list, params, CQNLFitBase::Mask(5, false), J), 0);
    for (int k = 0; k < 5; ++k) {
        const float h = 1e-2f;
        CMathFloatVector plus(5), minus(5), rp(10), rm(10);
        for (int j = 0; j < 5; ++j)
            plus[j] = minus[j] = p0[j];
        plus[k] += h;
        minus[k] -= h;
        fit.CalcResiduals(&f.list, plus, rp);
        fit.CalcResiduals(&f.list, minus, rm);
        for (int row = 0; row < 10; ++row) // residual = point - nearest point
            EXPECT_NEAR(J(row, k), -(rp[row] - rm[row]) / (2 * h), 2e-2f) << "row " << row << " parameter " << k;
    }
}

TEST(EllipseFit, TiltedEllipseInSpace)
{
    const V centre{2, 3, -1}, normal = shapes::Unit({1, -1, 2});
    V u, v;
    shapes::Across(normal, u, v);
    std::vector<V> points;
    for (int i = 0; i < 80; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / 80.0f;
        points.push_back(shapes::Add(shapes::Add(centre, u, 8.0f * std::cos(t)), v, 3.0f * std::sin(t)));
    }
    Forms f(points);
    CCalcFitEllipse fit;
    CMathFloatVector params(5);
    ASSERT_EQ(fit.FitCloud(&f.list, params, CQNLFitBase::Mask(5, false)), 0);
    EXPECT_NEAR(std::fabs(params[2]), 8.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(params[3]), 3.0f, 1e-3f);
    float c[3];
    fit.m_pMath->InverseTransformPoint(std::array<float, 3>{params[0], params[1], 0}.data(), c, fit.m_PlaneRotation,
                                       fit.m_PlaneTranslation);
    EXPECT_LT(Dist(c, &centre.x), 1e-3f);
    // Axis a in space runs along u.
    const float* R = fit.m_PlaneRotation;
    const float ct = std::cos(params[4]), st = std::sin(params[4]);
    const float axis[3] = {R[0] * ct + R[3] * st, R[1] * ct + R[4] * st, R[2] * ct + R[5] * st};
    EXPECT_NEAR(Parallel(axis, u), 1.0f, 1e-4f);
}

TEST(EllipseFit, StartAngleOfAPairAlongV)
{
    // The longest pair runs along the v axis: |dx| < 0.1 gives theta = pi/2.
    Forms f({{0, -5, 0}, {0.2f, 5, 0}, {1, 0, 0}, {-1, 0.5f, 0}, {0.5f, 2, 0}});
    CCalcFitEllipse fit;
    CMathFloatVector params(5);
    ASSERT_EQ(fit.CalcStartValues(&f.list, params, CQNLFitBase::Mask(5, false)), 0);
    EXPECT_EQ(params[4], 1.5707964f);
    EXPECT_NEAR(params[2], 0.5f * std::hypot(0.2f, 10.0f), 1e-5f);
    // A fixed angle is not written.
    CMathFloatVector held(5);
    held[4] = 0.25f;
    ASSERT_EQ(fit.CalcStartValues(&f.list, held, {false, false, false, false, true}), 0);
    EXPECT_EQ(held[4], 0.25f);
}

TEST(SphereFit, WorkedValuesAndDegenerateInput)
{
    struct Case {
        const char* name;
        std::vector<V> points;
        int result;
        V centre;
        float radius;
    };
    const float s = 1.0f / std::sqrt(3.0f);
    const std::vector<Case> cases = {
        {"four points", {{1 + 2, 2, 3}, {1, 2 + 2, 3}, {1, 2, 3 + 2}, {1 - 2 * s, 2 - 2 * s, 3 - 2 * s}}, 0, {1, 2, 3}, 2},
        {"three points", {{3, 2, 3}, {1, 4, 3}, {1, 2, 5}}, -1, {}, 0},
        {"coplanar", shapes::Circle({0, 0, 0}, shapes::Unit({1, 1, 0}), 3.0f, 30), -1, {}, 0},
        {"2000 points", shapes::Sphere({1, 2, 3}, 5.0f, 2000), 0, {1, 2, 3}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms f(c.points);
        float centre[3] = {-9, -9, -9}, radius = -9;
        ASSERT_EQ(CCalcFitSphere().Fit(&f.list, centre, radius), c.result);
        if (c.result != 0) {
            EXPECT_EQ(radius, -9.0f);
            continue;
        }
        EXPECT_LT(Dist(centre, &c.centre.x), 1e-4f);
        EXPECT_NEAR(radius, c.radius, 1e-4f);
    }
}

TEST(SphereFit, StartSeesAllPointsAndTheIterationASample)
{
    // Records the size of the clouds the slots are given.
    class CCountingSphere : public CCalcFitSphere {
    public:
        int CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed) override
        {
            m_nStart = cloud->GetNumPoints();
            return CCalcFitSphere::CalcStartValues(cloud, params, fixed);
        }
        int CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& r) override
        {
            m_nIteration = cloud->GetNumPoints();
            return CCalcFitSphere::CalcResiduals(cloud, params, r);
        }
        int m_nStart = 0, m_nIteration = 0;
    };
    // Noisy radii so that the iteration runs and the sample matters.
    std::vector<V> points = shapes::Sphere({1, 2, 3}, 5.0f, 2000);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = shapes::Add({1, 2, 3}, shapes::Add(points[i], {-1, -2, -3}), 1.0f + 0.01f * ((i * 7) % 5 - 2.0f));
    Forms f(points);
    CCountingSphere fit;
    CMathFloatVector first(4), second(4);
    ASSERT_EQ(fit.FitCloud(&f.list, first, CQNLFitBase::Mask(4, false)), 0);
    EXPECT_EQ(fit.m_nStart, 2000);
    EXPECT_EQ(fit.m_nIteration, 1000);
    EXPECT_NEAR(first[3], 5.0f, 0.01f);
    // Fitted twice, the same cloud draws the same sample and gives the same sphere.
    ASSERT_EQ(fit.FitCloud(&f.list, second, CQNLFitBase::Mask(4, false)), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(first[k], second[k]);
}

TEST(SphereFit, FixedRadiusStaysAndPointAtTheCentreIsSkipped)
{
    std::vector<V> points = shapes::Sphere({-1, 0, 2}, 5.0f, 300);
    Forms f(points);
    CCalcFitSphere fit;
    shapes::CScriptedPrompt prompt;
    prompt.m_bFixed = true;
    prompt.m_fRadius = 4.0f;
    fit.SetParameterPrompt(&prompt);
    CMathFloatVector params(4);
    CQNLFitBase::Mask fixed(4, false);
    ASSERT_EQ(fit.AskParameters(params, fixed), 0);
    EXPECT_EQ(prompt.m_Title, "Fit Sphere");
    ASSERT_EQ(fit.FitCloud(&f.list, params, fixed), 0);
    EXPECT_EQ(params[3], 4.0f);
    EXPECT_LT(Dist(params.GetData(), std::array<float, 3>{-1, 0, 2}.data()), 1e-3f);

    // Each point owns its three rows; a point at the centre has zero rows.
    params[0] = -1, params[1] = 0, params[2] = 2;
    Forms g({{-1, 0, 2}, {4, 0, 2}, {-1, 5, 2}, {-1, 0, 7}});
    CMathFloatMatrix J(12, 3);
    CMathFloatVector r(12);
    ASSERT_EQ(fit.CalcJacobian(&g.list, params, fixed, J), 0);
    ASSERT_EQ(fit.CalcResiduals(&g.list, params, r), 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(r[row], 0.0f);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(J(row, c), 0.0f);
    }
    // Point (4, 0, 2) is 5 from the centre, 1 outside the sphere of radius 4, along +x.
    EXPECT_NEAR(r[3], 1.0f, 1e-6f);
    EXPECT_EQ(r[4], 0.0f);
    EXPECT_NEAR(r[11], 1.0f, 1e-6f);
}

TEST(FitResults, ObjectsGoToTheDocumentWithTheirGroup)
{
    CQNLHeadlessSession session;
    CQNLDoc& doc = session.Doc();
    Forms sphere(shapes::Sphere({1, 2, 3}, 5.0f, 200));
    Forms circle(shapes::Circle({0, 1, 0}, {0, 0, 1}, 4.0f, 40));
    CCalcFitSphere sphereFit;
    CCalcFitCircle circleFit;
    CCalcFitEllipse ellipseFit;
    CMathFloatVector s(4), c(3), e(5);
    ASSERT_EQ(sphereFit.FitCloud(&sphere.list, s, CQNLFitBase::Mask(4, false)), 0);
    ASSERT_EQ(circleFit.FitCloud(&circle.list, c, CQNLFitBase::Mask(3, false)), 0);
    ASSERT_EQ(ellipseFit.FitCloud(&circle.list, e, CQNLFitBase::Mask(5, false)), 0);
    const int before = doc.GetObjectList().GetCount();
    EXPECT_EQ(sphereFit.CreateResultObject(&sphere.list, s), 0);
    EXPECT_EQ(circleFit.CreateResultObject(&circle.list, c), 0);
    EXPECT_EQ(ellipseFit.CreateResultObject(&circle.list, e), 0);
    ASSERT_EQ(doc.GetObjectList().GetCount(), before + 3);
    auto* sp = dynamic_cast<CObjSphere*>(doc.GetObjectList().FindByGroup("Fitted sphere"));
    auto* ci = dynamic_cast<CObjCircle*>(doc.GetObjectList().FindByGroup("Fitted circle"));
    auto* el = dynamic_cast<CObjEllipse*>(doc.GetObjectList().FindByGroup("Fitted ellipse"));
    ASSERT_TRUE(sp && ci && el);
    EXPECT_NEAR(sp->GetRadius(), 5.0f, 1e-4f);
    EXPECT_NEAR(ci->GetRadius(), 4.0f, 1e-4f);
    // The ellipse drawn by the object lies on the fitted circle.
    CObjPtCloud samples;
    el->UpdateSamples(16, &samples);
    for (const CQNLPt& p : samples.m_Points)
        EXPECT_NEAR(std::hypot(p.x, p.y - 1.0f), 4.0f, 1e-3f);
}
