// Region-growing detection of planes (cloud and mesh), cylinders and spheres on synthetic
// scenes with known answers: the result geometry, where growing stops, the logged counts,
// silent calls, too small initial regions and degenerate regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/detection/CQNLDetectCylinder.h"
#include "analysis/detection/CQNLDetectPlane.h"
#include "analysis/detection/CQNLDetectSphere.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjSphere.h"
#include "tests/fitting/ShapeFixtures.h"
#include "tests/support/LogCapture.h"

using shapes::V;

namespace {

constexpr float kStep = 0.5f;
constexpr float kPi = 3.14159265f;

// Reproducible noise in [-amplitude, amplitude].
float Noise(int i, float amplitude)
{
    return amplitude * (static_cast<float>((i * 7919) % 1001) / 500.0f - 1.0f);
}

// Turns a point of the scene frame into the test frame (a fixed tilt, so that no axis of the
// scene lies along an axis of the coordinates).
V Tilt(V p)
{
    const float a = 0.4f, b = -0.3f;
    const V q{p.x, std::cos(a) * p.y - std::sin(a) * p.z, std::sin(a) * p.y + std::cos(a) * p.z};
    return {std::cos(b) * q.x + std::sin(b) * q.z, q.y, -std::sin(b) * q.x + std::cos(b) * q.z};
}

// The corner of a box: the face z = 0 (x, y in [0, 20], 0.02 mm noise) and the wall x = 0
// (y in [0, 20], z in (0, 10]), both tilted. The face's points come first.
struct BoxCorner {
    std::vector<V> points;
    int facePoints = 0;
    BoxCorner()
    {
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j)
                points.push_back(Tilt({i * kStep, j * kStep, Noise(static_cast<int>(points.size()), 0.02f)}));
        facePoints = static_cast<int>(points.size());
        for (int j = 0; j <= 40; ++j)
            for (int k = 1; k <= 20; ++k)
                points.push_back(Tilt({0, j * kStep, k * kStep}));
    }
};

void Fill(const std::vector<V>& points, CObjPtCloud& cloud)
{
    for (const V& v : points) {
        CQNLPt p;
        p.x = v.x, p.y = v.y, p.z = v.z;
        cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
}

float Dot(const float* a, V b)
{
    return a[0] * b.x + a[1] * b.y + a[2] * b.z;
}

// Distance of a point from the tilted face plane z = 0.
float FaceDistance(const float* p)
{
    const V n = Tilt({0, 0, 1});
    return std::fabs(Dot(p, n));
}

// The index of the face point at grid position (i, j).
int FaceIndex(int i, int j)
{
    return i * 41 + j;
}

} // namespace

TEST(PlaneDetection, BoxFaceInACloud)
{
    const BoxCorner scene;
    CObjPtCloud cloud, region;
    Fill(scene.points, cloud);
    CObjPlane plane(0);
    CMonitorLogCapture log;
    const float a = kStep;
    ASSERT_EQ(CQNLDetectPlane().DetectInCloud(&cloud, FaceIndex(20, 20), 3.5f * a, 4 * a, 2 * a, 10 * kPi / 180,
                                              &region, &plane, false),
              0);
    float c[3], n[3];
    plane.GetCenterPoint(c[0], c[1], c[2]);
    plane.GetNormal(n[0], n[1], n[2]);
    EXPECT_LT(FaceDistance(c), 0.01f);
    EXPECT_GT(std::fabs(Dot(n, Tilt({0, 0, 1}))), std::cos(0.5f * kPi / 180));
    // The region is the face, up to its edge with the wall: no point from high on the wall.
    EXPECT_GT(region.GetNumPoints(), scene.facePoints * 9 / 10);
    for (const CQNLPt& p : region.m_Points)
        ASSERT_LT(FaceDistance(&p.x), 0.6f);
    float e1, e2;
    plane.GetExtents(e1, e2);
    EXPECT_NEAR(e1, 20.0f, 0.6f);
    EXPECT_NEAR(e2, 20.0f, 0.6f);
    for (const char* line : {"Points in initial region: ", "Points after growing: ", "Points in final region: "})
        EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_TRUE(log.Has("Points in final region: " + std::to_string(region.GetNumPoints()) + "\n"));
}

TEST(PlaneDetection, RegionVariantSilentCallsAndTooSmallSeeds)
{
    const BoxCorner scene;
    CObjPtCloud cloud, region, none;
    Fill(scene.points, cloud);
    CObjPlane plane(0);
    plane.SetAngle(0.3f);
    plane.SetExtents(7.0f, 8.0f);
    CMonitorLogCapture log;
    const float a = kStep;
    ASSERT_EQ(CQNLDetectPlane().DetectInCloudRegion(&cloud, FaceIndex(10, 30), 3.5f * a, 4 * a, 2 * a, 10 * kPi / 180,
                                                    &region, &plane, true),
              0);
    EXPECT_TRUE(log.Text().empty());
    // Centre and normal only; angle and extents as they were, the box the region's.
    float c[3], e1, e2;
    plane.GetCenterPoint(c[0], c[1], c[2]);
    EXPECT_LT(FaceDistance(c), 0.01f);
    EXPECT_EQ(plane.GetAngle(), 0.3f);
    plane.GetExtents(e1, e2);
    EXPECT_EQ(e1, 7.0f);
    EXPECT_EQ(e2, 8.0f);
    float pb[6], rb[6];
    plane.GetBoundingBox(pb[0], pb[1], pb[2], pb[3], pb[4], pb[5]);
    region.GetBoundingBox(rb[0], rb[1], rb[2], rb[3], rb[4], rb[5]);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(pb[k], rb[k]);

    // An initial radius below the point spacing holds the seed alone: -1, nothing logged or
    // written, although the seed's neighbourhood would give it a normal.
    CObjPlane untouched(0);
    untouched.SetAngle(0.7f);
    EXPECT_EQ(CQNLDetectPlane().DetectInCloud(&cloud, FaceIndex(20, 20), 3.5f * a, 0.2f * a, 2 * a, 10 * kPi / 180,
                                              &none, &untouched, false),
              -1);
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(none.GetNumPoints(), 0);
    EXPECT_EQ(untouched.GetAngle(), 0.7f);
}

TEST(PlaneDetection, BoxFaceInAMesh)
{
    // The box corner as a mesh: a grid of the face and one of the wall sharing the edge x = 0.
    CObjTriMesh mesh;
    auto vertex = [&mesh](V v) {
        CQNLPt p;
        p.x = v.x, p.y = v.y, p.z = v.z;
        mesh.AddPoint(p);
    };
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
            vertex(Tilt({i * kStep, j * kStep, 0}));
    for (int k = 1; k <= 20; ++k)
        for (int j = 0; j <= 40; ++j)
            vertex(Tilt({0, j * kStep, k * kStep}));
    auto quad = [&mesh](int a, int b, int c, int d) {
        mesh.AddTriangle(CQNLMeshTri{0, 0, 0, {a, b, c}, 0});
        mesh.AddTriangle(CQNLMeshTri{0, 0, 0, {a, c, d}, 0});
    };
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            quad(FaceIndex(i, j), FaceIndex(i + 1, j), FaceIndex(i + 1, j + 1), FaceIndex(i, j + 1));
    auto wall = [](int k, int j) { return k == 0 ? FaceIndex(0, j) : 41 * 41 + (k - 1) * 41 + j; };
    for (int k = 0; k < 20; ++k)
        for (int j = 0; j < 40; ++j)
            quad(wall(k, j), wall(k, j + 1), wall(k + 1, j + 1), wall(k + 1, j));
    mesh.CalcBoundingBox();
    mesh.BuildEdges();
    mesh.CalcNormals();

    CObjTriMesh region;
    CObjPlane plane(0);
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLDetectPlane().DetectInMesh(&mesh, 2 * (20 * 40 + 20), 4 * kStep, 2 * kStep, 25 * kPi / 180, &region,
                                             &plane),
              0);
    for (const char* line : {"Points in initial region: ", "Triangles in initial region: ", "Points after growing: ",
                             "Points in final region: ", "Triangles in final region: "})
        EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_EQ(region.GetDisplayMode(), 4);
    // Most of the face's 3200 triangles and none of the wall (the vertices on the shared edge,
    // whose normals lean towards the wall, stay out).
    EXPECT_GT(region.GetNumTriangles(), 2 * 40 * 40 * 9 / 10);
    for (const CQNLMeshTri& t : region.m_Triangles) {
        int onFace = 0;
        for (int v : t.v)
            onFace += FaceDistance(&region.m_Points[static_cast<std::size_t>(v)].x) < 1e-4f ? 1 : 0;
        ASSERT_EQ(onFace, 3);
    }
    float n[3];
    plane.GetNormal(n[0], n[1], n[2]);
    EXPECT_GT(std::fabs(Dot(n, Tilt({0, 0, 1}))), 0.99999f);
}

namespace {

// Points on a cylinder of radius 2 around the tilted z axis, 20 long, in rings 0.3 apart, with
// 0.01 mm of radial noise; or on a sphere of radius 5 (Fibonacci lattice) with the same noise.
std::vector<V> NoisyCylinder()
{
    std::vector<V> out;
    for (int k = 0; k <= 66; ++k)
        for (int j = 0; j < 42; ++j) {
            const float t = 2 * kPi * j / 42, r = 2.0f + Noise(static_cast<int>(out.size()), 0.01f);
            out.push_back(Tilt({r * std::cos(t), r * std::sin(t), 0.3f * k}));
        }
    return out;
}

std::vector<V> NoisySphere()
{
    std::vector<V> out = shapes::Sphere({0, 0, 0}, 1.0f, 3000);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = shapes::Add({1, -2, 3}, out[i], 5.0f + Noise(static_cast<int>(i), 0.01f));
    return out;
}

} // namespace

TEST(CylinderDetection, NoisyCylinderIsFound)
{
    CObjPtCloud cloud, region;
    Fill(NoisyCylinder(), cloud);
    const float a = cloud.GetAvgPointDistance();
    CObjCylinder cylinder(0);
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLDetectCylinder().Detect(&cloud, 20 * 42, 3.5f * a, 6 * a, 2 * a, 10 * kPi / 180, &region, &cylinder),
              0);
    EXPECT_NEAR(cylinder.GetRadius(), 2.0f, 0.02f);
    float b[3], t[3];
    cylinder.GetBaseCenter(b[0], b[1], b[2]);
    cylinder.GetTopCenter(t[0], t[1], t[2]);
    const float axis[3] = {t[0] - b[0], t[1] - b[1], t[2] - b[2]};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    EXPECT_GT(std::fabs(Dot(axis, Tilt({0, 0, 1}))) / length, 0.9999f);
    EXPECT_GT(region.GetNumPoints(), cloud.GetNumPoints() * 9 / 10);
    EXPECT_TRUE(log.Has("Points in initial region: "));
    EXPECT_TRUE(log.Has("Points after growing: " + std::to_string(region.GetNumPoints()) + "\n"));
}

TEST(CylinderDetection, CircleIsRefittedAtEveryFiftiethPointBelow5000)
{
    // Points of the untilted cylinder with their exact normals.
    CObjPtCloud cloud;
    for (int k = 0; k <= 66; ++k)
        for (int j = 0; j < 42; ++j) {
            const float t = 2 * kPi * j / 42;
            CQNLPt p;
            p.x = 2 * std::cos(t), p.y = 2 * std::sin(t), p.z = 0.3f * k;
            p.nx = std::cos(t), p.ny = std::sin(t);
            cloud.AddPoint(p);
        }
    std::vector<CQNLPt*> points;
    for (CQNLPt& p : cloud.m_Points)
        points.push_back(&p);
    CQNLDetectCylinder::COneRegion region;
    ASSERT_EQ(region.Init({points.begin(), points.begin() + 10}), 0);
    EXPECT_NEAR(region.m_fRadius, 2.0f, 1e-4f);
    // A radius the refits overwrite shows when they ran.
    for (int count = 11; count <= 5050; ++count) {
        region.m_fRadius = -1.0f;
        region.AddPoint(points[static_cast<std::size_t>(count - 1) % points.size()]);
        const bool refit = count % 50 == 0 && count < 5000;
        ASSERT_EQ(region.m_fRadius != -1.0f, refit) << count;
    }
    EXPECT_NEAR(std::fabs(region.m_Axis[2]), 1.0f, 1e-5f);
}

TEST(CylinderDetection, MaximumAngleIsMeasuredFromPerpendicularToTheAxis)
{
    // A cylinder of radius 2 around z whose normals are known; one point's normal leans 80
    // degrees from the radial direction towards the axis. A maximum angle of 90 degrees takes
    // every normal not parallel to the axis, 10 degrees refuses the leaning one.
    for (const float degrees : {90.0f, 10.0f}) {
        SCOPED_TRACE(degrees);
        CObjPtCloud cloud;
        for (int k = 0; k <= 20; ++k)
            for (int j = 0; j < 42; ++j) {
                const float t = 2 * kPi * j / 42;
                CQNLPt p;
                p.x = 2 * std::cos(t), p.y = 2 * std::sin(t), p.z = 0.3f * k;
                cloud.AddPoint(p);
            }
        cloud.CalcBoundingBox();
        ASSERT_TRUE(QnlDetect::PrepareCloud(&cloud));
        const int leaning = 10 * 42 + 5;
        for (int i = 0; i < cloud.GetNumPoints(); ++i) {
            CQNLPt& p = cloud.m_Points[static_cast<std::size_t>(i)];
            const float r = std::hypot(p.x, p.y), lean = i == leaning ? 80 * kPi / 180 : 0.0f;
            p.nx = std::cos(lean) * p.x / r, p.ny = std::cos(lean) * p.y / r, p.nz = std::sin(lean);
            p.state = QnlDetect::kHasNormal;
        }
        std::vector<CQNLPt*> seeds;
        for (int j = 0; j < 42; ++j)
            seeds.push_back(&cloud.m_Points[static_cast<std::size_t>(j)]);
        CQNLDetectCylinder::COneRegion region;
        ASSERT_EQ(region.Init(seeds), 0);
        ASSERT_EQ(CQNLDetectCylinder().Grow(&cloud, 0.7f, 0.05f, degrees * kPi / 180, region), 0);
        const CQNLPt* lean = &cloud.m_Points[static_cast<std::size_t>(leaning)];
        const bool taken = std::find(region.m_Points.begin(), region.m_Points.end(), lean) != region.m_Points.end();
        EXPECT_EQ(taken, degrees == 90.0f);
        EXPECT_GE(region.PointCount(), cloud.GetNumPoints() - 1);
    }
}

TEST(SphereDetection, NoisySphereIsFoundAndAFlatRegionIsRefused)
{
    CObjPtCloud cloud, region;
    Fill(NoisySphere(), cloud);
    const float a = cloud.GetAvgPointDistance();
    CObjSphere sphere(0);
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLDetectSphere().Detect(&cloud, 100, 3.5f * a, 7 * a, 2 * a, 10 * kPi / 180, &region, &sphere), 0);
    EXPECT_NEAR(sphere.GetRadius(), 5.0f, 0.02f);
    float c[3];
    sphere.GetCenterPoint(c[0], c[1], c[2]);
    EXPECT_LT(fitfix::Dist(c, std::vector<float>{1, -2, 3}.data()), 0.02f);
    EXPECT_GT(region.GetNumPoints(), cloud.GetNumPoints() * 9 / 10);
    EXPECT_TRUE(log.Has("Points after growing: "));

    // A flat initial region spans no volume: no sphere, and no non-finite centre on the way.
    CObjPtCloud none;
    std::vector<V> exact;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
            exact.push_back({i * kStep, j * kStep, 0});
    CObjPtCloud plane;
    Fill(exact, plane);
    CObjSphere untouched(0);
    untouched.SetRadius(9.0f);
    EXPECT_EQ(CQNLDetectSphere().Detect(&plane, FaceIndex(20, 20), 3.5f * kStep, 7 * kStep, 2 * kStep, 10 * kPi / 180,
                                        &none, &untouched),
              -1);
    EXPECT_EQ(untouched.GetRadius(), 9.0f);
}
