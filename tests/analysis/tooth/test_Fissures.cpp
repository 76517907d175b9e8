// Fissures of a chewing surface: the fissure of a grooved mesh and of a grooved cloud (the
// input left as it was), the curvature threshold, the medial points of an outline (a thin
// ellipse, a circle holding another outline point, a region without a point under the centre),
// and the filter of short and low fissures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/tooth/CQNLCalcFissure.h"
#include "tests/analysis/tooth/GrooveFixtures.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"

using namespace groove_fixtures;

namespace {

using cloud_fixtures::Pt;

constexpr double kPi = 3.14159265358979323846;

// A closed counter-clockwise outline of an ellipse with the half axes, n points, at height z.
CObjPtCloud Ellipse(float a, float b, int n, float z = 0.0f)
{
    CObjPtCloud outline;
    for (int k = 0; k < n; ++k) {
        const double t = 2.0 * kPi * k / n;
        outline.AddPoint(Pt(static_cast<float>(a * std::cos(t)), static_cast<float>(b * std::sin(t)), z));
    }
    return outline;
}

// Grid points inside the ellipse (and outside the inner radius) on the surface z(x, y).
CObjPtCloud Region(float a, float b, float step, float hole, float (*z)(float, float))
{
    CObjPtCloud region;
    for (float y = -b; y <= b; y += step)
        for (float x = -a; x <= a; x += step)
            if ((x * x) / (a * a) + (y * y) / (b * b) <= 1.0f && std::hypot(x, y) >= hole)
                region.AddPoint(Pt(x, y, z(x, y)));
    region.CalcBoundingBox();
    return region;
}

float Slope(float x, float) { return 0.5f + 0.1f * x; }

// Every fissure point lies on the groove's floor line (y = 0) at the surface height there.
void ExpectAlongTheFloor(const std::vector<CObjPtCloud*>& fissures, float tolerance)
{
    ASSERT_EQ(fissures.size(), 1u);
    const CObjPtCloud& f = *fissures[0];
    ASSERT_GE(f.GetNumPoints(), 10);
    float xmin = 1e9f, xmax = -1e9f;
    for (const CQNLPt& p : f.m_Points) {
        EXPECT_LT(std::fabs(p.y), tolerance);
        EXPECT_NEAR(p.z, GrooveHeight(p.x, p.y), 0.01f) << "lifted onto the region's surface";
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    EXPECT_GT(xmax - xmin, 1.5f) << "along the groove";
}

} // namespace

TEST(Fissures, AGroovedMeshGivesOneFissureAlongItsFloorAndKeepsItsFlags)
{
    CObjTriMesh mesh;
    MakeGrooveMesh(mesh);
    for (CQNLMeshTri& t : mesh.m_Triangles)
        t.flag = 3;
    CMonitorLogCapture log;
    CQNLCalcFissure calc;
    std::vector<CObjPtCloud*> fissures;
    ASSERT_EQ(calc.CalcMeshFissures(&mesh, fissures), 0) << log.Text();
    ExpectAlongTheFloor(fissures, 0.05f);
    // Thinned to about 0.06 mm between neighbours along the groove.
    const CObjPtCloud& f = *fissures[0];
    float b[6];
    f.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float spacing = (b[1] - b[0]) / static_cast<float>(f.GetNumPoints() - 1);
    EXPECT_GT(spacing, 0.04f);
    EXPECT_LT(spacing, 0.12f);
    EXPECT_TRUE(log.Has("0/1 parts too small"));
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        ASSERT_EQ(t.flag, 3);
    for (CObjPtCloud* c : fissures)
        delete c;

    CObjTriMesh flat;
    MakeGrooveMesh(flat);
    for (CQNLPt& p : flat.m_Points)
        p.z = 0.0f;
    flat.CalcNormals();
    std::vector<CObjPtCloud*> none;
    EXPECT_EQ(calc.CalcMeshFissures(&flat, none), -1);
    EXPECT_TRUE(none.empty());
}

TEST(Fissures, AGroovedCloudGivesOneFissureAndKeepsItsStatesAndNormals)
{
    CObjPtCloud cloud;
    MakeGrooveCloud(cloud);
    const CObjPtCloud before(cloud);
    CMonitorLogCapture log;
    CQNLCalcFissure calc;
    std::vector<CObjPtCloud*> fissures;
    ASSERT_EQ(calc.CalcCloudFissures(&cloud, fissures), 0) << log.Text();
    ExpectAlongTheFloor(fissures, 0.05f);
    EXPECT_TRUE(log.Has("CurvThres: 0.0123")) << log.Text();
    for (size_t i = 0; i < cloud.m_Points.size(); ++i) {
        ASSERT_EQ(cloud.m_Points[i].state, before.m_Points[i].state);
        ASSERT_EQ(cloud.m_Points[i].nz, before.m_Points[i].nz);
    }
    for (CObjPtCloud* c : fissures)
        delete c;
}

TEST(Fissures, TheCurvatureThresholdFollowsThePointDistance)
{
    const struct {
        float d, threshold;
    } cases[] = {{0.02f, 0.013f}, {0.04f, 0.013f}, {0.07f, 0.011f}, {0.1f, 0.009f}, {0.3f, 0.009f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CQNLCalcFissure::CurvatureThreshold(c.d), c.threshold, 1e-6f) << c.d;
}

TEST(MedialPoints, AThinEllipseGivesPointsAlongItsMajorAxisOnTheRegionsTop)
{
    CObjPtCloud outline = Ellipse(1.0f, 0.2f, 160);
    CObjPtCloud region = Region(1.0f, 0.2f, 0.02f, 0.0f, &Slope);
    CObjPtCloud medial;
    CQNLCalcFissure calc;
    calc.CalcMedialPoints(&region, &outline, &medial);
    ASSERT_GT(medial.GetNumPoints(), 20);
    float xmin = 1e9f, xmax = -1e9f;
    for (const CQNLPt& p : medial.m_Points) {
        EXPECT_LT(std::fabs(p.y), 0.03f);
        EXPECT_NEAR(p.z, Slope(p.x, p.y), 0.01f);
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    EXPECT_GT(xmax - xmin, 1.2f);
    for (const CQNLPt& p : outline.m_Points)
        ASSERT_EQ(p.state, 0) << "every outline point got its normal";
}

TEST(MedialPoints, ACircleHoldingAnotherOutlinePointOrWithoutRegionBelowGivesNone)
{
    CQNLCalcFissure calc;
    // A circle: every medial circle is the outline's own, centred on the middle.
    CObjPtCloud circle = Ellipse(1.0f, 1.0f, 60);
    CObjPtCloud region = Region(1.0f, 1.0f, 0.02f, 0.0f, &Slope);
    CObjPtCloud medial;
    calc.CalcMedialPoints(&region, &circle, &medial);
    ASSERT_GT(medial.GetNumPoints(), 0);
    for (const CQNLPt& p : medial.m_Points)
        EXPECT_LT(std::hypot(p.x, p.y), 0.05f);

    // One outline point pulled in to half the radius lies inside those circles.
    CObjPtCloud dented = Ellipse(1.0f, 1.0f, 60);
    dented.m_Points[30].x *= 0.5f;
    dented.m_Points[30].y *= 0.5f;
    CObjPtCloud dentedMedial;
    calc.CalcMedialPoints(&region, &dented, &dentedMedial);
    for (const CQNLPt& p : dentedMedial.m_Points)
        EXPECT_GT(std::hypot(p.x, p.y), 0.2f) << "no circle round the middle is empty";

    // No region point near the vertical line through the centre.
    CObjPtCloud ring = Region(1.0f, 1.0f, 0.02f, 0.3f, &Slope);
    CObjPtCloud none;
    calc.CalcMedialPoints(&ring, &circle, &none);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(Fissures, TheFilterDropsShortAndLowFissuresAndMergesTheRest)
{
    auto line = [](int n, float zFrom, float zTo) {
        auto* c = new CObjPtCloud;
        for (int i = 0; i < n; ++i)
            c->AddPoint(Pt(0.1f * i, 0.0f, zFrom + (zTo - zFrom) * i / (n - 1)));
        c->CalcBoundingBox();
        return c;
    };
    std::vector<CObjPtCloud*> fissures = {line(9, 2.0f, 2.0f), line(10, 2.0f, 2.0f), line(12, 0.0f, 0.5f),
                                          line(10, 0.0f, 1.5f)};
    CObjPtCloud equator = Ellipse(3.0f, 3.0f, 40, 1.0f);
    CObjPtCloud merged;
    CMonitorLogCapture log;
    CQNLCalcFissure calc;
    EXPECT_EQ(calc.FilterAndMergeFissures(fissures, &equator, &merged), 0);
    EXPECT_TRUE(fissures.empty());
    EXPECT_EQ(merged.GetNumPoints(), 20) << "the 10-point fissure above and the one reaching above the equator";
    EXPECT_TRUE(log.Has("1 of 4 Fissures too small")) << log.Text();
    EXPECT_TRUE(log.Has("1 of 3 Fissures too low")) << log.Text();
}
