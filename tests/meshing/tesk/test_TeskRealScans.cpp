// The triangulation on real clouds of the shared data: the kitten's points with normals and the
// vertices with normals of two dental scans mesh into one part close to the source surface, and
// the result converts into a triangulated cloud; a cloud without normals meshes without fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "tests/meshing/tesk/TeskFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// Positions and normals, six floats per point.
using OrientedPoints = std::vector<std::array<float, 6>>;

OrientedPoints ReadXyzWithNormals(const std::string& path)
{
    OrientedPoints out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::array<float, 6> p{};
        if (std::sscanf(line.c_str(), "%f %f %f %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]) == 6)
            out.push_back(p);
    }
    return out;
}

// The vertices of a PLY scan with the normals the reader computes for them.
OrientedPoints ReadPlyVertices(const std::string& path)
{
    CObjTriMesh mesh;
    EXPECT_EQ(CQNLImportData(1).ReadPLY(path, &mesh), 0) << path;
    OrientedPoints out;
    for (const CQNLPt& p : mesh.m_Points)
        out.push_back({p.x, p.y, p.z, p.nx, p.ny, p.nz});
    return out;
}

struct Meshed {
    std::unique_ptr<CTesk_TriangCloud> result = std::make_unique<CTesk_TriangCloud>(true);
    float c = 0;  // the source's average point distance
};

// Meshes the points with the dialog's default factors (fit plane 4 c, cube 1.2 c, distance 3 c).
Meshed Triangulate(const OrientedPoints& source, bool withNormals)
{
    auto cloud = std::make_unique<CTesk_PointCloud>(true);
    auto normals = std::make_unique<CTesk_PointCloud>(true);
    for (const auto& p : source) {
        cloud->AddPoint(p[0], p[1], p[2]);
        normals->AddPoint(p[3], p[4], p[5]);
    }
    cloud->UpdateBox();
    Meshed meshed;
    meshed.c = cloud->GetAvgPointDistance();
    CTesk_Triangulation triangulation;
    triangulation.Triangulate(std::move(cloud), *meshed.result, 4 * meshed.c, 3 * meshed.c, 1.2f * meshed.c,
                              withNormals ? std::move(normals) : nullptr);
    return meshed;
}

// Distances of the result's vertices from the source surface, ascending, each measured to the
// tangent plane of the nearest source point (within 3 c; a vertex with none counts as infinitely
// far).
std::vector<float> DistancesToSource(const OrientedPoints& source, const CTesk_TriangCloud& result, float c)
{
    CTesk_PointNormalCloud surface(true);
    float box[6] = {source[0][0], source[0][0], source[0][1], source[0][1], source[0][2], source[0][2]};
    for (const auto& p : source) {
        surface.AddPoint(new CTesk_PointNormal(p[0], p[1], p[2], p[3], p[4], p[5]));
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::min(box[2 * a], p[static_cast<size_t>(a)]);
            box[2 * a + 1] = std::max(box[2 * a + 1], p[static_cast<size_t>(a)]);
        }
    }
    surface.SetBox(box);
    std::vector<float> distances;
    for (const CTesk_Point* p : result.GetPoints()) {
        float value = INFINITY;
        surface.CalcImplicitValue(p->x, p->y, p->z, 3 * c, value);
        distances.push_back(std::fabs(value));
    }
    std::sort(distances.begin(), distances.end());
    return distances;
}

// The conversion builds the same structure as CObjTriangCloud::CopyTo: records in order, the
// resolution as minimum side length, every link both ways.
void ExpectConverted(CTesk_TriangCloud& result, const char* what)
{
    SCOPED_TRACE(what);
    CObjTriangCloud converted(0, true);
    converted.AssignFromTesk(result);
    ASSERT_EQ(converted.GetNumTriangles(), result.GetNumTriangles());
    ASSERT_EQ(converted.GetNumVertices(), result.GetNumPoints());
    EXPECT_EQ(converted.GetMinSideLength(), result.GetResolution());
    for (int i = 0; i < result.GetNumTriangles(); ++i) {
        const CTesk_Triangle* t = result.GetTriangle(i);
        const CSTLDuplexTriangle* u = converted.GetTriangle(i);
        EXPECT_EQ(t->index, i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(u->GetNormal()[k], t->GetNormal()[k]);
            const CSTLDuplexPoint* q = u->GetPoint(k);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->x, t->GetVertex(k)->x);
            EXPECT_EQ(q->y, t->GetVertex(k)->y);
            EXPECT_EQ(q->z, t->GetVertex(k)->z);
        }
    }
    for (int i = 0; i < result.GetNumPoints(); ++i) {
        const CTesk_Point* p = result.GetPoint(i);
        const CSTLDuplexPoint* q = converted.GetPoint(i);
        ASSERT_EQ(q->triangles.size(), p->GetTriangles().size());
        for (size_t k = 0; k < q->triangles.size(); ++k)
            EXPECT_EQ(q->triangles[k], converted.GetTriangle(p->GetTriangles()[k]->index));
    }
}

}  // namespace

TEST(TeskRealScans, CloudsWithNormalsMeshIntoOnePartNearTheSource)
{
    QNL_REQUIRE_SHARED_DATA();
    CMonitorLogCapture log;  // keeps the per-triangle log lines out of the test output
    for (const char* file : {"general/kitten_normals.xyz", "dental/lower_full_16k.ply", "dental/upper_gap_16k.ply"}) {
        const std::string path = SharedDataPath(file);
        const OrientedPoints source =
            std::string(file).ends_with(".xyz") ? ReadXyzWithNormals(path) : ReadPlyVertices(path);
        ASSERT_GT(source.size(), 1000u) << file;
        const Meshed meshed = Triangulate(source, true);
        const CTesk_TriangCloud& result = *meshed.result;
        EXPECT_GT(result.GetNumTriangles(), static_cast<int>(source.size())) << file;
        EXPECT_EQ(CountParts(result), 1) << file;
        EXPECT_EQ(CountEdges(result).sameDirection, 0) << file;
        // The fitted planes pass through neighbourhood centroids, which lie a little inside a
        // curved surface: the mesh follows the source within half a point distance on average.
        const std::vector<float> d = DistancesToSource(source, result, meshed.c);
        double sum = 0;
        for (float v : d)
            sum += v;
        EXPECT_LE(sum / static_cast<double>(d.size()), 0.5 * meshed.c) << file;
        EXPECT_LE(d[d.size() * 99 / 100], 1.5f * meshed.c) << file;
        ExpectConverted(*meshed.result, file);
    }
}

TEST(TeskRealScans, ResultConvertsIntoATriangulatedCloud)
{
    QNL_REQUIRE_SHARED_DATA();
    CMonitorLogCapture log;
    const Meshed meshed = Triangulate(ReadXyzWithNormals(SharedDataPath("general/kitten_normals.xyz")), true);
    CTesk_TriangCloud& result = *meshed.result;
    ASSERT_GT(result.GetNumTriangles(), 0);
    ExpectConverted(result, "kitten");
}

TEST(TeskRealScans, CloudWithoutNormalsMeshes)
{
    QNL_REQUIRE_SHARED_DATA();
    CMonitorLogCapture log;
    const Meshed meshed = Triangulate(ReadPlyVertices(SharedDataPath("general/bunny_lowres.ply")), false);
    EXPECT_GT(meshed.result->GetNumTriangles(), 0);
    EXPECT_TRUE(log.Has("Number of triangles in resulting triang cloud: " +
                        std::to_string(meshed.result->GetNumTriangles()) + "\n"));
}
