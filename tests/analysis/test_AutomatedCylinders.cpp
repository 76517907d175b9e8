// Automated cylinder detection: the radial coverage rule, the nominal fit, and a synthetic scan
// of a cylinder standing on a plate with its known answer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/detection/CDetectCylinder.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr float kPi = 3.1415927f;

using Point = CDetectCylinder::CylDetPoint;

// Points of one slice around the z axis at radius 2, one in the middle of each listed sector
// of 36 degrees (sector k covers the angles from -90 + 36 k degrees).
std::vector<std::unique_ptr<Point>> Sectors(const std::vector<int>& sectors)
{
    std::vector<std::unique_ptr<Point>> out;
    for (int k : sectors) {
        const float a = -kPi / 2 + (k + 0.5f) * 2 * kPi / 10;
        out.push_back(std::make_unique<Point>(2 * std::sin(a), 2 * std::cos(a), 0.5f));
    }
    return out;
}

float Coverage(const std::vector<std::unique_ptr<Point>>& owned)
{
    CDetectCylinder::Points points;
    for (const auto& p : owned)
        points.push_back(p.get());
    const float p1[3] = {0, 0, 0}, p2[3] = {0, 0, 1};
    return CDetectCylinder().RadialCoverage(points, p1, p2, 2.0f, 10.0f);
}

} // namespace

TEST(AutomatedCylinders, RadialCoverageCountsConsecutiveSectors)
{
    struct Case {
        const char* name;
        std::vector<int> sectors;
        int score;
    };
    const std::vector<Case> cases = {
        {"seven in a row (252 degrees)", {0, 1, 2, 3, 4, 5, 6}, 6},
        {"eight in a row (288 degrees)", {3, 4, 5, 6, 7, 8, 9, 0}, 7},
        {"full ring", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {"no two neighbours", {0, 2, 4, 6, 8}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Coverage(Sectors(c.sectors)), c.score * 2 * kPi / 10, 1e-5f);
    }
    EXPECT_LT(Coverage(Sectors(cases[0].sectors)), 4.08407f);
    EXPECT_GT(Coverage(Sectors(cases[1].sectors)), 4.08407f);
    // A point within 1 % of the radius from the axis sets no sector.
    auto ring = Sectors({0, 1, 2, 3, 4, 5, 6});
    ring.push_back(std::make_unique<Point>(0.0f, -0.01f, 0.5f));
    EXPECT_NEAR(Coverage(ring), 6 * 2 * kPi / 10, 1e-5f);
}

TEST(AutomatedCylinders, NominalFitLeavesTheCylinderOnFailure)
{
    CObjPointCloud few(0, true), ring(0, true);
    for (int i = 0; i < 5; ++i)
        few.AddPoint(std::cos(i * 1.0f), std::sin(i * 1.0f), 0.1f * i);
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 24; ++i)
            ring.AddPoint(1.5f * std::cos(i * kPi / 12), 1.5f * std::sin(i * kPi / 12), 0.5f * k);
    few.CalcBoundingBox();
    ring.CalcBoundingBox();
    CObjCylinder result(0);
    result.SetRadius(9.0f);
    CDetectCylinder detect;
    EXPECT_NE(detect.FitNominalCylinder(nullptr, &few, nullptr, 0.0f, nullptr, &result), 0);
    EXPECT_EQ(result.GetRadius(), 9.0f);
    ASSERT_EQ(detect.FitNominalCylinder(nullptr, &ring, nullptr, 0.0f, nullptr, &result), 0);
    EXPECT_NEAR(result.GetRadius(), 1.5f, 1e-3f);
}

TEST(AutomatedCylinders, CylinderOnAPlateIsFound)
{
    // A cylinder of radius 3 and height 12 standing on a square plate, both sampled 0.3 apart.
    CObjPointCloud scan(0, true);
    const float step = 0.3f;
    for (int k = 0; k <= 40; ++k)
        for (int i = 0; i < 63; ++i) {
            const float a = 2 * kPi * i / 63;
            scan.AddPoint(3 * std::cos(a), 3 * std::sin(a), step * k);
        }
    for (int i = -40; i <= 40; ++i)
        for (int j = -40; j <= 40; ++j)
            if (std::hypot(i * step, j * step) > 3.3f)
                scan.AddPoint(i * step, j * step, 0.0f);
    scan.CalcBoundingBox();
    const float spacing = scan.GetAvgPointDistance();
    CMonitorLogCapture log;
    std::vector<CObjCylinder*> cylinders;
    std::vector<CObjPointCloud*> clouds;
    CDetectCylinder().DetectCylinders(&scan, 3.5f * spacing, spacing, cylinders, clouds);
    // Every peak whose band holds part of the cylinder may find it again (the rings at its top
    // and bottom edges have curvature peaks of their own); each find is that cylinder.
    ASSERT_GE(cylinders.size(), 1u) << log.Text();
    for (const CObjCylinder* c : cylinders) {
        EXPECT_NEAR(c->GetRadius(), 3.0f, 0.02f);
        float b[3], t[3];
        c->GetBaseCenter(b[0], b[1], b[2]);
        c->GetTopCenter(t[0], t[1], t[2]);
        EXPECT_LT(std::hypot(b[0], b[1]), 0.02f);
        EXPECT_LT(std::hypot(t[0], t[1]), 0.02f);
        EXPECT_GT(std::fabs(t[2] - b[2]), 10.0f);
    }
    EXPECT_TRUE(log.Has("  # succesfull fittings: " + std::to_string(cylinders.size()) + "\n"));
    bool band = false, fit = false;
    for (const CObjPointCloud* c : clouds) {
        band = band || c->GetGroupName() == "Maximum 1";
        fit = fit || c->GetGroupName() == "FitCloud 1";
    }
    EXPECT_TRUE(band && fit);
    EXPECT_TRUE(log.Has("*** Automated Cylinder detection. ***\n\n"));
    EXPECT_TRUE(log.Has("\n*** Automated Cylinder Detection: "));
    EXPECT_EQ(scan.IsVisible(), 1);
    for (CObjCylinder* c : cylinders)
        delete c;
    for (CObjPointCloud* c : clouds)
        delete c;
}
