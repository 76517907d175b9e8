// The smoothers of the editing commands: the corrected umbrella step on triangulated clouds,
// meshes, indexed clouds and point lists, with its pass counts and stop test, and the
// two-scale (lambda / mu) smoothing of indexed clouds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/editfunc/CQNLEditFunc.h"
#include "meshops/smoothing/CQNLNeighbourRuns.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace cloud_fixtures;

namespace {

// A torus of regular quads (two triangles each) around the z axis: every vertex has the same
// one-ring shape along the big circle.
void MakeTorus(CObjTriMesh& mesh, int around, int across, float R, float r)
{
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const float u = 6.2831853f * static_cast<float>(i) / static_cast<float>(around);
            const float v = 6.2831853f * static_cast<float>(j) / static_cast<float>(across);
            AddTestPoint(mesh, (R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
        }
    auto at = [&](int i, int j) { return ((i + around) % around) * across + (j + across) % across; };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            AddTestTriangle(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            AddTestTriangle(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    mesh.CalcBoundingBox();
    mesh.BuildEdges();
    mesh.CalcNormals();
}

// An icosphere of radius 10 with radial noise of up to the amplitude.
void MakeNoisyIcosphere(CObjTriMesh& mesh, int subdivisions, float amplitude)
{
    MakeIcosphere(mesh, subdivisions, 10.0f);
    for (size_t i = 0; i < mesh.m_Points.size(); ++i) {
        CQNLPt& p = mesh.m_Points[i];
        const float f = 1.0f + amplitude / 10.0f * Noise(static_cast<int>(i), 0);
        p.x *= f, p.y *= f, p.z *= f;
    }
    mesh.CalcNormals();
}

// An indexed cloud of the positions of a point list.
void ToPointCloud(const CObjPtCloud& list, CObjPointCloud& cloud)
{
    for (const CQNLPt& p : list.m_Points)
        cloud.AddPoint(p.x, p.y, p.z);
    cloud.CalcBoundingBox();
}

float MeanCloudRadius(const CObjPointCloud& cloud)
{
    double sum = 0.0;
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        const CQNLPoint* p = cloud.GetPoint(i);
        sum += std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z);
    }
    return static_cast<float>(sum / cloud.GetNumPoints());
}

} // namespace

TEST(SmoothTriangCloud, RunsOnePassMoreThanTheIterationsAtMost)
{
    CObjTriMesh mesh;
    MakeNoisyIcosphere(mesh, 3, 0.3f);
    CObjTriangCloud cloud(0, true);
    CQNLEditFunc().CopyTriMeshToTriangCloud(&mesh, &cloud);
    CQNLSmoother s;
    for (int n : {0, 5}) {
        CStatusRecorder ui;
        CObjTriangCloud out(0, true);
        s.SmoothTriangCloud(&cloud, &out, n);
        EXPECT_EQ(ui.Count("Iteration: 0"), 1);
        EXPECT_LE(ui.Count("Iteration: "), n + 1);
        EXPECT_EQ(ui.m_History.back(), "Ready");
        ASSERT_EQ(out.GetNumVertices(), cloud.GetNumVertices());
        float moved = 0.0f;
        for (int i = 0; i < out.GetNumVertices(); ++i)
            moved = std::max(moved, std::fabs(out.GetPoint(i)->x - cloud.GetPoint(i)->x));
        EXPECT_GT(moved, 1e-3f) << n << " iterations still smooth once";
    }
}

TEST(SmoothMeshUntilStable, StopsAfterThePassWhoseMeanMoveIsAThousandthOfAnEdge)
{
    CQNLSmoother s;
    // The corrected step keeps a fine regular torus where it is: the first pass is the last.
    CObjTriMesh smooth, out;
    MakeTorus(smooth, 240, 80, 15.0f, 5.0f);
    {
        CStatusRecorder ui;
        s.SmoothMeshUntilStable(&smooth, &out, 10);
        EXPECT_EQ(ui.Count("Iteration: "), 1);
    }
    // A noisy one takes every pass it is given, plus one.
    CObjTriMesh noisy;
    MakeNoisyIcosphere(noisy, 3, 0.5f);
    {
        CStatusRecorder ui;
        s.SmoothMeshUntilStable(&noisy, &out, 3);
        EXPECT_EQ(ui.Count("Iteration: "), 4);
    }
    for (size_t i = 0; i < out.m_Points.size(); ++i)
        ASSERT_EQ(out.m_Points[i].state, static_cast<int>(i));
    // The noise is smoothed away without shrinking the sphere.
    std::vector<float> before, after;
    QnlGatherPositions(noisy.m_Points, before);
    QnlGatherPositions(out.m_Points, after);
    EXPECT_NEAR(MeanRadius(after), MeanRadius(before), 0.05f);
}

TEST(SmoothPointCloudInRadius, PointsOfANoisyPlaneMoveOnlyAcrossIt)
{
    CObjPtCloud grid;
    MakeGrid(grid, 20, 1.0f);
    for (size_t i = 0; i < grid.m_Points.size(); ++i)
        grid.m_Points[i].z = 0.1f * Noise(static_cast<int>(i), 1);
    grid.AddPoint(Pt(100.0f, 100.0f, 5.0f)); // isolated
    CObjPointCloud cloud(0, true), out(0, true);
    ToPointCloud(grid, cloud);
    CQNLSmoother s;
    s.SmoothPointCloudInRadius(&cloud, &out, 2.0f, 10);
    ASSERT_EQ(out.GetNumPoints(), cloud.GetNumPoints());
    float before = 0.0f, after = 0.0f;
    for (int i = 0; i < 400; ++i) {
        const CQNLPoint *o = cloud.GetPoint(i), *p = out.GetPoint(i);
        // Inner points keep x and y (their planes are nearly level); the outline stays put.
        EXPECT_NEAR(p->x, o->x, 0.02f);
        EXPECT_NEAR(p->y, o->y, 0.02f);
        before += std::fabs(o->z), after += std::fabs(p->z);
    }
    EXPECT_LT(after, 0.6f * before);
    const CQNLPoint* lone = out.GetPoint(400);
    EXPECT_EQ(lone->x, 100.0f);
    EXPECT_EQ(lone->y, 100.0f);
    EXPECT_EQ(lone->z, 5.0f);
}

TEST(SmoothCloudByLocalPlanes, TheFittedPlanesGiveNormalsAndStates)
{
    CObjPtCloud cloud, out;
    MakeGrid(cloud, 15, 1.0f, false);
    for (size_t i = 0; i < cloud.m_Points.size(); ++i)
        cloud.m_Points[i].z = 0.1f * Noise(static_cast<int>(i), 3);
    cloud.AddPoint(Pt(50.0f, 50.0f, 3.0f, 1.0f, 0.0f, 0.0f)); // nothing around it to fit
    cloud.CalcBoundingBox();
    CQNLSmoother s;
    CStatusRecorder ui;
    s.SmoothCloudByLocalPlanes(&cloud, &out, 2.5f, 4, 0);
    EXPECT_EQ(ui.Count("Iteration "), 4) << "exactly the passes asked for";
    EXPECT_EQ(ui.m_History.back(), "Ready");
    ASSERT_EQ(out.GetNumPoints(), cloud.GetNumPoints());
    for (int i = 0; i < 225; ++i) {
        const CQNLPt& p = out.m_Points[i];
        EXPECT_EQ(p.state, 1);
        EXPECT_GT(std::fabs(p.nz), 0.95f) << "the normal of the fitted plane";
        EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0f, 1e-4f);
    }
    const CQNLPt& lone = out.m_Points[225];
    EXPECT_EQ(lone.state, -1);
    EXPECT_EQ(lone.z, 3.0f);
    EXPECT_LT(out.m_fAvgPointDistance, 0.0f);
    // Quiet: no status text at all.
    CStatusRecorder quiet;
    s.SmoothCloudByLocalPlanes(&cloud, &out, 2.5f, 1, 1);
    EXPECT_TRUE(quiet.m_History.empty());
}

TEST(SmoothPointCloudTwoFactor, LambdaMuKeepsTheSphereWhereLambdaAloneShrinksIt)
{
    CObjPtCloud sphere;
    MakeSphere(sphere, 3000, 10.0f, 0.1f);
    CObjPointCloud cloud(0, true), taubin(0, true), shrunk(0, true);
    ToPointCloud(sphere, cloud);
    const float r = 3.5f * cloud.GetAvgPointDistance();
    CQNLSmoother s;
    s.SmoothPointCloudTwoFactor(&cloud, r, 0.33f, -0.34f, 20, &taubin);
    s.SmoothPointCloudTwoFactor(&cloud, r, 0.33f, 0.0f, 20, &shrunk);
    const float start = MeanCloudRadius(cloud);
    EXPECT_NEAR(MeanCloudRadius(taubin), start, 0.01f * start);
    EXPECT_LT(MeanCloudRadius(shrunk), start - 0.03f * start);
    // The noise of the radii is smoothed away.
    const float mean = MeanCloudRadius(taubin);
    float spread = 0.0f;
    for (int i = 0; i < taubin.GetNumPoints(); ++i) {
        const CQNLPoint* p = taubin.GetPoint(i);
        spread = std::max(spread, std::fabs(std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z) - mean));
    }
    EXPECT_LT(spread, 0.08f);
}
