// The quadric height fits, the display points and the point-list diagnostic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/services/CQNLViewMarkers.h"
#include "fitting/CCalcFitQuadric.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "tests/fitting/ShapeFixtures.h"

using fitfix::Forms;
using shapes::V;

namespace {

// Grid points (u, v, h(u, v)) with spacing d over [-k d, k d]^2, state 1.
std::vector<V> HeightGrid(float c0, float c1, float c2, float c3, float c4, int k, float d)
{
    std::vector<V> out;
    for (int i = -k; i <= k; ++i)
        for (int j = -k; j <= k; ++j) {
            const float u = d * i, v = d * j;
            out.push_back({u, v, c0 * u * u + c1 * u * v + c2 * v * v + c3 * u + c4 * v});
        }
    return out;
}

void SetStates(Forms& f, int state)
{
    for (CQNLPt& p : f.list.m_Points)
        p.state = state;
}

class CMarkerRecorder : public CQNLViewMarkers {
public:
    void AddMarkerLine(const float* start, const float* end, float width, int colorIndex) override
    {
        m_Lines.push_back({end[0] - start[0], end[1] - start[1], end[2] - start[2]});
    }
    void AddDebugCloud(const CObjPtCloud* cloud, float size, int colorIndex, int kind) override
    {
        m_nCloudPoints = cloud->GetNumPoints();
        m_fCloudSize = size;
    }
    std::vector<V> m_Lines;
    int m_nCloudPoints = -1;
    float m_fCloudSize = 0.0f;
};

} // namespace

TEST(QuadricFit, WeightedRecordsGiveTheHeightPolynomial)
{
    struct Case {
        const char* name;
        std::vector<V> points;
        int result;
        float c[5];
    };
    const std::vector<V> six = {{0, 0, 0}, {1, 0, 0.5f}, {0, 1, 0.2f}, {-1, 1, 0.7f}, {1, 1, 0.7f}, {2, -1, 2.2f}};
    const std::vector<Case> cases = {
        {"paraboloid", HeightGrid(0.5f, 0, 0.2f, 0, 0, 5, 0.3f), 0, {0.5f, 0, 0.2f, 0, 0}},
        {"general", HeightGrid(-0.1f, 0.3f, 0.05f, 0.4f, -0.2f, 4, 0.5f), 0, {-0.1f, 0.3f, 0.05f, 0.4f, -0.2f}},
        {"flat", HeightGrid(0, 0, 0, 0, 0, 3, 1.0f), 0, {0, 0, 0, 0, 0}},
        {"six records", six, 0, {0.5f, 0, 0.2f, 0, 0}},
        {"five records", {six.begin(), six.begin() + 5}, -1, {}},
        // Every record at one place: the system is singular, which is a failure, not zeros.
        {"singular", std::vector<V>(8, V{1, 1, 0.7f}), -1, {}},
    };
    const float origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms f(c.points);
        SetStates(f, 3);
        float extents[2] = {-1, -1}, coefficients[5] = {9, 9, 9, 9, 9};
        ASSERT_EQ(CCalcFitQuadric().FitPtrVector(&f.ptrs, origin, axis, extents, coefficients), c.result);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(coefficients[k], c.result == 0 ? c.c[k] : 9.0f, 1e-4f) << k;
        if (c.result == 0)
            EXPECT_GT(extents[0], 0.0f);
    }
    // Weights without a positive sum cannot weigh anything.
    Forms f(six);
    SetStates(f, 0);
    float extents[2], coefficients[5];
    EXPECT_EQ(CCalcFitQuadric().FitPtrVector(&f.ptrs, origin, axis, extents, coefficients), -1);
    EXPECT_EQ(CCalcFitQuadric().FitPtrVector(nullptr, origin, axis, extents, coefficients), -1);
}

TEST(QuadricFit, WeightsAndTheFrameOfATiltedAxis)
{
    // The patch w = 0.3 u^2 - 0.1 v^2 in the frame of a tilted axis, placed at o; one
    // record far off the surface with a tiny weight barely moves the fit.
    const float o[3] = {1, 2, 3};
    const float axis[3] = {0.0f, 0.6f, 0.8f};
    CObjPointCloud display(0, true);
    float ext[2] = {4, 4}, c[5] = {0.3f, 0, -0.1f, 0, 0}, ax[3] = {axis[0], axis[1], axis[2]}, org[3] = {o[0], o[1], o[2]};
    CCalcFitQuadric(org, ax, ext, c).MakeDisplayPoints(9, 9, &display);
    std::vector<V> points;
    for (const CQNLPoint* p : display.m_Points)
        points.push_back({p->x, p->y, p->z});
    points.push_back({o[0] + 5, o[1], o[2]});
    Forms f(points);
    SetStates(f, 1000);
    f.list.m_Points.back().state = 1;
    float extents[2], coefficients[5];
    ASSERT_EQ(CCalcFitQuadric().FitPtrVector(&f.ptrs, o, axis, extents, coefficients), 0);
    EXPECT_NEAR(coefficients[0], 0.3f, 2e-3f);
    EXPECT_NEAR(coefficients[2], -0.1f, 2e-3f);
    // The same record with full weight pulls the fit away.
    f.list.m_Points.back().state = 1000;
    ASSERT_EQ(CCalcFitQuadric().FitPtrVector(&f.ptrs, o, axis, extents, coefficients), 0);
    EXPECT_GT(std::fabs(coefficients[0] - 0.3f), 0.01f);
}

TEST(QuadricFit, PointReferenceCloud)
{
    // A paraboloid grid around the origin: the origin is the point nearest to the mean, the
    // axis the normal there (sign as the plane fit gives it).
    Forms f(HeightGrid(0.5f, 0, 0.2f, 0, 0, 6, 0.25f));
    f.refs.CalcBoundingBox();
    float origin[3], axis[3], extents[2], c[5];
    ASSERT_EQ(CCalcFitQuadric().FitPtrs(&f.refs, origin, axis, extents, c), 0);
    EXPECT_NEAR(origin[0], 0.0f, 1e-6f);
    EXPECT_NEAR(origin[1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(axis[2]), 1.0f, 1e-2f);
    const float sign = axis[2] > 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(sign * c[0] + sign * c[2], 0.7f, 0.02f);
    EXPECT_NEAR(extents[0], 3.0f, 1e-5f); // the largest box extent, here along u and v
    EXPECT_EQ(extents[0], extents[1]);

    // Three crosses of five points 0.1 apart, the middle one at the mean: its point has only
    // five points (itself included) within 3.5 average distances. 1, only the origin written.
    std::vector<V> crosses;
    for (const float x : {-10.0f, 0.0f, 10.0f})
        for (const V d : std::vector<V>{{0, 0, 0}, {0.1f, 0, 0}, {-0.1f, 0, 0}, {0, 0.1f, 0}, {0, -0.1f, 0}})
            crosses.push_back({x + d.x, d.y, 0});
    Forms sparse(crosses);
    sparse.refs.CalcBoundingBox();
    float e2[2] = {-7, -7};
    EXPECT_EQ(CCalcFitQuadric().FitPtrs(&sparse.refs, origin, axis, e2, c), 1);
    EXPECT_EQ(origin[0], 0.0f);
    EXPECT_EQ(e2[0], -7.0f);

    // An empty cloud: 1 without touching any output.
    CObjPointCloud empty(0, true);
    float o2[3] = {-7, -7, -7};
    EXPECT_EQ(CCalcFitQuadric().FitPtrs(&empty, o2, axis, extents, c), 1);
    EXPECT_EQ(o2[0], -7.0f);
}

TEST(QuadricFit, DisplayPointsCoverTheExtents)
{
    float origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, extents[2] = {10, 6}, c[5] = {0.1f, 0, 0, 0, 0};
    CObjPointCloud cloud(0, true);
    CCalcFitQuadric(origin, axis, extents, c).MakeDisplayPoints(30, 30, &cloud);
    ASSERT_EQ(cloud.GetNumPoints(), 900);
    EXPECT_NEAR(cloud.GetPoint(0)->x, -5.0f, 1e-5f);
    EXPECT_NEAR(cloud.GetPoint(0)->y, -3.0f, 1e-5f);
    EXPECT_NEAR(cloud.GetPoint(30)->x - cloud.GetPoint(0)->x, 10.0f / 29.0f, 1e-5f);
    EXPECT_NEAR(cloud.GetPoint(899)->x, 5.0f, 1e-5f);
    EXPECT_NEAR(cloud.GetPoint(899)->y, 3.0f, 1e-5f);
    EXPECT_NEAR(cloud.GetPoint(899)->z, 2.5f, 1e-5f);
}

TEST(QuadricFit, PointListDiagnosticShowsItsAxisAndFails)
{
    CMarkerRecorder markers;
    SetQnlViewMarkers(&markers);
    // A paraboloid of revolution about an axis parallel to z, and a perfect sphere.
    std::vector<V> bowl;
    for (const V& p : HeightGrid(0.2f, 0, 0.2f, 0, 0, 12, 0.5f))
        bowl.push_back({p.x + 3, p.y - 1, p.z + 2});
    Forms paraboloid(bowl);
    Forms sphere(shapes::Sphere({0, 0, 0}, 4.0f, 500));
    float origin[3] = {-7, -7, -7}, axis[3];
    EXPECT_EQ(CCalcFitQuadric().FitCloud(&paraboloid.list, origin, axis), -1);
    EXPECT_EQ(CCalcFitQuadric().FitCloud(&sphere.list, origin, axis), -1);
    SetQnlViewMarkers(nullptr);
    EXPECT_EQ(origin[0], -7.0f);
    ASSERT_GE(markers.m_Lines.size(), 1u);
    const V line = markers.m_Lines.front();
    EXPECT_NEAR(std::fabs(line.z) / std::sqrt(line.x * line.x + line.y * line.y + line.z * line.z), 1.0f, 1e-2f);
    EXPECT_GT(markers.m_nCloudPoints, 100);
    EXPECT_EQ(markers.m_fCloudSize, 1.0f);

    // The quadric of revolution itself: the sphere x^2 + y^2 + z^2 = 16.
    float q[9];
    ASSERT_EQ(CCalcFitQuadric().FitQuadricOfRevolution(&sphere.list, q), 0);
    EXPECT_NEAR(q[0], -1.0f / 16, 1e-4f);
    EXPECT_NEAR(q[2], -1.0f / 16, 1e-4f);
    EXPECT_NEAR(q[6], 0.0f, 1e-4f);
}
