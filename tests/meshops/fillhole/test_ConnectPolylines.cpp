// Joining a mesh border to a polyline: the wall strip, the nearest-point search, a dome cap
// joined to a circle below it, a crown-like cap of a real scan joined to a loop around its
// tooth, and the meshes that cannot be joined.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "coping/FindNearestCloudPoint.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLConnectPolylines.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The triangles of the mesh whose three corners satisfy keep, with the points they use.
template <class Keep>
void KeepTriangles(const CObjTriMesh& source, CObjTriMesh& out, Keep keep)
{
    out = source;
    for (CQNLMeshTri& t : out.m_Triangles) {
        bool all = true;
        for (int k = 0; k < 3; ++k)
            all = all && keep(out.m_Points[t.v[k]]);
        t.flag = all ? 0 : -1;
    }
    out.DeleteMarkedTriangles();
    out.BuildEdges();
    out.CalcNormals();
}

// Circle of n points, counter-clockwise seen from +z.
CObjPtCloud Circle(int n, float radius, float z)
{
    CObjPtCloud circle;
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        p.x = radius * std::cos(2.0f * 3.14159265f * i / n);
        p.y = radius * std::sin(2.0f * 3.14159265f * i / n);
        p.z = z;
        circle.AddPoint(p);
    }
    circle.CalcBoundingBox();
    return circle;
}

// The result checks: a clean surface whose open edges are exactly the polyline's segments and
// that holds no point of the strip's bottom ring.
void ExpectJoinedToPolyline(const CObjTriMesh& result, const CObjPtCloud& polyline)
{
    const EdgeCensus census = CountEdges(result);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    EXPECT_EQ(census.open, polyline.GetNumPoints());
    std::set<std::tuple<float, float, float>> onPolyline;
    for (const CQNLPt& p : polyline.m_Points)
        onPolyline.insert({p.x, p.y, p.z});
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : result.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    for (const auto& [edge, count] : uses)
        if (count == 1)
            for (int v : {edge.first, edge.second}) {
                const CQNLPt& p = result.m_Points[v];
                EXPECT_TRUE(onPolyline.count({p.x, p.y, p.z})) << "open edge off the polyline";
            }
    for (const CQNLPt& p : result.m_Points)
        for (const CQNLPt& q : polyline.m_Points)
            EXPECT_FALSE(p.x == q.x && p.y == q.y && p.z == q.z - 0.5f) << "a strip bottom point remains";
}

TEST(ConnectPolylines, TheWallStripHangsHalfAMillimetreBelowAClosedPolyline)
{
    const CObjPtCloud circle = Circle(12, 2.0f, 1.0f);
    CObjTriMesh strip;
    CQNLCreateModelNew().BuildWallStrip(&circle, &strip);
    ASSERT_EQ(strip.GetNumPoints(), 24);
    ASSERT_EQ(strip.GetNumTriangles(), 24);
    EXPECT_FLOAT_EQ(strip.m_Points[12 + 5].z, 0.5f);
    const EdgeCensus census = CountEdges(strip);
    EXPECT_EQ(census.open, 24) << "a closed band: top and bottom rings";
    EXPECT_EQ(census.inconsistent, 0);
    // The first open half-edge lies on the top ring, running against the polyline.
    EXPECT_EQ(strip.m_Triangles[0].v[0], 1);
    EXPECT_EQ(strip.m_Triangles[0].v[1], 0);
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&strip, borders);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_FLOAT_EQ(borders[0]->m_Points[0].z, 1.0f);
    for (CObjPtCloud* b : borders)
        delete b;
}

TEST(ConnectPolylines, TheNearestCloudPointIsTheFirstOfEqualDistances)
{
    CObjPtCloud points;
    for (float x : {3.0f, 1.0f, -1.0f, 1.0f}) {
        CQNLPt p;
        p.x = x;
        points.AddPoint(p);
    }
    const float at[3] = {0.0f, 0.0f, 0.0f};
    int index = -5;
    EXPECT_FLOAT_EQ(FindNearestCloudPoint(at, &points, index), 1.0f);
    EXPECT_EQ(index, 1);
    CObjPtCloud empty;
    EXPECT_EQ(FindNearestCloudPoint(at, &empty, index), -1.0f);
    EXPECT_EQ(index, -1);
}

TEST(ConnectPolylines, ADomeCapIsJoinedToACircleBelowIt)
{
    CObjTriMesh sphere, cap;
    MakeIcosphere(sphere, 3, 3.0f);
    KeepTriangles(sphere, cap, [](const CQNLPt& p) { return p.z > 0.8f; });
    const CObjPtCloud circle = Circle(48, 3.1f, 0.0f);
    CObjTriMesh result;
    ASSERT_EQ(CQNLConnectPolylines().ConnectPolyline(&cap, const_cast<CObjPtCloud*>(&circle), &result), 0);
    ExpectJoinedToPolyline(result, circle);
    EXPECT_GT(result.GetNumTriangles(), cap.GetNumTriangles());
    // In place as well, with the same result.
    CObjTriMesh inPlace(cap);
    ASSERT_EQ(CQNLConnectPolylines().ConnectPolyline(&inPlace, const_cast<CObjPtCloud*>(&circle), &inPlace), 0);
    EXPECT_TRUE(SameMesh(inPlace, result));
}

TEST(ConnectPolylines, MeshesWithoutOneBorderAndBadInputFail)
{
    CObjPtCloud circle = Circle(48, 3.1f, 0.0f);
    CObjTriMesh sphere, band, result;
    MakeIcosphere(sphere, 3, 3.0f);
    EXPECT_EQ(CQNLConnectPolylines().ConnectPolyline(&sphere, &circle, &result), -1) << "closed";
    KeepTriangles(sphere, band, [](const CQNLPt& p) { return p.z > 0.8f && p.z < 2.0f; });
    EXPECT_EQ(CQNLConnectPolylines().ConnectPolyline(&band, &circle, &result), -1) << "two borders";
    CObjTriMesh cap, empty;
    KeepTriangles(sphere, cap, [](const CQNLPt& p) { return p.z > 0.8f; });
    EXPECT_EQ(CQNLConnectPolylines().ConnectPolyline(&empty, &circle, &result), -1);
    CObjPtCloud two = circle;
    two.m_Points.resize(2);
    EXPECT_EQ(CQNLConnectPolylines().ConnectPolyline(&cap, &two, &result), -1);
    circle.m_Points[4].z = std::nanf("");
    const CObjTriMesh before(cap);
    EXPECT_EQ(CQNLConnectPolylines().ConnectPolyline(&cap, &circle, &cap), -1);
    EXPECT_TRUE(SameMesh(cap, before));
}

TEST(ConnectPolylines, ACrownLikeCapOfARealScanIsJoinedToALoopAroundItsTooth)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &scan), 0);
    scan.BuildEdges();
    // The cap: the triangles grown from the one at the highest vertex within 4 mm of it.
    int top = 0;
    for (int i = 1; i < scan.GetNumPoints(); ++i)
        if (scan.m_Points[i].z > scan.m_Points[top].z)
            top = i;
    int seed = 0;
    for (int t = 0; t < scan.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (scan.m_Triangles[t].v[k] == top)
                seed = t;
    for (CQNLPt& p : scan.m_Points)
        p.state = 1;
    for (CQNLMeshTri& t : scan.m_Triangles)
        t.flag = 1;
    std::vector<CQNLPt*> points;
    std::vector<CQNLMeshTri*> tris;
    scan.CollectTrianglesInRadius(&scan.m_Triangles[seed], points, tris, 4.0f);
    CObjTriMesh cap;
    scan.ExtractTriangles(tris, &cap);
    cap.BuildEdges();
    cap.CalcNormals();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&cap, borders);
    ASSERT_EQ(borders.size(), 1u) << "the cap is a disc";
    // The loop around the tooth, like a preparation margin: the cap's border 0.3 mm further
    // out, flat 0.3 mm below its lowest point, turning counter-clockwise seen from above.
    CObjPtCloud loop = *borders[0];
    delete borders[0];
    float centre[3] = {0, 0, 0}, lowest = loop.m_Points[0].z;
    for (const CQNLPt& p : loop.m_Points) {
        centre[0] += p.x / loop.GetNumPoints();
        centre[1] += p.y / loop.GetNumPoints();
        lowest = std::fmin(lowest, p.z);
    }
    for (CQNLPt& p : loop.m_Points) {
        const float dx = p.x - centre[0], dy = p.y - centre[1], l = std::hypot(dx, dy);
        p.x += 0.3f * dx / l;
        p.y += 0.3f * dy / l;
        p.z = lowest - 0.3f;
        p.state = 0;
    }
    CQNLPtCloudFunc().MakeCounterClockwiseXY(&loop);
    loop.CalcBoundingBox();
    CObjTriMesh result;
    ASSERT_EQ(CQNLConnectPolylines().ConnectPolyline(&cap, &loop, &result), 0);
    ExpectJoinedToPolyline(result, loop);
}

} // namespace
