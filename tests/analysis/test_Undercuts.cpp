// Undercut measure, direction search, pixel-array hulls and the two block-out entries: small
// built meshes where the answer is known, and the real scans for the main paths and for
// results that must not depend on the number of threads.

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <omp.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CCancelException.h"
#include "core/math/CQNLMathCore.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshing/CQNLMeshingUC.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const float kUp[3] = {0, 0, 1};
const float kDown[3] = {0, 0, -1};

// A 10 x 10 floor at z 0 facing up and a 2 x 2 roof at z 3 over (4..6, 4..6) facing down.
void MakeFloorWithRoof(CObjTriMesh& mesh)
{
    MakeSheet(mesh, 10, 10, 1.0f);
    CObjTriMesh roof;
    MakeSheet(roof, 2, 2, 1.0f, 3.0f, 4.0f, 4.0f);
    const int offset = mesh.GetNumPoints();
    for (const CQNLPt& p : roof.m_Points)
        mesh.AddPoint(p);
    for (CQNLMeshTri t : roof.m_Triangles) {
        std::swap(t.v[1], t.v[2]);
        for (int& v : t.v)
            v += offset;
        mesh.AddTriangle(t);
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    mesh.UpdateMeshGrid(mesh.GetAverageEdgeLength());
}

CQNLPt Sample(float x, float y, float z, float nx, float ny, float nz)
{
    CQNLPt p{};
    p.x = x, p.y = y, p.z = z;
    p.nx = nx, p.ny = ny, p.nz = nz;
    p.state = 99;
    return p;
}

// One unmarked point (state 0, normal +z) per vertex of the mesh.
// Samples facing up on a 0.5 grid over 0..8 x 0..4, a little off the grid of a 4 x 4 sheet.
void SheetSamples(CObjPtCloud& samples)
{
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 8; ++j)
            samples.AddPoint(Sample(0.5f * i + 0.01f, 0.5f * j + 0.01f, 0, 0, 0, 1));
}

void UnmarkedVertices(const CObjTriMesh& mesh, CObjPtCloud& cloud)
{
    for (const CQNLPt& p : mesh.m_Points) {
        CQNLPt q = Sample(p.x, p.y, p.z, 0, 0, 1);
        q.state = 0;
        cloud.AddPoint(q);
    }
}

void ReadScan(const char* file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath(std::string("dental/") + file);
    CQNLImportData reader(1);
    const std::string name(file);
    const int result = name.substr(name.size() - 3) == "ply" ? reader.ReadPLY(path, &mesh) : reader.ReadSTL(path, &mesh);
    ASSERT_EQ(result, 0) << file;
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

const char* const kScans[] = {"upper_ios_100k.stl", "upper_gap_16k.ply", "lower_full_16k.ply"};

// Area-weighted mean normal of the mesh's triangles, normalised.
void MeanNormal(const CObjTriMesh& mesh, float* mean)
{
    CQNLMathCore math;
    double sum[3] = {0, 0, 0};
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const float area = math.TriangleArea(&mesh.m_Points[t.v[0]].x, &mesh.m_Points[t.v[1]].x, &mesh.m_Points[t.v[2]].x);
        sum[0] += area * t.nx, sum[1] += area * t.ny, sum[2] += area * t.nz;
    }
    mean[0] = float(sum[0]), mean[1] = float(sum[1]), mean[2] = float(sum[2]);
    math.Normalize(mean[0], mean[1], mean[2]);
}

// The scan turned so that its mean normal becomes +z: these intraoral scans have no base, and
// their mean normal points to the occlusal side.
void ReadOrientedScan(const char* file, CObjTriMesh& mesh)
{
    ReadScan(file, mesh);
    CQNLMathCore math;
    float mean[3], R[9], zero[3] = {0, 0, 0};
    MeanNormal(mesh, mean);
    math.RotationFromTo(mean, kUp, R);
    for (CQNLPt& p : mesh.m_Points) {
        float q[3];
        math.TransformPoint(&p.x, q, R, zero);
        p.x = q[0], p.y = q[1], p.z = q[2];
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// Vertices of the mesh from which a ray along +z meets the mesh again.
int VerticesInOwnShadow(CObjTriMesh& mesh)
{
    mesh.UpdateMeshGrid(mesh.GetAverageEdgeLength());
    int shadowed = 0;
    for (const CQNLPt& p : mesh.m_Points) {
        const float origin[3] = {p.x, p.y, p.z + 0.05f};
        int triangle = -1;
        float hit[3];
        mesh.GetMeshGrid()->FirstHitOnRay(origin, kUp, triangle, hit);
        shadowed += triangle >= 0;
    }
    return shadowed;
}

} // namespace

// ---- Measure -------------------------------------------------------------------------------

TEST(UndercutMeasure, FacingAwayShadowedAndRightAngleSamples)
{
    MeshTestApp();
    CObjTriMesh mesh;
    MakeFloorWithRoof(mesh);
    struct Case {
        const char* name;
        CQNLPt sample;
        int state;
    };
    const Case cases[] = {
        {"open floor", Sample(1, 1, 0, 0, 0, 1), 0},
        {"floor under the roof", Sample(5, 5, 0, 0, 0, 1), -2},
        {"roof facing down", Sample(5, 5, 3, 0, 0, -1), -1},
        {"exactly 90 degrees is ray-tested (shadowed)", Sample(5, 5, 1, 1, 0, 0), -2},
        {"exactly 90 degrees is ray-tested (free)", Sample(1, 1, 1, 1, 0, 0), 0},
    };
    CObjPtCloud samples;
    for (const Case& c : cases)
        samples.AddPoint(c.sample);
    CQNLUndercuts undercuts;
    const float share = undercuts.UndercutShare(&mesh, &samples, kUp);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(samples.m_Points[i].state, cases[i].state) << cases[i].name;
    EXPECT_FLOAT_EQ(share, 3.0f / 5.0f);
}

TEST(UndercutMeasure, SamplesNearACrownPositionAreNotUndercuts)
{
    MeshTestApp();
    CQNLDoc& doc = MeshTestDocument();
    CObjTriMesh mesh;
    MakeFloorWithRoof(mesh);
    auto* segments = new CObjPtCloud;
    segments->AddPoint(Sample(5, 5, 0, 0, 0, 1));
    doc.AddObject(nullptr, segments, 0);
    segments->SetName("SegInfoCld");
    CObjPtCloud samples;
    samples.AddPoint(Sample(5, 5, 0, 0, 0, 1));    // shadowed, on the axis
    samples.AddPoint(Sample(5, 5, 3, 0, 0, -1));   // facing away, on the axis
    samples.AddPoint(Sample(11.9f, 5, 0, 0, 0, -1)); // 6.9 mm from the axis
    samples.AddPoint(Sample(12.1f, 5, 0, 0, 0, -1)); // 7.1 mm from the axis
    samples.AddPoint(Sample(5, 5, 60, 0, 0, -1));  // on the axis, beyond the segment's end
    CQNLUndercuts undercuts;
    undercuts.m_pDoc = &doc;
    const float share = undercuts.UndercutShare(&mesh, &samples, kUp);
    delete doc.m_Objects.UnlinkById(segments->GetId());
    const int expected[] = {0, 0, 0, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(samples.m_Points[static_cast<size_t>(i)].state, expected[i]) << i;
    EXPECT_FLOAT_EQ(share, 2.0f / 5.0f);
}

TEST(UndercutMeasure, MarksOnTheModelAndSpreadingByOneRing)
{
    MeshTestApp();
    CObjTriMesh mesh;
    MakeFloorWithRoof(mesh);
    CQNLUndercuts undercuts;
    const float share = undercuts.MarkUndercutTriangles(&mesh, kUp);
    int facingAway = 0, shadowed = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        facingAway += t.flag == -1;
    for (int i = 0; i < 121; ++i) {
        const CQNLPt& p = mesh.m_Points[static_cast<size_t>(i)];
        const bool under = p.x >= 4 && p.x <= 6 && p.y >= 4 && p.y <= 6;
        EXPECT_EQ(p.state, under ? -2 : 0) << p.x << " " << p.y;
        shadowed += p.state == -2;
    }
    EXPECT_EQ(facingAway, 8) << "the roof's triangles";
    EXPECT_EQ(shadowed, 9);
    EXPECT_FLOAT_EQ(share, (9.0f + 9.0f) / mesh.GetNumPoints());

    // One marked vertex in the middle of a sheet marks the seven vertices around it.
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 1.0f);
    CObjPtCloud cloud;
    UnmarkedVertices(sheet, cloud);
    cloud.m_Points[12].state = -1; // (2, 2)
    undercuts.SpreadMarksToTriangles(&sheet, &cloud);
    int marked = 0;
    for (const CQNLPt& p : cloud.m_Points)
        marked += p.state == -2;
    EXPECT_EQ(marked, 7);
}

TEST(UndercutMeasure, BordersAndTheirLargestValue)
{
    MeshTestApp();
    CQNLUndercuts undercuts;
    CObjTriMesh cube, sheet;
    MakeCube(cube);
    CObjPtCloud border;
    border.AddPoint(Sample(7, 7, 7, 0, 0, 1));
    EXPECT_EQ(undercuts.GetLongestBorder(&cube, &border), -1);
    EXPECT_EQ(border.GetNumPoints(), 1) << "the cloud stays as it was";
    MakeSheet(sheet, 3, 3, 1.0f);
    ASSERT_EQ(undercuts.GetLongestBorder(&sheet, &border), 0);
    EXPECT_GE(border.GetNumPoints(), 12);
    std::vector<float> values(static_cast<size_t>(sheet.GetNumPoints()), -0.5f);
    EXPECT_FLOAT_EQ(undercuts.MaxValueAtBorder(&sheet, values, &border), 0.5f);
    border.m_Points.resize(9);
    EXPECT_FLOAT_EQ(undercuts.MaxValueAtBorder(&sheet, values, &border), 0.0f);
}

TEST(UndercutMeasure, RealScansGiveTheSameMarksOnAnyNumberOfThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ReadScan("upper_ios_100k.stl", scan);
    scan.UpdateMeshGrid(scan.GetAverageEdgeLength());
    std::vector<int> states[2];
    float shares[2];
    const int threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(threads[run]);
        CObjPtCloud vertices;
        for (const CQNLPt& p : scan.m_Points)
            vertices.AddPoint(p);
        CQNLUndercuts undercuts;
        shares[run] = undercuts.UndercutShare(&scan, &vertices, kUp);
        for (const CQNLPt& p : vertices.m_Points)
            states[run].push_back(p.state);
    }
    omp_set_num_threads(omp_get_num_procs());
    EXPECT_EQ(shares[0], shares[1]);
    EXPECT_EQ(states[0], states[1]);
    EXPECT_GT(shares[0], 0.0f);
    EXPECT_LT(shares[0], 1.0f);
}

TEST(UndercutMeasure, DepthOfAMarkedVertexWithoutHullIsMinusTen)
{
    MeshTestApp();
    CObjTriMesh sheet, hull;
    MakeSheet(sheet, 4, 4, 1.0f);
    CObjPtCloud cloud;
    UnmarkedVertices(sheet, cloud);
    cloud.m_Points[12].state = -2;
    // A hull far away (beyond the 10 mm search).
    MakeSheet(hull, 2, 2, 1.0f, 50.0f);
    CQNLUndercuts undercuts;
    undercuts.m_pModel = &sheet;
    std::vector<float> depths{1, 2, 3};
    undercuts.CalcUndercutDepths(&cloud, &hull, depths);
    ASSERT_EQ(depths.size(), cloud.m_Points.size());
    for (size_t i = 0; i < depths.size(); ++i)
        EXPECT_FLOAT_EQ(depths[i], i == 12 ? -10.0f : 0.0f) << i;
}

// ---- Direction search ------------------------------------------------------------------------

TEST(InsertionDirection, TiltGridsOfTheCoarseAndFineScans)
{
    const float d = 0.017453292f;
    struct Case {
        const char* name;
        float from, centre, to, step;
        int count;
        float first, last; // degrees
    };
    const Case cases[] = {
        {"coarse", -0.6108653f, 0, 0.6108653f, 0.06981317f, 19, -36, 36},
        {"fine at -36", -0.6108653f, -36 * d, -32 * d, d, 4, -35, -32},
        {"fine at 0", -4 * d, 0, 4 * d, d, 9, -4, 4},
        {"fine at -32", -0.6108653f, -32 * d, -28 * d, d, 8, -35, -28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> tilts = CQNLUndercuts::TiltGrid(c.from, c.centre, c.to, c.step);
        ASSERT_EQ(static_cast<int>(tilts.size()), c.count);
        EXPECT_NEAR(tilts.front() / d, c.first, 1e-3);
        EXPECT_NEAR(tilts.back() / d, c.last, 1e-3);
    }
}

TEST(InsertionDirection, SymmetricDirectionAndSteepness)
{
    MeshTestApp();
    CQNLUndercuts undercuts;
    // Normals all within 60 degrees of +z: the symmetric direction is +z, nothing is steep.
    CObjPtCloud flat;
    for (int i = 0; i < 50; ++i)
        flat.AddPoint(Sample(float(i), 0, 0, 0.3f * std::sin(float(i)), 0.3f * std::cos(float(i)), 0.9539392f));
    float s[3];
    undercuts.BestSymmetricDirection(&flat, s);
    EXPECT_EQ(s[2], 1.0f);
    EXPECT_EQ(undercuts.ClassifySteepness(&flat, s), 0) << "no normal 45 degrees off: class 0";
    // Normals around a vertical wall: steep; around a 60-degree cone: flat.
    CObjPtCloud wall, cone;
    for (int i = 0; i < 36; ++i) {
        const float a = float(i) * 0.17453292f;
        wall.AddPoint(Sample(0, 0, 0, std::cos(a), std::sin(a), 0));
        cone.AddPoint(Sample(0, 0, 0, 0.8660254f * std::cos(a), 0.8660254f * std::sin(a), 0.5f));
    }
    undercuts.BestSymmetricDirection(&wall, s);
    EXPECT_NEAR(std::fabs(s[2]), 1.0f, 1e-4);
    EXPECT_EQ(undercuts.ClassifySteepness(&wall, s), 1);
    EXPECT_EQ(undercuts.ClassifySteepness(&cone, kUp), 2);
}

TEST(InsertionDirection, SearchOnRealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    for (const char* file : kScans) {
        SCOPED_TRACE(file);
        CObjTriMesh scan;
        ReadScan(file, scan);
        CMonitorLogCapture log;
        CQNLUndercuts undercuts;
        float d[3];
        ASSERT_EQ(undercuts.OptimalInsertionDirection(&scan, 1.0f, 1, d), 0);
        EXPECT_TRUE(log.Has("Direction checked: 361 / ")) << log.Text();
        const size_t at = log.Text().find("Direction checked: 361 / ");
        const int fine = std::atoi(log.Text().c_str() + at + 25);
        EXPECT_GE(fine, 16);
        EXPECT_LE(fine, 81);
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-5);
        // Both tilts within 39 degrees: z = cos a cos b.
        EXPECT_GT(d[2], std::pow(std::cos(0.6806784f), 2.0f) - 1e-4) << "within the scanned tilts";
        EXPECT_EQ(undercuts.m_bShowProgress, 1) << "the progress flag is restored";
    }
    // Mode 0 on a model turned upside down answers in the model's own frame, on the side its
    // mean normal points to.
    CObjTriMesh scan;
    ReadScan("upper_gap_16k.ply", scan);
    CQNLQTrafo flip;
    flip.SetRotationAboutAxis(0, 0, 0, 1, 0, 0, 3.14159265);
    scan.Transform(flip);
    float d[3], mean[3];
    MeanNormal(scan, mean);
    ASSERT_EQ(CQNLUndercuts().OptimalInsertionDirection(&scan, 1.0f, 0, d), 0);
    EXPECT_GT(d[0] * mean[0] + d[1] * mean[1] + d[2] * mean[2], 0.5f);
}

// ---- Hulls -----------------------------------------------------------------------------------

TEST(UndercutHull, PixelGridRingAndFacing)
{
    MeshTestApp();
    // Unit cube with an extra point that moves the box's low corner by half a cell, so that no
    // ray runs along a face: 3 x 3 hits on the top, and the ring on the four sides of that block.
    CObjTriMesh cube;
    MakeCube(cube);
    AddTestPoint(cube, -0.15f, -0.15f, 0.0f);
    cube.CalcBoundingBox();
    CObjPtCloud noBorder;
    {
        CMonitorLogCapture log;
        CObjTriMesh hull;
        CQNLUndercuts undercuts;
        ASSERT_EQ(undercuts.HullAlongDirection(&cube, &hull, 0.3f, kDown, &noBorder, 1), 0);
        EXPECT_TRUE(log.Has("Pixelarray 6 x 6 contains 21 valid entries\n")) << log.Text();
        int top = 0, ring = 0;
        for (const CQNLPt& p : hull.m_Points) {
            top += p.z == 1.0f;
            ring += p.z == 0.0f;
        }
        EXPECT_EQ(top, 9);
        EXPECT_EQ(ring, 12) << "ring points at the lowest z, none on the diagonals";
        for (const CQNLMeshTri& t : hull.m_Triangles)
            EXPECT_GE(t.nz, 0.0f) << "the hull faces against the rays";
    }
    {
        CMonitorLogCapture log;
        CObjTriMesh hull;
        EXPECT_EQ(CQNLUndercuts().HullAlongDirection(&cube, &hull, 0.3f, kDown, nullptr, 1), -1);
        ASSERT_EQ(CQNLUndercuts().HullAlongDirection(&cube, &hull, 5.0f, kDown, &noBorder, 0), 0);
        EXPECT_TRUE(log.Has("Pixelarray 3 x 3 ")) << "a box narrower than a cell: 1 + 2 columns";
    }
    // A sheet facing down is met from behind: no hull point.
    CObjTriMesh down;
    MakeSheet(down, 3, 3, 1.0f);
    for (CQNLMeshTri& t : down.m_Triangles)
        std::swap(t.v[1], t.v[2]);
    down.CalcNormals();
    down.CalcBoundingBox();
    CObjTriMesh hull;
    ASSERT_EQ(CQNLUndercuts().HullAlongDirection(&down, &hull, 0.4f, kDown, &noBorder, 0), 0);
    EXPECT_EQ(hull.GetNumPoints(), 0);
}

TEST(UndercutHull, SegmentWalksListEachCellOnceInOrder)
{
    MeshTestApp();
    CQNLUndercuts undercuts;
    struct Case {
        const char* name;
        float p0[2], p1[2];
        std::vector<int> cells;
    };
    const Case cases[] = {
        {"inside one cell", {0.2f, 0.3f}, {0.7f, 0.6f}, {0, 0}},
        {"horizontal over three cells", {0.5f, 2.5f}, {2.5f, 2.5f}, {0, 2, 1, 2, 2, 2}},
        {"backwards", {2.5f, 2.5f}, {0.5f, 2.5f}, {2, 2, 1, 2, 0, 2}},
        {"diagonal", {0.5f, 0.5f}, {1.5f, 1.7f}, {0, 0, 0, 1, 1, 1}},
        {"zero length", {0.5f, 0.5f}, {0.5f, 0.5f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> out;
        undercuts.TraverseSegmentCells(10, 10, 0, 0, 1, c.p0, c.p1, out);
        EXPECT_EQ(out, c.cells);
    }
    const std::vector<float> segments = {0.5f, 2.5f, 2.5f, 2.5f, 0.2f, 2.3f, 0.8f, 2.6f, 1.5f, 0.5f, 1.5f, 2.5f};
    std::vector<int> cells;
    undercuts.RasteriseSegments(10, 10, 0, 0, 1, segments, cells);
    EXPECT_EQ(cells, (std::vector<int>{0, 2, 1, 2, 2, 2, 1, 0, 1, 1}));
}

TEST(UndercutHull, SmoothingMovesOnlyWallsByAtMostHalfACell)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan, hull, smoothed;
    ReadScan("upper_gap_16k.ply", scan);
    const float c = 0.5f * scan.GetAverageEdgeLength();
    CObjPtCloud border;
    CQNLUndercuts undercuts;
    undercuts.GetLongestBorder(&scan, &border);
    ASSERT_EQ(undercuts.HullAlongDirection(&scan, &hull, c, kDown, &border, 1), 0);
    ASSERT_GT(hull.GetNumTriangles(), 1000);
    ASSERT_EQ(undercuts.SmoothHull25D(&hull, c, &smoothed), 0);
    std::vector<char> wall(hull.m_Points.size(), 0);
    for (const CQNLMeshTri& t : hull.m_Triangles)
        if (std::fabs(t.nz) <= 0.05f)
            for (int v : t.v)
                wall[static_cast<size_t>(v)] = 1;
    int moved = 0;
    for (size_t i = 0; i < hull.m_Points.size(); ++i) {
        const CQNLPt &a = hull.m_Points[i], &b = smoothed.m_Points[i];
        const float plan = std::hypot(b.x - a.x, b.y - a.y);
        if (!wall[i]) {
            EXPECT_EQ(plan, 0.0f);
            EXPECT_EQ(a.z, b.z);
        }
        EXPECT_LE(plan, 0.5f * c * 1.0001f);
        moved += plan > 0.0f;
    }
    EXPECT_GT(moved, 0);
}

// A flat sheet whose vertices are shaken in plan by up to 0.9 of its spacing folds in many
// places; putting back the corners of the turned triangles must give exactly what full passes
// over all triangles in order give (each pass seeing the corners put back before it, until one
// changes nothing), whether the triangles around a vertex come from the hull's edges or, when
// it has none, from the smoothed mesh's.
TEST(UndercutHull, UnfoldingEqualsFullPassesInOrder)
{
    MeshTestApp();
    for (const bool hullEdges : {true, false}) {
        SCOPED_TRACE(hullEdges ? "hull's edges" : "no hull edges");
        CObjTriMesh hull, shaken;
        MakeSheet(hull, 40, 40, 1.0f);
        if (hullEdges)
            hull.UpdateEdges();
        shaken = hull;
        unsigned state = 12345u;
        auto shake = [&state] {
            state = state * 1664525u + 1013904223u;
            return 1.8f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
        };
        for (CQNLPt& p : shaken.m_Points) {
            p.x += shake();
            p.y += shake();
            p.z += 0.1f * shake();
        }
        auto turned = [](const CObjTriMesh& m, const CQNLMeshTri& t) {
            const CQNLPt &a = m.m_Points[static_cast<size_t>(t.v[0])], &b = m.m_Points[static_cast<size_t>(t.v[1])],
                         &c = m.m_Points[static_cast<size_t>(t.v[2])];
            return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f;
        };
        CObjTriMesh expected = shaken;
        int passes = 0;
        for (bool changed = true; changed; ++passes) {
            changed = false;
            for (const CQNLMeshTri& t : expected.m_Triangles)
                if (turned(expected, t))
                    for (int v : t.v) {
                        CQNLPt& q = expected.m_Points[static_cast<size_t>(v)];
                        const CQNLPt& p = hull.m_Points[static_cast<size_t>(v)];
                        if (q.x != p.x || q.y != p.y || q.z != p.z)
                            q.x = p.x, q.y = p.y, q.z = p.z, changed = true;
                    }
        }
        ASSERT_GT(passes, 3) << "the fixture folds back over several passes";
        CQNLUndercuts().UnfoldSmoothedHull(&hull, &shaken);
        int stillMoved = 0, turnedLeft = 0;
        for (size_t v = 0; v < hull.m_Points.size(); ++v) {
            const CQNLPt &got = shaken.m_Points[v], &want = expected.m_Points[v];
            ASSERT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "vertex " << v;
            stillMoved += got.x != hull.m_Points[v].x;
        }
        for (const CQNLMeshTri& t : shaken.m_Triangles)
            turnedLeft += turned(shaken, t);
        EXPECT_EQ(turnedLeft, 0);
        EXPECT_GT(stillMoved, 0) << "not every vertex is put back";
    }
}

// A wall in the plane x = 0 facing +x, a flat hull high above it, and a model border of five
// points off the hull's border that rise by height over a stretch of length along -y, 0.2 mm in
// front of the wall: a patch is made only for a stretch up to 1 mm wide (1.5 x its extent) and
// at least 0.5 mm high.
TEST(UndercutHull, GapPatchesOnlyForNarrowHighStretches)
{
    MeshTestApp();
    struct Case {
        const char* name;
        float length, height;
        bool patch;
    };
    const Case cases[] = {
        {"1 mm wide, 0.5 mm high", 1.0f, 0.5f, true},
        {"1.01 mm wide", 1.01f, 0.5f, false},
        {"0.49 mm high", 1.0f, 0.49f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh sheet, wall, hull;
        MakeSheet(sheet, 20, 20, 0.5f, 0.0f, -5.0f, -5.0f);
        for (const CQNLPt& p : sheet.m_Points)
            AddTestPoint(wall, p.z, p.x, p.y);
        for (const CQNLMeshTri& t : sheet.m_Triangles)
            AddTestTriangle(wall, t.v[0], t.v[1], t.v[2]);
        wall.CalcNormals();
        wall.CalcBoundingBox();
        MakeSheet(hull, 4, 4, 1.0f, 6.0f, -2.0f, -2.0f);
        const int hullPoints = hull.GetNumPoints();
        CObjPtCloud border;
        for (int k = 0; k < 5; ++k)
            border.AddPoint(Sample(0.2f, -c.length * k / 4.0f, c.height * k / 4.0f, 1, 0, 0));
        CMonitorLogCapture log;
        CQNLUndercuts undercuts;
        EXPECT_EQ(undercuts.PatchHullGaps(&wall, 0.2f, &border, &hull), 0);
        EXPECT_TRUE(log.Has("rect width = ")) << log.Text();
        EXPECT_EQ(undercuts.m_nHullPointCount >= 0, c.patch);
        if (c.patch) {
            EXPECT_TRUE(log.Has("rect width = 1.500000, max = 1.500000, rect height = 0.500000")) << log.Text();
            EXPECT_GT(hull.GetNumPoints(), undercuts.m_nHullPointCount) << "the patch is merged into the hull";
            EXPECT_EQ(undercuts.m_nHullPointCount, hullPoints);
            for (size_t i = static_cast<size_t>(hullPoints); i < hull.m_Points.size(); ++i)
                ASSERT_NEAR(hull.m_Points[i].x, 0.0f, 1e-3) << "the patch lies on the wall";
        } else {
            EXPECT_EQ(hull.GetNumPoints(), hullPoints);
        }
    }
    // A border that follows the hull's border everywhere is not examined.
    CObjTriMesh hull, model;
    MakeSheet(hull, 3, 3, 1.0f);
    MakeSheet(model, 3, 3, 1.0f);
    CObjPtCloud border;
    CQNLUndercuts undercuts;
    ASSERT_EQ(undercuts.GetLongestBorder(&hull, &border), 0);
    EXPECT_EQ(undercuts.PatchHullGaps(&model, 0.2f, &border, &hull), -1);
    EXPECT_EQ(hull.GetNumPoints(), 16);
}

// ---- Block-out steps and entries ------------------------------------------------------------

TEST(UndercutEntries, SmallGroupsOfKeptTrianglesGoWithTheUndercuts)
{
    MeshTestApp();
    for (int kept : {4, 5}) {
        SCOPED_TRACE(kept);
        CObjTriMesh sheet;
        MakeSheet(sheet, 6, 6, 1.0f);
        sheet.UpdateEdges();
        // An edge-connected group of `kept` triangles grown from triangle 30; all others undercut.
        std::vector<int> group{30};
        for (size_t k = 0; k < group.size() && static_cast<int>(group.size()) < kept; ++k)
            for (int e = 0; e < 3 && static_cast<int>(group.size()) < kept; ++e) {
                const int n = sheet.GetEdges()->GetNeighbourIndex(group[k], e);
                if (n >= 0 && std::find(group.begin(), group.end(), n) == group.end())
                    group.push_back(n);
            }
        ASSERT_EQ(static_cast<int>(group.size()), kept);
        for (CQNLMeshTri& t : sheet.m_Triangles)
            t.flag = -1;
        for (int t : group)
            sheet.m_Triangles[static_cast<size_t>(t)].flag = 0;
        CMonitorLogCapture log;
        CQNLUndercuts().MarkSmallGroups(&sheet, 5);
        EXPECT_TRUE(log.Has(kept == 4 ? "Deleted 4 tris\n" : "Deleted 0 tris\n")) << log.Text();
        int labelled = 0;
        for (const CQNLMeshTri& t : sheet.m_Triangles)
            labelled += t.flag == 0;
        EXPECT_EQ(labelled, kept == 5 ? 5 : 0);
    }
}

TEST(UndercutEntries, NoUndercutGivesZeroDepths)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 8, 8, 0.5f);
    std::vector<float> depths;
    float maxDepth = -1.0f;
    ASSERT_EQ(CQNLUndercuts().ShowUndercuts(&sheet, kUp, depths, maxDepth), 0);
    ASSERT_EQ(depths.size(), sheet.m_Points.size());
    for (float d : depths)
        EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(maxDepth, 0.0f);
}

TEST(UndercutEntries, ShowUndercutsOnRealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    for (const char* file : kScans) {
        SCOPED_TRACE(file);
        CObjTriMesh scan;
        ReadOrientedScan(file, scan);
        std::vector<float> depths[2];
        float maxDepth[2];
        const int threads[2] = {1, 4};
        for (int run = 0; run < 2; ++run) {
            omp_set_num_threads(threads[run]);
            CObjTriMesh model = scan;
            ASSERT_EQ(CQNLUndercuts().ShowUndercuts(&model, kUp, depths[run], maxDepth[run]), 0);
        }
        omp_set_num_threads(omp_get_num_procs());
        ASSERT_EQ(depths[0].size(), scan.m_Points.size());
        EXPECT_EQ(depths[0], depths[1]);
        EXPECT_EQ(maxDepth[0], maxDepth[1]);
        const long negative = std::count_if(depths[0].begin(), depths[0].end(), [](float d) { return d < 0.0f; });
        EXPECT_GT(negative, 0);
        for (float d : depths[0])
            ASSERT_TRUE(d <= 0.0f && d >= -10.0f) << d;
        EXPECT_GE(maxDepth[0], 0.0f);
    }
}

TEST(UndercutEntries, RemoveUndercutsOnRealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    for (const char* file : kScans) {
        SCOPED_TRACE(file);
        CObjTriMesh scan, blocked;
        ReadOrientedScan(file, scan);
        CObjTriMesh model = scan;
        float maxDistance = -1.0f;
        CMonitorLogCapture log;
        ASSERT_EQ(CQNLUndercuts().RemoveUndercuts(&model, kUp, 0.5f * scan.GetAverageEdgeLength(), &blocked, maxDistance),
                  0);
        EXPECT_GE(maxDistance, 0.0f);
        EXPECT_TRUE(log.Has("Remove Undercuts"));
        int kept = 0;
        for (const CQNLMeshTri& t : model.m_Triangles)
            kept += t.flag != -1;
        EXPECT_LT(kept, scan.GetNumTriangles()) << "undercut triangles were deleted";
        EXPECT_GT(blocked.GetNumTriangles(), kept) << "the hull closes the deleted areas";
        // The closing surface stands along +z: walls and tops, hardly a triangle facing down.
        int down = 0;
        for (int t = kept; t < blocked.GetNumTriangles(); ++t)
            down += blocked.m_Triangles[static_cast<size_t>(t)].nz < -0.1f;
        EXPECT_LT(down, (blocked.GetNumTriangles() - kept) / 10) << down << " of " << blocked.GetNumTriangles() - kept;
        // Blocked out, the model has hardly an undercut left: the walls built over the deleted
        // areas must not hang over their own lower parts (before they did on 70 % to 160 % as
        // many vertices as the scan's own undercuts).
        const int scanShadow = VerticesInOwnShadow(scan), blockedShadow = VerticesInOwnShadow(blocked);
        EXPECT_LT(blockedShadow, scanShadow / 10) << blockedShadow << " of " << blocked.GetNumPoints()
                                                  << " vertices shadowed, the scan " << scanShadow;
        // The straightening settles in few moves: a vertex of the new surface moves about once
        // (before, neighbours pushed each other out a little at a time, up to 7 moves each).
        std::vector<unsigned char> used(static_cast<size_t>(model.GetNumPoints()), 0);
        for (const CQNLMeshTri& t : model.m_Triangles)
            if (t.flag != -1)
                for (int v : t.v)
                    used[static_cast<size_t>(v)] = 1;
        const int added = blocked.GetNumPoints() - static_cast<int>(std::count(used.begin(), used.end(), 1));
        int moves = -1, passes = -1;
        const size_t at = log.Text().find("Walls straightened: ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(log.Text().c_str() + at, "Walls straightened: %d moves in %d passes", &moves, &passes), 2);
        EXPECT_LE(moves, added) << passes << " passes";
    }
}

// The wall straightening walks its bands in parallel batches: the blocked model must come out
// the same, point for point, whatever the number of threads.
TEST(UndercutEntries, RemoveUndercutsGivesTheSameModelOnAnyNumberOfThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ReadOrientedScan("upper_ios_100k.stl", scan);
    CObjTriMesh blocked[2];
    const int threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(threads[run]);
        CObjTriMesh model = scan;
        float maxDistance = -1.0f;
        ASSERT_EQ(CQNLUndercuts().RemoveUndercuts(&model, kUp, 0.5f * scan.GetAverageEdgeLength(), &blocked[run],
                                                  maxDistance),
                  0);
    }
    omp_set_num_threads(omp_get_num_procs());
    ASSERT_EQ(blocked[0].GetNumPoints(), blocked[1].GetNumPoints());
    ASSERT_EQ(blocked[0].GetNumTriangles(), blocked[1].GetNumTriangles());
    for (int v = 0; v < blocked[0].GetNumPoints(); ++v) {
        const CQNLPt &p = blocked[0].m_Points[static_cast<size_t>(v)], &q = blocked[1].m_Points[static_cast<size_t>(v)];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "vertex " << v;
    }
    for (int t = 0; t < blocked[0].GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(blocked[0].m_Triangles[static_cast<size_t>(t)].v[k], blocked[1].m_Triangles[static_cast<size_t>(t)].v[k])
                << "triangle " << t;
}

TEST(UndercutEntries, WallsLeaningOverTheirLowerPartsAreStraightened)
{
    MeshTestApp();
    // A wall along y facing +x in three rows (x, z): the top row (0.3, 1) leans 0.3 mm out
    // over the bottom row (0.05, -1); the middle row stands at (0, 0). Beside it a roof tilted a
    // little, far wider than a cell, over a small triangle. The top row and the roof belong to
    // the kept model; the middle and bottom rows and the small triangle are new.
    CObjTriMesh mesh;
    auto addRow = [&](float x, float z) {
        for (int c = 0; c < 5; ++c)
            mesh.AddPoint(Sample(x, float(c), z, 1, 0, 0));
    };
    auto addTriangle = [&](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        mesh.AddTriangle(t);
    };
    addRow(0.3f, 1.0f);
    CObjTriMesh roof;
    MakeSheet(roof, 4, 4, 1.0f, 0.0f, -2.0f, 10.0f);
    const int roofFirst = mesh.GetNumPoints();
    for (CQNLPt p : roof.m_Points) {
        p.z = 3.0f + 0.1f * p.x;
        mesh.AddPoint(p);
    }
    for (const CQNLMeshTri& t : roof.m_Triangles)
        addTriangle(t.v[0] + roofFirst, t.v[2] + roofFirst, t.v[1] + roofFirst); // facing down
    const int firstNew = mesh.GetNumPoints();
    addRow(0.0f, 0.0f);
    addRow(0.05f, -1.0f);
    const int rowOf[3] = {0, firstNew, firstNew + 5};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            const int lo = rowOf[2 - r] + c, hi = rowOf[1 - r] + c;
            addTriangle(lo, lo + 1, hi + 1);
            addTriangle(lo, hi + 1, hi);
        }
    const int small = mesh.GetNumPoints();
    mesh.AddPoint(Sample(-0.5f, 11.5f, 0, 0, 0, 1));
    mesh.AddPoint(Sample(0.5f, 11.5f, 0, 0, 0, 1));
    mesh.AddPoint(Sample(0.0f, 12.5f, 0, 0, 0, 1));
    addTriangle(small, small + 1, small + 2);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    ASSERT_GT(mesh.m_Triangles[static_cast<size_t>(2 * 4 * 0 + roof.GetNumTriangles())].nx, 0.0f) << "wall faces +x";

    const CObjTriMesh before = mesh;
    EXPECT_EQ(VerticesInOwnShadow(mesh), 5 + 3) << "the bottom row and the small triangle";
    const float cell = 1.0f;
    std::vector<unsigned char> movable(static_cast<size_t>(mesh.GetNumPoints()), 0);
    std::fill(movable.begin() + firstNew, movable.end(), 1);
    CQNLUndercuts().StraightenWalls(&mesh, movable, cell);
    EXPECT_EQ(VerticesInOwnShadow(mesh), 3) << "only the vertices under the wide roof";
    for (int v = 0; v < mesh.GetNumPoints(); ++v) {
        SCOPED_TRACE(testing::Message() << "vertex " << v);
        const CQNLPt &p = before.m_Points[static_cast<size_t>(v)], &q = mesh.m_Points[static_cast<size_t>(v)];
        EXPECT_EQ(q.y, p.y);
        EXPECT_EQ(q.z, p.z);
        if (v >= firstNew + 5 && v < small) {
            EXPECT_GT(q.x, 0.3f) << "out beyond the leaning row";
            EXPECT_LE(q.x - p.x, cell);
        } else {
            EXPECT_EQ(q.x, p.x) << "kept, standing free or under a roof wider than a cell";
        }
    }
}

TEST(UndercutEntries, WallRaysPassUprightTrianglesBelowTheirStartWhateverTheirListsHold)
{
    MeshTestApp();
    // A vertex at the origin under a roof leaning out towards +x (rising from z 0.7 at x -0.3 to
    // 1.2 at x 0.2) is the top corner of a wall triangle standing upright below it (facing +y,
    // its float normal a rounding off upright). The ray up from the vertex passes through that
    // corner, along the wall's plane, where the plane's distance is rounding noise: 0.25 ahead of
    // the start here. Walking along the wall's facing (+y) would be wrong: the vertex leaves the
    // roof along +x. A tall triangle below and beside it in plan, which no ray or walk meets,
    // must not change that although it shares the vertex's plan lists.
    for (const bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "with a tall triangle beside" : "alone");
        CObjTriMesh mesh;
        auto add = [&](std::initializer_list<CQNLPt> corners) {
            CQNLMeshTri t;
            int k = 0;
            for (const CQNLPt& p : corners) {
                t.v[k++] = mesh.GetNumPoints();
                mesh.AddPoint(p);
            }
            mesh.AddTriangle(t);
        };
        add({Sample(-0.3f, -1, 0.7f, 0, 0, 1), Sample(-0.3f, 1, 0.7f, 0, 0, 1), Sample(0.2f, 0, 1.2f, 0, 0, 1)}); // roof
        add({Sample(-0.4f, 0, -0.5f, 0, 1, 0), Sample(0, 0, 0, 0, 1, 0), Sample(0.4f, 1e-6f, -0.5f, 0, 1, 0)}); // wall
        if (tall)
            add({Sample(0.5f, -0.5f, -5, 1, 0, 0), Sample(0.5f, 0.5f, -5, 1, 0, 0), Sample(0.6f, 0, -1, 1, 0, 0)});
        mesh.CalcNormals();
        mesh.CalcBoundingBox();
        CQNLMeshTri& wall = mesh.m_Triangles[1];
        wall.nx = -2e-7f, wall.ny = 1.0f, wall.nz = 1e-7f;
        ASSERT_LT(mesh.m_Triangles[0].nz, 0.0f) << "roof faces down";
        ASSERT_GT(mesh.m_Triangles[0].nx, 0.0f) << "and out along +x";
        const int vertex = 4;
        std::vector<unsigned char> movable(static_cast<size_t>(mesh.GetNumPoints()), 0);
        movable[vertex] = 1;
        const float cell = 1.0f;
        CQNLUndercuts().StraightenWalls(&mesh, movable, cell);
        const CQNLPt& q = mesh.m_Points[vertex];
        EXPECT_GT(q.x, 0.2f) << "past the roof's edge";
        EXPECT_LT(q.x, 0.2f + 0.05f * cell);
        EXPECT_NEAR(q.y, 0.0f, 1e-6f) << "not along the wall";
        EXPECT_EQ(q.z, 0.0f);
    }
}

// ---- Projected-sample meshing ---------------------------------------------------------------

TEST(MeshingUC, ClosedRegionStaysAndOpenRegionGrowsOverSamples)
{
    MeshTestApp();
    {
        CObjTriMesh sphere, out;
        MakeIcosphere(sphere, 2, 5.0f);
        CObjPtCloud samples, border;
        samples.AddPoint(Sample(0, 0, 20, 0, 0, 1));
        CQNLMeshingUC mesher;
        ASSERT_EQ(mesher.Mesh(&sphere, &samples, &border, 2.0f, 2.0943952f, &out), 0);
        EXPECT_EQ(out.GetNumTriangles(), sphere.GetNumTriangles());
        EXPECT_EQ(out.GetNumPoints(), sphere.GetNumPoints());
    }
    // A 4 x 4 sheet and samples on a 0.5 grid over 0..8 x 0..4: the samples over the sheet and
    // next to its open edges are dropped, the others are meshed on.
    CObjTriMesh sheet, out;
    MakeSheet(sheet, 4, 4, 1.0f);
    CObjPtCloud samples, border;
    SheetSamples(samples);
    CQNLMeshingUC mesher;
    ASSERT_EQ(mesher.Mesh(&sheet, &samples, &border, 1.5f, 2.0943952f, &out), 0);
    EXPECT_GT(out.GetNumTriangles(), sheet.GetNumTriangles() + 20);
    for (const CQNLPt& s : samples.m_Points) {
        if (s.x < 3.9f)
            EXPECT_EQ(s.state, -2) << s.x << " " << s.y;
        if (s.x > 4.6f)
            EXPECT_EQ(s.state, -1) << s.x << " " << s.y;
    }
    const EdgeCensus census = CountEdges(out);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    for (const CQNLMeshTri& t : out.m_Triangles)
        EXPECT_GT(t.nz, 0.0f);
    // Border points on the whole rim: the mesh may not grow across any border edge.
    CObjPtCloud rim;
    for (const CQNLPt& p : sheet.m_Points)
        if (p.x == 0 || p.y == 0 || p.x == 4 || p.y == 4)
            rim.AddPoint(p);
    CObjTriMesh closedIn;
    EXPECT_EQ(CQNLMeshingUC().Mesh(&sheet, &samples, &rim, 1.5f, 2.0943952f, &closedIn), 0);
    EXPECT_EQ(closedIn.GetNumTriangles(), sheet.GetNumTriangles());
    // Nothing at all to mesh: a failure, not an empty success.
    CObjTriMesh empty, none;
    EXPECT_EQ(CQNLMeshingUC().Mesh(&empty, &samples, &border, 1.5f, 2.0943952f, &none), -1);
}

// The store gives every triangle at a point: a fan of consistent orientation from the points'
// own edges, and a region whose triangles clash (two take the same directed edge, so the first
// one no longer holds it) through the reverses as well.
TEST(MeshingUC, EdgeStoreCollectsEveryTriangleAtAPoint)
{
    MeshTestApp();
    struct SCase {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
    };
    const SCase cases[] = {
        {"fan", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}},
        {"clash", {{0, 1, 2}, {0, 1, 3}, {2, 1, 4}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CObjPtCloud cloud;
        for (int i = 0; i < 5; ++i) {
            CQNLPt p = Sample(static_cast<float>(i), static_cast<float>(i * i % 3), 0, 0, 0, 1);
            p.state = -1;
            cloud.AddPoint(p);
        }
        CObjTriMesh output;
        CQNLMeshingUC::CEdges edges;
        edges.Init(&cloud, &output, 5);
        const float up[3] = {0, 0, 1};
        for (size_t t = 0; t < c.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                edges.AddHalfEdge(c.triangles[t][k], c.triangles[t][(k + 1) % 3], up, -1, static_cast<int>(t));
        edges.EndRegion();
        for (int v = 0; v < 5; ++v) {
            std::set<int> expected;
            for (size_t t = 0; t < c.triangles.size(); ++t)
                for (int corner : c.triangles[t])
                    if (corner == v)
                        expected.insert(static_cast<int>(t));
            std::vector<int> found;
            edges.CollectTriangles(v, found);
            EXPECT_EQ(std::set<int>(found.begin(), found.end()), expected) << "point " << v;
        }
    }
}

// The front gives its waiting edges least key first (angle, then end points) however many of
// its keys went stale (edges closed by their twins) and whenever they are dropped: here most
// edges close before they come up, in two rounds with pops between.
TEST(MeshingUC, FrontGivesItsWaitingEdgesInOrderThroughStaleKeys)
{
    MeshTestApp();
    constexpr int kPoints = 4000;
    CObjPtCloud cloud;
    unsigned seed = 12345u;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < kPoints; ++i) {
        CQNLPt p = Sample(0.01f * next(1000), 0.01f * next(1000), 0.01f * next(1000), 0, 0, 1);
        p.state = -1;
        cloud.AddPoint(p);
    }
    CObjTriMesh output;
    CQNLMeshingUC::CEdges edges;
    edges.Init(&cloud, &output, kPoints);
    edges.EndRegion();
    std::set<std::tuple<int, int, int>> waiting; // (angle, from, to)
    std::set<std::pair<int, int>> made;
    int triangle = 0;
    auto round = [&](int count, int closeOneIn) {
        std::vector<std::pair<int, int>> fresh;
        while (static_cast<int>(fresh.size()) < count) {
            const int a = next(kPoints), b = next(kPoints), c = next(kPoints);
            if (a == b || c == a || c == b || made.count({a, b}) || made.count({b, a}))
                continue;
            made.insert({a, b});
            edges.AddHalfEdge(a, b, nullptr, c, triangle++);
            const CQNLMeshingUC::CEdges::CEntry* e = edges.Find(b, a);
            ASSERT_NE(e, nullptr);
            waiting.insert({e->angle, b, a});
            fresh.push_back({b, a});
        }
        for (const auto& [from, to] : fresh)
            if (next(closeOneIn) != 0) {
                const int angle = edges.Find(from, to)->angle;
                edges.AddHalfEdge(from, to, nullptr, -1, triangle++);
                waiting.erase({angle, from, to});
            }
    };
    auto pop = [&](size_t count) {
        CQNLMeshingUC::CEdges::CKey key{};
        for (size_t k = 0; k < count; ++k) {
            ASSERT_FALSE(waiting.empty());
            ASSERT_TRUE(edges.PopFront(key)) << "pop " << k;
            const auto first = *waiting.begin();
            ASSERT_EQ(std::make_tuple(key.angle, key.from, key.to), first) << "pop " << k;
            waiting.erase(waiting.begin());
        }
    };
    round(30000, 5);
    ASSERT_GT(waiting.size(), 4000u);
    pop(1000);
    round(12000, 8);
    pop(waiting.size());
    CQNLMeshingUC::CEdges::CKey key{};
    EXPECT_FALSE(edges.PopFront(key));
}

// ESC at a progress step of the meshing ends it at that step with CCancelException: no step is
// shown after it and the region is as it was. The steps stopped at: the region's intake, the
// end of the sorting-out of samples, the front loop's first, middle and last. The mesher then
// meshes again as one never stopped.
TEST(MeshingUC, EscStopsTheMeshingAtTheStepThatSawIt)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 1.0f);
    for (CQNLPt& p : sheet.m_Points)
        p.state = 7;
    CObjPtCloud samples, border;
    SheetSamples(samples);
    CObjTriMesh whole;
    int steps = 0;
    {
        CScriptedEsc user(-1);
        CObjPtCloud cloud(samples);
        ASSERT_EQ(CQNLMeshingUC().Mesh(&sheet, &cloud, &border, 1.5f, 2.0943952f, &whole), 0);
        steps = user.m_UI.m_PumpCalls;
    }
    ASSERT_GT(steps, 10) << "the front loop shows its progress";
    CQNLMeshingUC mesher;
    for (const int stop : {1, 2, 3, steps / 2, steps}) {
        SCOPED_TRACE(testing::Message() << "ESC at step " << stop << " of " << steps);
        CObjTriMesh region(sheet), out;
        CObjPtCloud cloud(samples);
        CScriptedEsc user(stop);
        EXPECT_THROW(mesher.Mesh(&region, &cloud, &border, 1.5f, 2.0943952f, &out), CCancelException);
        EXPECT_EQ(user.m_UI.m_PumpCalls, stop) << "nothing shown after ESC";
        EXPECT_TRUE(SameMesh(region, sheet));
        for (const CQNLPt& p : region.m_Points)
            EXPECT_EQ(p.state, 7);
    }
    CObjTriMesh again;
    CObjPtCloud cloud(samples);
    ASSERT_EQ(mesher.Mesh(&sheet, &cloud, &border, 1.5f, 2.0943952f, &again), 0);
    EXPECT_TRUE(SameMesh(again, whole));
}

TEST(UndercutHull, SmoothedRimHullOfRealScansHasNoOverhang)
{
    // The rim hull is a height field; smoothing its walls must not fold one over its neighbours.
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    for (const char* file : {"upper_gap_16k.ply", "lower_full_16k.ply"}) {
        SCOPED_TRACE(file);
        CObjTriMesh model, hull, smoothed;
        ReadOrientedScan(file, model);
        CQNLUndercuts undercuts;
        CObjPtCloud border;
        model.UpdateMeshGrid(model.GetAverageEdgeLength());
        undercuts.GetLongestBorder(&model, &border);
        undercuts.MarkUndercutTriangles(&model, kUp);
        for (CQNLMeshTri& t : model.m_Triangles)
            for (int v : t.v)
                if (model.m_Points[static_cast<size_t>(v)].state == -2)
                    t.flag = -1;
        const float cell = 0.5f * model.GetAverageEdgeLength();
        ASSERT_EQ(undercuts.HullAlongDirectionAtRims(&model, &hull, cell, kDown, &border), 0);
        ASSERT_EQ(undercuts.SmoothHull25D(&hull, cell, &smoothed), 0);
        ASSERT_EQ(smoothed.GetNumPoints(), hull.GetNumPoints());
        int moved = 0, down = 0;
        for (size_t v = 0; v < hull.m_Points.size(); ++v) {
            const CQNLPt &p = hull.m_Points[v], &q = smoothed.m_Points[v];
            moved += p.x != q.x || p.y != q.y;
            EXPECT_LE(std::hypot(q.x - p.x, q.y - p.y), 0.5f * cell + 1e-4f);
        }
        for (const CQNLMeshTri& t : smoothed.m_Triangles)
            down += t.nz < -0.01f;
        EXPECT_GT(moved, 0) << "the walls are smoothed";
        EXPECT_EQ(down, 0);
        EXPECT_EQ(VerticesInOwnShadow(hull), 0);
        // A ray from a vertex just at a vertical wall's foot may graze the wall: a handful at most.
        EXPECT_LE(VerticesInOwnShadow(smoothed), 5);
    }
}
