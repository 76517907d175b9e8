// The result objects of the min/max fits in a headless document: their kinds and group names,
// the two boundary lines of the tangential 2-D line and the two faces of the tangential plane.
#include <gtest/gtest.h>

#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "fitting/minmax/CCalcMinMaxCircle.h"
#include "fitting/minmax/CCalcMinMaxCone.h"
#include "fitting/minmax/CCalcMinMaxCylinder.h"
#include "fitting/minmax/CCalcMinMaxLine.h"
#include "fitting/minmax/CCalcMinMaxLine3D.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "fitting/minmax/CCalcMinMaxSphere.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCone.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/fitting/MinMaxFixtures.h"

using fitfix::V;
using minmax::FitRun;

// The cases share one document, so its object list grows through the loop and each object is found
// again by a group name that no other case uses.
TEST(MinMaxResults, EachShapeAddsItsObjectWithItsGroup)
{
    // doc is a reference into session, so session has to outlive every use of doc and of the
    // objects looked up in it.
    CQNLHeadlessSession session;
    CQNLDoc& doc = session.Doc();
    const V axis = shapes::Unit({0.1f, 0.2f, 1.0f});
    CObjPtCloud circlePts = minmax::Cloud(shapes::Circle({1, 2, 3}, axis, 4.0f, 60));
    CObjPtCloud spherePts = minmax::Cloud(shapes::Sphere({1, 2, 3}, 4.0f, 80));
    CObjPtCloud cylinderPts = minmax::Cloud(shapes::Cylinder({1, 2, 3}, axis, 2.0f, 6.0f, 120));
    CObjPtCloud conePts = minmax::Cloud(shapes::Cone({1, 2, 3}, axis, 0.4f, 2.0f, 6.0f, 120));
    CCalcMinMaxCircle circle;
    CCalcMinMaxSphere sphere;
    CCalcMinMaxCylinder cylinder;
    CCalcMinMaxCone cone;
    CCalcMinMaxLine3D line;
    // The same type goes to Fit and to CreateResultObject. As the group names show, 0 gives a
    // Chebyshev shape, 1 a circumscribing and 2 an inscribing one. The line is fitted to the
    // cylinder's points.
    struct Case {
        CQNLMinMaxFitBase* fit;
        CObjPtCloud* cloud;
        int type;
        const char* group;
    } cases[] = {
        {&circle, &circlePts, 1, "Circumscribing circle"},
        {&sphere, &spherePts, 2, "Inscribing sphere"},
        {&cylinder, &cylinderPts, 0, "Chebyshev cylinder"},
        {&cone, &conePts, 0, "Chebyshev cone"},
        {&line, &cylinderPts, 0, "Chebyshev line"},
    };
    for (const Case& c : cases) {
        FitRun run;
        ASSERT_EQ(run.Fit(*c.fit, *c.cloud, c.type), 0) << c.group;
        // Counted after Fit, so the +1 below measures CreateResultObject alone.
        const int before = doc.GetObjectList().GetCount();
        ASSERT_EQ(c.fit->CreateResultObject(c.cloud, c.type), 0) << c.group;
        EXPECT_EQ(doc.GetObjectList().GetCount(), before + 1) << c.group;
        CQNLObject* object = doc.GetObjectList().FindByGroup(c.group);
        ASSERT_NE(object, nullptr) << c.group;
        EXPECT_EQ(object->GetPointSize(), static_cast<float>(QnlDisplaySwitches().defaultPtSize + 1)) << c.group;
    }
    // The cast gives null both for a missing group and for an object of another class, so the
    // assertion covers both before cyl is used.
    auto* cyl = dynamic_cast<CObjCylinder*>(doc.GetObjectList().FindByGroup("Chebyshev cylinder"));
    ASSERT_NE(cyl, nullptr);
    float b[3], t[3];
    cyl->GetBaseCenter(b[0], b[1], b[2]);
    cyl->GetTopCenter(t[0], t[1], t[2]);
    // The cylinder spans the points' heights along its axis.
    EXPECT_NEAR(fitfix::Dist(b, t), 6.0f * 119.0f / 120.0f, 1e-3f);
    // The cone object starts at its apex: its base radius is exactly 0 and its base centre is the
    // point (1, 2, 3) passed to shapes::Cone.
    auto* co = dynamic_cast<CObjCone*>(doc.GetObjectList().FindByGroup("Chebyshev cone"));
    ASSERT_NE(co, nullptr);
    co->GetBaseCenter(b[0], b[1], b[2]);
    EXPECT_EQ(co->GetBaseRadius(), 0.0f);
    EXPECT_NEAR(b[0], 1.0f, 5e-3f);
    EXPECT_NEAR(b[1], 2.0f, 5e-3f);
    EXPECT_NEAR(b[2], 3.0f, 5e-3f);
}

TEST(MinMaxResults, TangentialLinesAndPlanesComeInPairs)
{
    CQNLHeadlessSession session;
    CQNLDoc& doc = session.Doc();
    // Points in the plane z = 2 along a wavy band.
    std::vector<V> strip = {{0, 0.5f, 2}, {3, 2.5f, 2}};
    // In y - x the wave stays within 0.4 of zero, while the two points put in first lie at +0.5
    // and -0.5, outside the wave on either side.
    for (int i = 0; i < 20; ++i) {
        const float x = 4.0f * static_cast<float>(i) / 19;
        strip.push_back({x, x + 0.4f * std::sin(5.0f * x), 2});
    }
    CObjPtCloud cloud = minmax::Cloud(strip);
    FitRun run;
    run.modes[2] = 2; // the plane normal (0, 0, 1) is given
    CCalcMinMaxLine line;
    ASSERT_EQ(run.Fit(line, cloud, 3), 0);
    ASSERT_EQ(line.CreateResultObject(&cloud, 3), 0);
    auto* l1 = dynamic_cast<CObjLine*>(doc.GetObjectList().FindByGroup("Tangential line 1"));
    auto* l2 = dynamic_cast<CObjLine*>(doc.GetObjectList().FindByGroup("Tangential line 2"));
    ASSERT_TRUE(l1 && l2);
    float a1[3], e1[3], a2[3], e2[3];
    l1->GetStartPoint(a1[0], a1[1], a1[2]);
    l1->GetEndPoint(e1[0], e1[1], e1[2]);
    l2->GetStartPoint(a2[0], a2[1], a2[2]);
    l2->GetEndPoint(e2[0], e2[1], e2[2]);
    EXPECT_NEAR(fitfix::Dist(a1, e1), fitfix::Dist(a2, e2), 1e-5f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(e1[k] - a1[k], e2[k] - a2[k], 1e-5f) << "parallel, same length";
    // Every point lies between the lines, the most positive one on line 1 and the most negative
    // one on line 2; the lines are the strip's width apart.
    float u[3] = {e1[0] - a1[0], e1[1] - a1[1], 0.0f};
    // u must have unit length for across to return distances; its z is zero because the strip lies
    // in z = 2.
    const float len = std::hypot(u[0], u[1]);
    u[0] /= len, u[1] /= len;
    // Signed distance from the line through a along u, as a 2-D cross product. With u = (1, 0) and
    // a at the origin, the point (0, 2) gives -2.
    auto across = [&](const V& p, const float* a) { return (p.x - a[0]) * u[1] - (p.y - a[1]) * u[0]; };
    const V pa = {a2[0], a2[1], a2[2]};
    const float width = std::fabs(across(pa, a1));
    EXPECT_NEAR(width, run.output.m_dRange, 1e-4);
    // Between the lines the two distances add up to the width; outside they exceed it by twice the
    // overshoot. With width 1, a point 0.1 outside gives 0.1 + 1.1 = 1.2.
    for (const V& p : strip)
        EXPECT_LE(std::fabs(across(p, a1)) + std::fabs(across(p, a2)), width + 1e-4f);
    // The fit's indices are used on strip directly, so the cloud has to keep the order of strip.
    EXPECT_NEAR(across(strip[static_cast<std::size_t>(run.output.m_nOuterIndex)], a1), 0.0f, 1e-4f);
    EXPECT_NEAR(across(strip[static_cast<std::size_t>(run.output.m_nInnerIndex)], a2), 0.0f, 1e-4f);

    std::vector<V> slab;
    // A 6 by 5 grid. Six is even, so the parity of i is that of x: even columns lie at z = 1 and
    // odd ones at 1.3. For i = 13 the point is (1, 2, 1.3).
    for (int i = 0; i < 30; ++i)
        slab.push_back({static_cast<float>(i % 6), static_cast<float>(i / 6), 1.0f + 0.3f * static_cast<float>(i % 2)});
    CObjPtCloud slabCloud = minmax::Cloud(slab);
    // A fresh run, so the normal mode set for the line does not carry over to the plane.
    FitRun faces;
    CCalcMinMaxPlane plane;
    ASSERT_EQ(faces.Fit(plane, slabCloud, 3), 0);
    ASSERT_EQ(plane.CreateResultObject(&slabCloud, 3), 0);
    auto* p1 = dynamic_cast<CObjPlane*>(doc.GetObjectList().FindByGroup("Tangential plane 1"));
    auto* p2 = dynamic_cast<CObjPlane*>(doc.GetObjectList().FindByGroup("Tangential plane 2"));
    ASSERT_TRUE(p1 && p2);
    float c1[3], c2[3];
    p1->GetCenterPoint(c1[0], c1[1], c1[2]);
    p2->GetCenterPoint(c2[0], c2[1], c2[2]);
    // fabs and fmin leave open which plane is the upper one; the pair must be 1.0 and 1.3.
    EXPECT_NEAR(std::fabs(c1[2] - c2[2]), 0.3f, 1e-4f);
    EXPECT_NEAR(std::fmin(c1[2], c2[2]), 1.0f, 1e-4f);
}
