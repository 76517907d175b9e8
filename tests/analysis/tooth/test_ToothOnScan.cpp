// The tooth analysis on a real intraoral scan: a tooth cut from the segmented upper arch by its
// face labels and turned so that the arch's occlusal normal is +z. Its axis (mesh and cloud)
// stands within 15 degrees of that normal, its equator is a closed line round the crown on its
// surface, and its fissures lie on the crown above the equator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/tooth/CQNLCalcAxis.h"
#include "analysis/tooth/CQNLCalcEquator.h"
#include "analysis/tooth/CQNLCalcFissure.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/analysis/tooth/LabelledTooth.h"
#include "tests/support/TestSupport.h"

namespace {

const CObjTriMesh& Tooth()
{
    static CObjTriMesh tooth;
    static const bool ok = labelled_tooth::CutLargestTooth(tooth);
    EXPECT_TRUE(ok) << "the labelled scan could not be cut";
    return tooth;
}

float DegreesFromUp(const float* d)
{
    return std::acos(std::fabs(d[2]) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) * 57.29578f;
}

// The equator closes round the crown: consecutive points near each other, most points on the
// surface, and it turns once round the axis.
void ExpectClosedEquatorOnTooth(const CObjPtCloud& equator, CObjTriMesh& surface, float onShare)
{
    ASSERT_EQ(equator.GetNumPoints(), 200);
    surface.UpdateMeshGrid(3.0f * surface.GetAverageEdgeLength());
    const int n = equator.GetNumPoints();
    float cx = 0, cy = 0;
    for (const CQNLPt& p : equator.m_Points)
        cx += p.x / n, cy += p.y / n;
    double turn = 0;
    int onSurface = 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& a = equator.m_Points[static_cast<size_t>(i)];
        const CQNLPt& b = equator.m_Points[static_cast<size_t>((i + 1) % n)];
        EXPECT_LT(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)), 1.5f);
        const float P[3] = {a.x, a.y, a.z};
        float foot[3];
        onSurface += surface.ProjectPoint(P, 0.5f, foot) != nullptr;
        double d = std::atan2(b.y - cy, b.x - cx) - std::atan2(a.y - cy, a.x - cx);
        d = d > 3.14159 ? d - 6.28318 : d < -3.14159 ? d + 6.28318 : d;
        turn += d;
    }
    EXPECT_NEAR(std::fabs(turn), 6.28318, 0.01) << "once round";
    // The scan has no surface where the crown touches its neighbours: the line spans the gaps.
    EXPECT_GE(onSurface, onShare * n);
}

} // namespace

TEST(ToothOnScan, AxisAndEquatorOfTheCrownAsMeshAndAsCloud)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh(Tooth());
    ASSERT_GT(mesh.GetNumTriangles(), 1000);
    CObjPtCloud cloud;
    cloud.m_Points = mesh.m_Points;
    cloud.CalcBoundingBox();
    float point[3], dir[3];
    CQNLCalcAxis axis;
    ASSERT_EQ(axis.CalcAxisOfMesh(&mesh, point, dir), 0);
    EXPECT_LE(DegreesFromUp(dir), 15.001f);
    ASSERT_EQ(axis.CalcAxisOfCloud(&cloud, point, dir), 0);
    EXPECT_LE(DegreesFromUp(dir), 15.001f);

    CQNLCalcEquator calc;
    CObjPtCloud fromMesh, fromCloud;
    ASSERT_EQ(calc.CalcEquatorOfMesh(&mesh, &fromMesh, point, dir, 0), 0);
    EXPECT_LE(DegreesFromUp(dir), 15.0f) << "the insertion direction of the crown";
    // The mesh's profiles give no closed track on this crown: the section 3.5 mm below its top
    // stands in, its open contour closed across the contact gaps.
    ExpectClosedEquatorOnTooth(fromMesh, mesh, 0.6f);
    ASSERT_EQ(calc.CalcEquatorOfCloud(&cloud, &fromCloud, point, dir, 0), 0);
    ExpectClosedEquatorOnTooth(fromCloud, mesh, 0.85f);
}

TEST(ToothOnScan, FissuresOfTheCrownLieAboveItsEquator)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh(Tooth());
    ASSERT_GT(mesh.GetNumTriangles(), 1000);
    CQNLCalcEquator equatorCalc;
    CObjPtCloud equator;
    float point[3], dir[3];
    ASSERT_EQ(equatorCalc.CalcEquatorOfMesh(&mesh, &equator, point, dir, 0), 0);
    CQNLCalcFissure calc;
    std::vector<CObjPtCloud*> fissures;
    ASSERT_EQ(calc.CalcMeshFissures(&mesh, fissures), 0);
    CObjPtCloud merged;
    calc.FilterAndMergeFissures(fissures, &equator, &merged);
    ASSERT_GE(merged.GetNumPoints(), 10);
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    mesh.UpdateMeshGrid(3.0f * mesh.GetAverageEdgeLength());
    for (const CQNLPt& p : merged.m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float foot[3];
        EXPECT_NE(mesh.ProjectPoint(P, 0.3f, foot), nullptr) << "on the crown";
        EXPECT_GT(p.z, b[4] + 0.5f * (b[5] - b[4])) << "in the upper half of the crown";
    }
}
