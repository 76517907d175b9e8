// The distance engine of the comparison tools and its colour scales: signs, the kept smallest
// value, border feet, the kinds each measured kind is measured against, the per-point
// statistics, the segmented scale's boundaries and colours, and a real scan against itself.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <omp.h>

#include "analysis/inspection/CQNLColorScale.h"
#include "analysis/inspection/CQNLNominalDistances.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

CQNLPt At(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

std::unique_ptr<CObjPtCloud> Cloud(std::initializer_list<CQNLPt> points)
{
    auto cloud = std::make_unique<CObjPtCloud>();
    for (const CQNLPt& p : points)
        cloud->AddPoint(p);
    cloud->CalcBoundingBox();
    return cloud;
}

} // namespace

TEST(NominalDistances, SmallestSignedValueIsKeptAndCountedOncePerPoint)
{
    // Point 0 lies 0.2 inside the cylinder and 0.1 above the plane; point 1 reaches only the
    // plane; point 2 reaches nothing.
    CObjCylinder cylinder(1);
    cylinder.SetBaseCenter(0, 0, -5);
    cylinder.SetTopCenter(0, 0, 5);
    cylinder.SetRadius(1.0f);
    CObjPlane plane(2);
    plane.SetCenterPoint(0, 0, 0);
    plane.SetNormal(0, 0, 1);
    auto measured = Cloud({At(0.8f, 0, 0.1f), At(4, 0, 0.5f), At(40, 0, 30)});

    CQNLNominalDistances engine(1.0f);
    engine.Calculate({&cylinder, &plane}, {measured.get()});
    const std::vector<float>& d = engine.Lists()[0];
    ASSERT_EQ(d.size(), 3u);
    EXPECT_NEAR(d[0], -0.2f, 1e-5f);
    EXPECT_NEAR(d[1], 0.5f, 1e-5f);
    EXPECT_TRUE(engine.IsUndefined(d[2]));
    EXPECT_FLOAT_EQ(d[2], 3.0f) << "the undefined mark is the checking distance + 2";

    // Each defined point once, with its kept value.
    const CQNLDistanceStats& s = engine.Stats();
    EXPECT_EQ(s.count, 2);
    EXPECT_NEAR(s.maximum, 0.5f, 1e-5f);
    EXPECT_NEAR(s.minimum, -0.2f, 1e-5f);
    EXPECT_NEAR(s.Average(), 0.35f, 1e-5f);
    EXPECT_NEAR(s.Rms(), std::sqrt((0.04f + 0.25f) / 2.0f), 1e-5f);
}

TEST(NominalDistances, StatisticsStartFromTheFirstValueAndDivideNothingWhenEmpty)
{
    CQNLDistanceStats s;
    EXPECT_EQ(s.Average(), 0.0f);
    EXPECT_EQ(s.Rms(), 0.0f);
    s.Add(0.3f);
    s.Add(0.5f);
    EXPECT_FLOAT_EQ(s.minimum, 0.3f) << "all values positive: the minimum is not 0";
    EXPECT_FLOAT_EQ(s.maximum, 0.5f);
    CQNLDistanceStats negative;
    negative.Add(-0.4f);
    negative.Add(-0.1f);
    EXPECT_FLOAT_EQ(negative.maximum, -0.1f);
}

TEST(NominalDistances, MeshSignFollowsTheNormalAndBorderFeetGetNoDistance)
{
    CObjTriMesh sheet; // 10 x 10 squares in z = 0, facing +z, x and y from 0 to 10
    MakeSheet(sheet, 10, 10);
    auto measured = Cloud({At(5.2f, 5.3f, 0.3f), At(5.2f, 5.3f, -0.3f), At(10.4f, 5.0f, 0.1f), At(-0.2f, -0.2f, 0.0f)});
    for (bool ignoreBorder : {true, false}) {
        CQNLNominalDistances engine(1.0f);
        engine.m_bIgnoreBorderFeet = ignoreBorder;
        engine.Calculate({&sheet}, {measured.get()});
        const std::vector<float>& d = engine.Lists()[0];
        EXPECT_NEAR(d[0], 0.3f, 1e-5f);
        EXPECT_NEAR(d[1], -0.3f, 1e-5f);
        // Beyond the border edge and beyond the border corner.
        EXPECT_EQ(engine.IsUndefined(d[2]), ignoreBorder);
        EXPECT_EQ(engine.IsUndefined(d[3]), ignoreBorder);
        if (!ignoreBorder)
            EXPECT_NEAR(std::fabs(d[2]), std::hypot(0.4f, 0.1f), 1e-4f);
    }
}

TEST(NominalDistances, BorderFootCodes)
{
    const std::vector<unsigned char> border = {1, 1, 0};
    const int corners[3] = {0, 1, 2};
    struct Case {
        int code;
        bool border;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CQNLNominalDistances::IsBorderFoot(border, corners, c.code), c.border) << "code " << c.code;
}

TEST(NominalDistances, EachMeasuredKindMeetsItsNominalKindsOnly)
{
    CObjPlane plane(1);
    plane.SetCenterPoint(0, 0, 0);
    plane.SetNormal(0, 0, 1);
    CObjSphere sphere(2);
    sphere.SetCenterPoint(0, 0, 10);
    sphere.SetRadius(1.0f);
    // A nominal point list: a grid in z = 0.
    CObjPtCloud grid;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            grid.AddPoint(At(0.5f * i - 5, 0.5f * j - 5, 0));
    grid.CalcBoundingBox();

    CObjPointCloud indexed(4, true);
    indexed.AddPoint(0.1f, 0.2f, -0.3f);
    indexed.AddPoint(0, 0, 11.5f);
    auto list = Cloud({At(0.1f, 0.2f, -0.3f), At(0, 0, 11.5f)});
    CObjCylinder other(3); // not measured: a cylinder has no points
    CQNLNominalDistances engine(1.0f);
    engine.Calculate({&plane, &sphere, &grid}, {&indexed, list.get(), &other});
    // The indexed cloud meets the sphere but neither the plane nor the point list.
    EXPECT_TRUE(engine.IsUndefined(engine.Lists()[0][0]));
    EXPECT_NEAR(engine.Lists()[0][1], 0.5f, 1e-5f);
    // The point list meets the plane (-0.3) and the cloud (never negative): the plane wins.
    EXPECT_NEAR(engine.Lists()[1][0], -0.3f, 1e-4f);
    EXPECT_NEAR(engine.Lists()[1][1], 0.5f, 1e-5f);
    EXPECT_TRUE(engine.Lists()[2].empty());

    // Against the point list alone the values are never negative.
    CQNLNominalDistances cloudOnly(1.0f);
    cloudOnly.Calculate({&grid}, {list.get()});
    EXPECT_NEAR(cloudOnly.Lists()[0][0], 0.3f, 1e-3f);
    EXPECT_EQ(grid.m_Points[0].state, 0) << "the document's list keeps its point states";
}

TEST(NominalDistances, DegenerateCylinderIsSkipped)
{
    CObjCylinder cylinder(1);
    cylinder.SetBaseCenter(0, 0, 0);
    cylinder.SetTopCenter(0, 0, 0);
    cylinder.SetRadius(1.0f);
    auto measured = Cloud({At(1, 0, 0)});
    CQNLNominalDistances engine(2.0f);
    engine.Calculate({&cylinder}, {measured.get()});
    EXPECT_TRUE(engine.IsUndefined(engine.Lists()[0][0]));
    EXPECT_EQ(engine.Stats().count, 0);
}

TEST(ColorScale, ElevenSegmentsOverRangeAndTolerance)
{
    CQNLSegmentScale scale;
    scale.Build(1.0f, 0.1f, 11, true);
    const float expected[] = {1.0f, 0.775f, 0.55f, 0.325f, 0.1f, -0.1f, -0.325f, -0.55f, -0.775f, -1.0f};
    ASSERT_EQ(scale.Boundaries().size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(scale.Boundaries()[i], expected[i], 1e-6f) << i;
    struct Case {
        float v;
        int segment;
    } cases[] = {{1.01f, 0}, {1.0f, 1}, {0.5f, 3}, {0.1f, 5}, {0.0f, 5}, {-0.1f, 6}, {-1.0f, 10}, {-3.0f, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(scale.SegmentOf(c.v), c.segment) << c.v;
    EXPECT_EQ(scale.Colours()[5], (QnlRgb{0, 1, 0}));
    EXPECT_EQ(scale.Colours()[0], (QnlRgb{0.45f, 0, 0}));
    EXPECT_EQ(scale.Colours()[1], (QnlRgb{1, 0, 0}));
    EXPECT_EQ(scale.Colours()[4], (QnlRgb{1, 1, 0}));
    EXPECT_EQ(scale.Colours()[9], (QnlRgb{0, 0, 1}));
    EXPECT_EQ(scale.Colours()[10], (QnlRgb{0, 0, 0.45f}));
}

TEST(ColorScale, FiveSegmentsAndGreyEnds)
{
    CQNLSegmentScale scale;
    scale.Build(2.0f, 0.5f, 5, false);
    EXPECT_EQ(scale.Boundaries(), (std::vector<float>{2.0f, 0.5f, -0.5f, -2.0f}));
    const std::vector<QnlRgb> colours = {CQNLSegmentScale::kUndefinedGrey, {1, 0, 0}, {0, 1, 0}, {0, 1, 1},
                                         CQNLSegmentScale::kUndefinedGrey};
    EXPECT_EQ(scale.Colours(), colours);
}

TEST(ColorScale, ContinuousScales)
{
    EXPECT_EQ(QnlUnsignedScaleColor(0, 0, 8), (QnlRgb{1, 0, 0}));
    EXPECT_EQ(QnlUnsignedScaleColor(4, 0, 8), (QnlRgb{1, 1, 0}));
    EXPECT_EQ(QnlUnsignedScaleColor(8, 0, 8), (QnlRgb{0, 1, 0}));
    EXPECT_EQ(QnlUnsignedScaleColor(3, 3, 3), (QnlRgb{1, 1, 0})) << "all values equal: yellow";
    EXPECT_EQ(QnlSignedScaleColor(-2, -2, 6), (QnlRgb{0, 0, 1}));
    EXPECT_EQ(QnlSignedScaleColor(-1, -2, 6), (QnlRgb{0, 1, 1}));
    EXPECT_EQ(QnlSignedScaleColor(0, -2, 6), (QnlRgb{0, 1, 0}));
    EXPECT_EQ(QnlSignedScaleColor(3, -2, 6), (QnlRgb{1, 1, 0}));
    EXPECT_EQ(QnlSignedScaleColor(6, -2, 6), (QnlRgb{1, 0, 0}));
}

// The intraoral scan against itself with every vertex moved along its normal by a known
// Gaussian noise: the distances are the noise, so its statistics come back.
TEST(NominalDistances, RealScanWithKnownNoiseGivesTheNoiseStatistics)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh nominal;
    CQNLImportData importer;
    ASSERT_EQ(importer.ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &nominal), 0);
    nominal.CalcBoundingBox();
    nominal.CalcNormals();
    CObjPtCloud measured;
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    double sum2 = 0.0;
    float lo = 1e9f, hi = -1e9f;
    for (const CQNLPt& p : nominal.m_Points) {
        const float e = noise(random);
        measured.AddPoint(At(p.x + e * p.nx, p.y + e * p.ny, p.z + e * p.nz));
        sum2 += static_cast<double>(e) * e;
        lo = std::min(lo, e), hi = std::max(hi, e);
    }
    measured.CalcBoundingBox();
    CQNLNominalDistances engine(1.0f);
    engine.Calculate({&nominal}, {&measured});
    const CQNLDistanceStats& s = engine.Stats();
    // Border vertices get no distance; nearly all others do.
    EXPECT_GT(s.count, static_cast<int>(0.95 * measured.GetNumPoints()));
    const double rms = std::sqrt(sum2 / measured.GetNumPoints());
    EXPECT_NEAR(s.Rms(), rms, 0.1 * rms);
    EXPECT_NEAR(s.Average(), rms * std::sqrt(2.0 / M_PI), 0.1 * rms);
    EXPECT_LE(s.maximum, hi + 1e-4f);
    EXPECT_GE(s.minimum, lo - 1e-4f);
    EXPECT_GT(s.maximum, 0.02f);
    EXPECT_LT(s.minimum, -0.02f);

    // The mesh pass runs in parallel; one thread gives the same lists.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    CQNLNominalDistances serial(1.0f);
    serial.Calculate({&nominal}, {&measured});
    omp_set_num_threads(threads);
    EXPECT_EQ(serial.Lists(), engine.Lists());
}
