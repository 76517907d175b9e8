// Sharp-edge detection: the average point distance, normals and quadric curvature with their
// histograms, and edges traced along a folded sheet of points and on real clouds (a scanned
// figure with normals and the vertices of a dental scan), identical on any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>
#include <vector>

#include "analysis/CQNLSharpEdgeDetection.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

using Detection = CQNLSharpEdgeDetection;

// Points of an nx x ny grid of the spacing in the plane z = 0, from the origin.
void FillGrid(CObjPointCloud& cloud, int nx, int ny, float spacing)
{
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            cloud.AddPoint(static_cast<float>(i) * spacing, static_cast<float>(j) * spacing, 0.0f);
    cloud.CalcBoundingBox();
}

// A roof of two planes of slope 0.5 meeting at the ridge x = 0 (|x| <= 1.5, |y| <= 2), points
// 0.05 apart with a small fixed ripple so that the faces are not exact planes.
void FillRoof(CObjPointCloud& cloud)
{
    for (int j = -40; j <= 40; ++j)
        for (int i = -30; i <= 30; ++i) {
            const float x = 0.05f * static_cast<float>(i), y = 0.05f * static_cast<float>(j);
            const float ripple = 0.002f * static_cast<float>(((i * 7 + j * 13) % 5) - 2);
            cloud.AddPoint(x, y, -0.5f * std::fabs(x) + ripple);
        }
    cloud.CalcBoundingBox();
}

// The steps of the tool dialog: curvature with 4.5 average distances, pre-segmentation 85 %,
// edges at the fine percentage with track radius 4.5 and correction radius 3 distances.
int RunDialogSteps(Detection& d, const CObjPointCloud& cloud, int finePercent, float& distance)
{
    d.LoadCloud(&cloud);
    distance = d.AveragePointDistance();
    d.CalcCurvature(4.5f * distance);
    d.FilterHistogram(85);
    return d.DetectEdges(d.HistogramValue(finePercent), 4.5f * distance, 3.0f * distance);
}

} // namespace

TEST(SharpEdges, AveragePointDistanceExactOrSampledAndCached)
{
    struct Case {
        int nx, ny;
        float spacing;
        float expected;
    };
    // 0 and 1 point: -1. A 10 x 10 grid uses the exact one-sided search, a 30 x 30 one 500
    // samples through the hash grid; both find the spacing.
    const Case cases[] = {{0, 0, 1.0f, -1.0f}, {1, 1, 1.0f, -1.0f}, {10, 10, 1.0f, 1.0f}, {30, 30, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        CObjPointCloud cloud(0, true);
        FillGrid(cloud, c.nx, c.ny, c.spacing);
        CMonitorLogCapture log;
        Detection d;
        d.LoadCloud(&cloud);
        EXPECT_FLOAT_EQ(d.AveragePointDistance(), c.expected) << c.nx;
        EXPECT_TRUE(log.Has("avg. Pointdistance: ")) << log.Text();
        EXPECT_EQ(d.GetCloud()->GetHashGrid(), nullptr) << "the sampling grid is deleted";
        // Cached: moving the points changes nothing.
        for (auto* p : d.GetCloud()->m_Points)
            p->x *= 3.0f;
        EXPECT_FLOAT_EQ(d.AveragePointDistance(), c.expected) << c.nx;
    }
    // The last point in list order never contributes: two close points then a far one.
    CObjPointCloud three(0, true);
    three.AddPoint(0, 0, 0);
    three.AddPoint(0.4f, 0, 0);
    three.AddPoint(0.4f, 0.3f, 0);
    three.CalcBoundingBox();
    Detection d;
    d.LoadCloud(&three);
    // b = sqrt(0.4 x 0.3 / 3) = 0.2, limit 0.4: only 0.4 -> 0.3 (the second point's) counts.
    EXPECT_FLOAT_EQ(d.AveragePointDistance(), 0.3f);
}

TEST(SharpEdges, QuadricCurvatureOfASphereAndTheFlatCounters)
{
    // Fibonacci points on a sphere of radius 2: |H| = 1/2 everywhere.
    CObjPointCloud sphere(0, true);
    const int n = 4000;
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / n, rho = std::sqrt(1.0 - z * z), phi = golden * i;
        sphere.AddPoint(static_cast<float>(2 * rho * std::cos(phi)), static_cast<float>(2 * rho * std::sin(phi)),
                        static_cast<float>(2 * z));
    }
    sphere.CalcBoundingBox();
    CMonitorLogCapture log;
    Detection d;
    d.LoadCloud(&sphere);
    const float distance = d.AveragePointDistance();
    d.CalcCurvature(4.5f * distance);
    for (int i = 0; i < d.PointCount(); ++i) {
        float x, y, z, c;
        ASSERT_EQ(d.GetPointInfo(i, x, y, z, c), 0);
        EXPECT_NEAR(c, 0.5f, 0.02f) << i;
    }
    float x, y, z, c;
    EXPECT_EQ(d.GetPointInfo(n, x, y, z, c), -1);
    // Percentile 0 and 100 of the filtered histogram: its ends.
    d.FilterHistogram(0);
    EXPECT_EQ(d.HistogramValue(0), 0.0f) << "the curvature histogram starts at 0";
    EXPECT_GT(d.HistogramValue(100), 0.49f);
    EXPECT_TRUE(log.Has("Points having not enough neigbours for nrv-calculation: 0\n")) << log.Text();
    EXPECT_TRUE(log.Has("*** Calculate Curvature: ")) << log.Text();

    // A flat grid: every point's neighbours lie on one plane -> no normal, curvature -1; with
    // a radius that reaches fewer than 6 points: not enough neighbours.
    CObjPointCloud flat(0, true);
    FillGrid(flat, 20, 20, 0.1f);
    struct Case {
        float radius;
        const char* line;
    };
    for (const Case& k : {Case{0.45f, "Points having all neigbours on one plane (Scanline): 400\n"},
                          Case{0.105f, "Points having not enough neigbours for nrv-calculation: 400\n"}}) {
        CMonitorLogCapture flatLog;
        Detection f;
        f.LoadCloud(&flat);
        f.CalcCurvature(k.radius);
        EXPECT_TRUE(flatLog.Has(k.line)) << flatLog.Text();
        EXPECT_TRUE(flatLog.Has("Points where calculation of curvature failed: 0\n")) << flatLog.Text();
        EXPECT_EQ(f.GetCloud()->m_Points[210]->nx, -10.0f);
        EXPECT_EQ(f.GetCloud()->m_Points[210]->curvature, -1.0f);
        // Nothing reaches a threshold above the largest curvature: no edge.
        EXPECT_EQ(f.DetectEdges(1.0f, 0.45f, 0.3f), 0);
        EXPECT_EQ(f.EdgeCount(), 0);
    }
}

TEST(SharpEdges, RoofRidgeIsTracedAlongItsLengthAndCorrectedOntoIt)
{
    CObjPointCloud roof(0, true);
    FillRoof(roof);
    Detection d;
    float distance = 0.0f;
    const int largest = RunDialogSteps(d, roof, 50, distance);
    EXPECT_NEAR(distance, 0.05f, 0.005f);
    ASSERT_GT(d.EdgeCount(), 0);
    ASSERT_GE(largest, 20) << "the 4 mm ridge in one edge";
    for (int e = 0; e < d.EdgeCount(); ++e) {
        const auto* edge = d.GetEdge(e);
        if (edge->GetNumPoints() != largest)
            continue;
        float yMin = 10.0f, yMax = -10.0f;
        for (const auto* p : edge->m_Points) {
            // On the ridge line x = 0, z = 0: the side planes near the ridge come from normals
            // whose fits reach over it, so their crossing lies a little below it.
            EXPECT_LT(std::fabs(p->x), 0.02f);
            EXPECT_LT(std::fabs(p->z), 0.04f);
            yMin = std::min(yMin, p->y);
            yMax = std::max(yMax, p->y);
            EXPECT_EQ(p->state, -1) << "edge points are new points";
        }
        EXPECT_GT(yMax - yMin, 3.0f);
        // In polyline order: y runs one way.
        const auto& pts = edge->m_Points;
        const float sign = pts.back()->y > pts.front()->y ? 1.0f : -1.0f;
        for (size_t i = 1; i < pts.size(); ++i)
            EXPECT_GT(sign * (pts[i]->y - pts[i - 1]->y), 0.0f) << i;
    }
    // The working cloud's points are marked: a start point and points taken into edges.
    int starts = 0, taken = 0;
    for (const auto* p : d.GetCloud()->m_Points) {
        starts += p->state == -5;
        taken += p->state == -4;
    }
    EXPECT_EQ(starts, d.EdgeCount());
    EXPECT_GE(taken, largest - 1);
    d.ClearEdges();
    EXPECT_EQ(d.EdgeCount(), 0);
}

TEST(SharpEdges, RealCloudsGiveEdgesOnTheirPointsOnAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPointCloud kitten(0, true), lower(0, true);
    ASSERT_EQ(CQNLImportData(1).ReadASCIIPoints(SharedDataPath("general/kitten_normals.xyz"), &kitten), 0);
    kitten.CalcBoundingBox();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &scan), 0);
    for (const CQNLPt& v : scan.m_Points)
        lower.AddPoint(v.x, v.y, v.z);
    lower.CalcBoundingBox();
    for (const CObjPointCloud* cloud : {&kitten, &lower}) {
        std::vector<std::vector<float>> runs;
        for (int threads : {1, omp_get_max_threads()}) {
            omp_set_num_threads(threads);
            Detection d;
            float distance = 0.0f;
            const int largest = RunDialogSteps(d, *cloud, 50, distance);
            ASSERT_GT(largest, 2) << cloud->GetNumPoints();
            std::vector<float> result;
            for (int i = 0; i < d.PointCount(); ++i) {
                float x, y, z, c;
                d.GetPointInfo(i, x, y, z, c);
                result.push_back(c);
            }
            // Edge points stay on the cloud: nearly all within the correction radius of a
            // point (the crossing of two steep side planes can lie a little farther), none far.
            int points = 0, near = 0;
            for (int e = 0; e < d.EdgeCount(); ++e)
                for (const auto* p : d.GetEdge(e)->m_Points) {
                    result.insert(result.end(), {p->x, p->y, p->z});
                    float nearest = 1e30f;
                    for (const auto* q : d.GetCloud()->m_Points)
                        nearest = std::min(nearest, std::hypot(p->x - q->x, p->y - q->y, p->z - q->z));
                    EXPECT_LT(nearest, 10.0f * distance);
                    ++points;
                    near += nearest < 3.0f * distance;
                }
            EXPECT_GE(near * 10, points * 9) << near << " of " << points;
            runs.push_back(result);
        }
        omp_set_num_threads(omp_get_num_procs());
        EXPECT_EQ(runs[0], runs[1]) << "same curvatures and edges on 1 and all threads";
    }
}
