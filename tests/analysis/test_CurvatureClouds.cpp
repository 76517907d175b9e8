// Point-cloud curvature copies: the hash grid's radius queries, normals and curvature by
// normal variation, smoothing, and the curvature plot's histograms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <omp.h>
#include <random>
#include <vector>

#include "analysis/CQNLCurvaturePlot.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

using CurvPoint = CQNLCurvaturePlot::CurvPoint;

void AddPoints(CPointCloud<CurvPoint>& cloud, const std::vector<std::array<float, 3>>& pts)
{
    for (const auto& p : pts)
        cloud.m_Points.push_back(new CurvPoint(p[0], p[1], p[2]));
    cloud.CalcBoundingBox();
}

std::vector<CurvPoint*> BruteForce(const CPointCloud<CurvPoint>& cloud, const float* q, float r)
{
    std::vector<CurvPoint*> out;
    for (CurvPoint* p : cloud.m_Points) {
        const float dx = p->x - q[0], dy = p->y - q[1], dz = p->z - q[2];
        if (r * r > dx * dx + dy * dy + dz * dz)
            out.push_back(p);
    }
    return out;
}

// Evenly spread points on the sphere of radius R (Fibonacci spiral).
void FillSphere(CObjPointCloud& cloud, int n, float R)
{
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / n, rho = std::sqrt(1.0 - z * z), phi = golden * i;
        cloud.AddPoint(static_cast<float>(R * rho * std::cos(phi)), static_cast<float>(R * rho * std::sin(phi)),
                       static_cast<float>(R * z));
    }
    cloud.CalcBoundingBox();
}

uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The bits of every point's normal and curvature, point after point.
std::vector<uint32_t> NormalAndCurvatureBits(const CPointCloud<CurvPoint>& cloud)
{
    std::vector<uint32_t> bits;
    for (const CurvPoint* p : cloud.m_Points)
        for (float v : {p->nx, p->ny, p->nz, p->curvature})
            bits.push_back(Bits(v));
    return bits;
}

// The smoothing rule written out plainly: in every pass each listed point with at least 6
// neighbours, at least 6 of them valid, takes the mean of the valid ones' values of the pass
// before; its new values, in list order.
std::vector<float> SmoothedByTheRule(const std::vector<CurvPoint*>& points, int passes)
{
    std::vector<float> next(points.size());
    for (int j = 0; j < passes; ++j) {
        for (size_t i = 0; i < points.size(); ++i) {
            float sum = 0.0f;
            int valid = 0;
            for (const CurvPoint* q : points[i]->neighbours)
                if (q->curvature >= 0.0f) {
                    sum += q->curvature;
                    ++valid;
                }
            next[i] = points[i]->neighbours.size() >= 6 && valid >= 6 ? sum / static_cast<float>(valid)
                                                                       : points[i]->curvature;
        }
        for (size_t i = 0; i < points.size(); ++i)
            points[i]->curvature = next[i];
    }
    return next;
}

}  // namespace

TEST(CurvatureHashGrid, RadiusQueriesMatchBruteForceInCellOrder)
{
    CPointCloud<CurvPoint> cloud;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3.0f, 5.0f);
    std::vector<std::array<float, 3>> pts;
    for (int i = 0; i < 2000; ++i)
        pts.push_back({u(rng), u(rng), u(rng)});
    AddPoints(cloud, pts);
    CPointCloudHashGrid<CurvPoint>* grid = cloud.CreateHashGrid(0.5f);
    ASSERT_EQ(grid, cloud.GetHashGrid());
    int nx, ny, nz;
    grid->GetCellCounts(nx, ny, nz);
    EXPECT_EQ(nx, 16);
    for (float r : {0.1f, 0.25f, 0.7f}) {
        for (int k = 0; k < 50; ++k) {
            const float q[3] = {pts[k][0], pts[k][1], pts[k][2]};
            std::vector<CurvPoint*> found;
            grid->FindNeighbours(q[0], q[1], q[2], found, r);
            std::vector<CurvPoint*> expect = BruteForce(cloud, q, r);
            ASSERT_EQ(found.size(), expect.size());
            // The query point itself is among the results.
            EXPECT_NE(std::find(found.begin(), found.end(), cloud.m_Points[k]), found.end());
            // Within a cell in insertion order: pointers of one cell ascend (allocation order).
            std::sort(found.begin(), found.end());
            std::sort(expect.begin(), expect.end());
            EXPECT_EQ(found, expect);
        }
    }
    // The result is appended to, not cleared.
    std::vector<CurvPoint*> found(1, nullptr);
    grid->FindNeighbours(pts[0][0], pts[0][1], pts[0][2], found, 0.3f);
    EXPECT_EQ(found.front(), nullptr);
}

TEST(CurvatureHashGrid, BorderCases)
{
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> points;
        float cell;
        std::array<float, 3> query;
        float radius;
        size_t expected;
    };
    const std::vector<Case> cases = {
        // Flat along z: one cell on that axis, all points found.
        {"flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0.5f, {0.5f, 0.5f, 0}, 1.0f, 4},
        // Extent 2 = 4 cells of 0.5: the point on the maximum face falls into the last cell.
        {"max face", {{0, 0, 0}, {2, 2, 2}}, 0.5f, {2, 2, 2}, 0.1f, 1},
        // A centre outside the box scans the border cells, but keeps the radius.
        {"outside hit", {{0, 0, 0}, {1, 1, 1}}, 0.5f, {-0.5f, 0, 0}, 0.6f, 1},
        {"outside miss", {{0, 0, 0}, {1, 1, 1}}, 0.5f, {-0.5f, 0, 0}, 0.4f, 0},
        // Strictly within: a point exactly at the radius is not found.
        {"strict", {{0, 0, 0}, {1, 0, 0}}, 2.0f, {0, 0, 0}, 1.0f, 1},
        // 130 cells along x: cells 0, 64 and 128 share a bucket and are told apart.
        {"bucket alias", {{0, 0, 0}, {64.2f, 0, 0}, {128.2f, 0, 0}, {130, 0, 0}}, 1.0f, {64.2f, 0, 0}, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointCloud<CurvPoint> cloud;
        AddPoints(cloud, c.points);
        const CPointCloudHashGrid<CurvPoint>* grid = cloud.CreateHashGrid(c.cell);
        std::vector<CurvPoint*> found;
        grid->FindNeighbours(c.query[0], c.query[1], c.query[2], found, c.radius);
        EXPECT_EQ(found.size(), c.expected);
    }
}

TEST(CurvatureClouds, SparseAndFlatPointsAreCountedAndLogged)
{
    // A cluster of 5 points (too few), far away a flat patch of 9 points (one plane), far
    // away again a bent patch (valid).
    CPointCloud<CurvPoint> cloud;
    std::vector<std::array<float, 3>> pts;
    for (int i = 0; i < 5; ++i)
        pts.push_back({0.1f * i, 0, 0});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts.push_back({20 + 0.2f * i, 0.2f * j, 0});
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            pts.push_back({40 + 0.2f * i, 0.2f * j, 0.3f * (0.04f * (i * i + j * j))});
    AddPoints(cloud, pts);
    CTemplatePointCloudFunc<CurvPoint> func;
    CMonitorLogCapture log;
    func.CalcNormalsAndCurvature(&cloud, 1.0f);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(cloud.m_Points[i]->nx, -10.0f) << i;
        EXPECT_EQ(cloud.m_Points[i]->curvature, -1.0f) << i;
    }
    for (size_t i = 14; i < pts.size(); ++i)
        EXPECT_GT(cloud.m_Points[i]->curvature, 0.0f) << i;
    EXPECT_EQ(cloud.GetHashGrid(), nullptr);
    const size_t a = log.Text().find("Average neighbours per point: ");
    const size_t b = log.Text().find("Points having not enough neigbours for nrv-calculation: 5\n");
    const size_t c = log.Text().find("Points having all neigbours on one plane (Scanline): 9\n");
    const size_t d = log.Text().find("Points where calculation of curvature failed: 0\n");
    const size_t e = log.Text().find("Average curvature (just valid points): ");
    const size_t f = log.Text().find("*** Calculate Curvature: ");
    ASSERT_NE(f, std::string::npos);
    EXPECT_TRUE(a < b && b < c && c < d && d < e && e < f) << log.Text();

    // No smoothing pass: only the range of the valid values.
    std::vector<float> before;
    for (const CurvPoint* p : cloud.m_Points)
        before.push_back(p->curvature);
    float lowest = 0, highest = 0;
    func.SmoothCurvature(&cloud, 0, lowest, highest);
    const float minValid = *std::min_element(before.begin() + 14, before.end());
    const float maxValid = *std::max_element(before.begin() + 14, before.end());
    EXPECT_EQ(lowest, minValid);
    EXPECT_EQ(highest, maxValid);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(cloud.m_Points[i]->curvature, before[i]);
}

TEST(CurvatureClouds, OppositeNormalsCountAsTheSameLine)
{
    CTemplatePointCloudFunc<CurvPoint> func;
    CurvPoint p(0, 0, 0), q(1, 0, 0), flipped(1, 0, 0);
    p.nz = 1;
    q.nx = 0.6f;
    q.nz = 0.8f;
    flipped.nx = -0.6f;
    flipped.nz = -0.8f;
    float a = 0, b = 0;
    ASSERT_EQ(func.EstimateCurvature({&q}, p, 1e-4f, a), 0);
    ASSERT_EQ(func.EstimateCurvature({&flipped}, p, 1e-4f, b), 0);
    EXPECT_FLOAT_EQ(a, b);
    EXPECT_NEAR(a, std::sqrt(0.36f + 0.04f), 1e-6f);
    // The point itself (distance 0) and points without normal are no usable neighbours.
    CurvPoint none(2, 0, 0);
    none.nx = -10;
    EXPECT_EQ(func.EstimateCurvature({&p, &none}, p, 1e-4f, a), 1);
    EXPECT_EQ(a, -1.0f);
}

TEST(CurvaturePlot, SphereCurvatureAndHistograms)
{
    const float R = 5.0f;
    CObjPointCloud sphere(0, true);
    FillSphere(sphere, 6000, R);
    CQNLCurvaturePlot plot;
    const float spacing = plot.LoadCloud(&sphere);
    ASSERT_GT(spacing, 0.0f);
    ASSERT_EQ(plot.PointCount(), 6000);
    plot.Calculate(6.0f * spacing);
    // Normal change per unit length on a sphere is 1 / R.
    int valid = 0;
    for (int i = 0; i < plot.PointCount(); ++i) {
        float x, y, z, k;
        ASSERT_EQ(plot.GetPointInfo(i, x, y, z, k), 0);
        if (k < 0)
            continue;
        ++valid;
        EXPECT_NEAR(k, 1.0f / R, 0.02f);
    }
    EXPECT_EQ(valid, 6000);
    float x, y, z, k;
    EXPECT_EQ(plot.GetPointInfo(6000, x, y, z, k), -1);
    const float lo = plot.HistogramValue(0), hi = plot.HistogramValue(100);
    EXPECT_LE(lo, plot.HistogramValue(50));
    EXPECT_LE(plot.HistogramValue(50), hi);
    float minimum = 1e9f, maximum = -1e9f;
    for (int i = 0; i < plot.PointCount(); ++i) {
        plot.GetPointInfo(i, x, y, z, k);
        minimum = std::min(minimum, k);
        maximum = std::max(maximum, k);
    }
    EXPECT_EQ(lo, minimum);
    EXPECT_EQ(hi, maximum);
    plot.FilterHistogram(0);
    EXPECT_EQ(plot.SmoothedHistogramValue(0), lo);
    EXPECT_EQ(plot.SmoothedHistogramValue(100), hi);
    plot.FilterHistogram(100);
    EXPECT_EQ(plot.SmoothedHistogramValue(0), hi);

    // A second run with the same radius gives the same values.
    std::vector<float> first;
    for (int i = 0; i < plot.PointCount(); ++i) {
        plot.GetPointInfo(i, x, y, z, k);
        first.push_back(k);
    }
    plot.Calculate(6.0f * spacing);
    for (int i = 0; i < plot.PointCount(); ++i) {
        plot.GetPointInfo(i, x, y, z, k);
        ASSERT_EQ(k, first[i]);
    }
}

TEST(CurvaturePlot, NoValidPointGivesTheRangeMinusOneToZero)
{
    CObjPointCloud line(0, true);
    for (int i = 0; i < 20; ++i)
        line.AddPoint(0.1f * i, 0, 0);
    line.CalcBoundingBox();
    CQNLCurvaturePlot plot;
    plot.LoadCloud(&line);
    plot.Calculate(1.0f);
    EXPECT_EQ(plot.HistogramValue(0), -1.0f);
    EXPECT_EQ(plot.HistogramValue(100), 0.0f);
}

TEST(CurvatureHashGrid, QueriesAnswerTheSameAfterACellIsHandedOutForChanges)
{
    CPointCloud<CurvPoint> cloud;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 4.0f);
    std::vector<std::array<float, 3>> pts;
    for (int i = 0; i < 3000; ++i)
        pts.push_back({u(rng), u(rng), 0.3f * u(rng)});
    AddPoints(cloud, pts);
    CPointCloudHashGrid<CurvPoint>* grid = cloud.CreateHashGrid(0.4f);
    std::vector<std::vector<CurvPoint*>> before;
    for (int k = 0; k < 200; ++k) {
        before.emplace_back();
        grid->FindNeighbours(pts[k][0], pts[k][1], pts[k][2], before.back(), 0.35f);
    }
    // A point filed by hand into the cell of the origin is found from then on, and every other
    // answer stays the same, in the same order.
    CurvPoint extra(0.05f, 0.05f, 0.05f);
    grid->GetCell(0, 0, 0)->points.push_back(&extra);
    std::vector<CurvPoint*> near;
    grid->FindNeighbours(0.0f, 0.0f, 0.0f, near, 0.1f);
    EXPECT_NE(std::find(near.begin(), near.end(), &extra), near.end());
    for (int k = 0; k < 200; ++k) {
        std::vector<CurvPoint*> after;
        grid->FindNeighbours(pts[k][0], pts[k][1], pts[k][2], after, 0.35f);
        after.erase(std::remove(after.begin(), after.end(), &extra), after.end());
        ASSERT_EQ(after, before[static_cast<size_t>(k)]) << k;
    }
}

TEST(CurvatureClouds, ScanNormalsCurvatureAndSmoothingBitForBitOnAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &mesh), 0);
    CObjPointCloud vertices(0, true);
    for (const CQNLPt& p : mesh.m_Points)
        vertices.AddPoint(p.x, p.y, p.z);
    vertices.CalcBoundingBox();
    const float r = 3.0f * vertices.GetAvgPointDistance();
    CTemplatePointCloudFunc<CurvPoint> func;
    CPointCloud<CurvPoint> serial, parallel;
    func.CreatePointCloud(&vertices, &serial);
    func.CreatePointCloud(&vertices, &parallel);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    func.CalcNormalsAndCurvature(&serial, r);
    omp_set_num_threads(std::max(4, omp_get_num_procs()));
    func.CalcNormalsAndCurvature(&parallel, r);
    ASSERT_EQ(NormalAndCurvatureBits(serial), NormalAndCurvatureBits(parallel));

    // Five passes on all threads match the rule applied point by point on a copy of the values.
    std::vector<float> unsmoothed;
    for (const CurvPoint* p : parallel.m_Points)
        unsmoothed.push_back(p->curvature);
    float lowest = 0, highest = 0;
    func.SmoothCurvature(&parallel, 5, lowest, highest);
    std::vector<float> smoothed;
    for (const CurvPoint* p : parallel.m_Points)
        smoothed.push_back(p->curvature);
    omp_set_num_threads(1);
    float lowest1 = 0, highest1 = 0;
    func.SmoothCurvature(&serial, 5, lowest1, highest1);
    omp_set_num_threads(threads);
    ASSERT_EQ(NormalAndCurvatureBits(serial), NormalAndCurvatureBits(parallel));
    EXPECT_EQ(Bits(lowest), Bits(lowest1));
    EXPECT_EQ(Bits(highest), Bits(highest1));
    for (size_t i = 0; i < unsmoothed.size(); ++i)
        parallel.m_Points[i]->curvature = unsmoothed[i];
    const std::vector<float> rule = SmoothedByTheRule(parallel.m_Points, 5);
    int changed = 0;
    for (size_t i = 0; i < rule.size(); ++i) {
        ASSERT_EQ(Bits(smoothed[i]), Bits(rule[i])) << i;
        changed += smoothed[i] != unsmoothed[i];
    }
    EXPECT_GT(changed, static_cast<int>(rule.size()) / 2);
    float smallestValid = highest;
    for (const float v : rule)
        if (v >= 0.0f)
            smallestValid = std::min(smallestValid, v);
    EXPECT_EQ(lowest, smallestValid);
    EXPECT_EQ(highest, *std::max_element(rule.begin(), rule.end()));

    // A cloud of every third point (not owning them): its lists refer to points outside it,
    // which keep their values while its own points follow the rule.
    CPointCloud<CurvPoint> part;
    part.m_bOwnsPoints = false;
    for (size_t i = 0; i < serial.m_Points.size(); i += 3)
        part.m_Points.push_back(serial.m_Points[i]);
    std::vector<float> before;
    for (const CurvPoint* p : serial.m_Points)
        before.push_back(p->curvature);
    func.SmoothCurvature(&part, 2, lowest, highest);
    std::vector<float> partValues;
    for (const CurvPoint* p : part.m_Points)
        partValues.push_back(p->curvature);
    for (size_t i = 0; i < serial.m_Points.size(); ++i) {
        if (i % 3 != 0) {
            ASSERT_EQ(Bits(serial.m_Points[i]->curvature), Bits(before[i])) << i;
        }
        serial.m_Points[i]->curvature = before[i];
    }
    const std::vector<float> partRule = SmoothedByTheRule(part.m_Points, 2);
    for (size_t i = 0; i < partRule.size(); ++i)
        ASSERT_EQ(Bits(partValues[i]), Bits(partRule[i])) << i;
}

// The smoothing follows the neighbour lists as they stand when it runs, also when a caller
// changed them after the normal estimate: a list reordered, a list cut short, a list that
// names another point, and values that vary from point to point.
TEST(CurvatureClouds, SmoothingFollowsListsChangedAfterTheEstimate)
{
    CObjPointCloud sphere(0, true);
    FillSphere(sphere, 3000, 5.0f);
    CTemplatePointCloudFunc<CurvPoint> func;
    CPointCloud<CurvPoint> cloud;
    func.CreatePointCloud(&sphere, &cloud);
    func.CalcNormalsAndCurvature(&cloud, 6.0f * cloud.AveragePointDistance());
    std::vector<CurvPoint*>& pts = cloud.m_Points;
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i]->curvature = static_cast<float>(i % 17) * 0.01f;
    ASSERT_GE(pts[10]->neighbours.size(), 8u);
    std::reverse(pts[10]->neighbours.begin(), pts[10]->neighbours.end());
    pts[20]->neighbours.resize(6);
    pts[30]->neighbours[2] = pts[2999];
    std::vector<float> start;
    for (const CurvPoint* p : pts)
        start.push_back(p->curvature);
    float lowest = 0, highest = 0;
    func.SmoothCurvature(&cloud, 3, lowest, highest);
    std::vector<float> smoothed;
    for (const CurvPoint* p : pts)
        smoothed.push_back(p->curvature);
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i]->curvature = start[i];
    const std::vector<float> rule = SmoothedByTheRule(pts, 3);
    for (size_t i = 0; i < rule.size(); ++i)
        ASSERT_EQ(Bits(smoothed[i]), Bits(rule[i])) << i;
    EXPECT_NE(Bits(smoothed[30]), Bits(start[30]));
}
