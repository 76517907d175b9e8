// Tolerance decimation by vertex removal: flat and curved fixtures, borders, colours, the
// argument rules, failures that leave the mesh alone, thread independence and a real scan
// whose reduction is measured both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <omp.h>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLImportData.h"
#include "meshops/decimation/CQNLMeshDecimation.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

int Decimate(CObjTriMesh& source, CObjTriMesh& out, float tol, char keepBorder = 0, int iterations = 3,
             float length = -1.0f, unsigned char colour = 0)
{
    CQNLMeshDecimation decimation;
    decimation.m_bVerbose = 0;
    return decimation.Decimate(&source, tol, keepBorder, iterations, length, colour, &out);
}

bool ReadScan(const char* file, CObjTriMesh& mesh)
{
    return CQNLImportData(1).ReadSTL(SharedDataPath(std::string("dental/") + file), &mesh) == 0;
}

} // namespace

TEST(MeshDecimation, FlatSheetReducesToFewTrianglesWithItsOutline)
{
    MeshTestApp();
    CObjTriMesh sheet;
    MakeSheet(sheet, 30, 20, 0.1f);
    const EdgeCensus before = CountEdges(sheet);
    // keepBorder 0: the straight sides lose their inner vertices as well; the corners stay.
    CObjTriMesh open;
    ASSERT_EQ(Decimate(sheet, open, 0.01f, 0), 0);
    EXPECT_LT(open.GetNumTriangles(), 20);
    const EdgeCensus afterOpen = CountEdges(open);
    EXPECT_EQ(afterOpen.nonManifold, 0);
    EXPECT_EQ(afterOpen.inconsistent, 0);
    EXPECT_LT(afterOpen.open, before.open);
    float box[6];
    open.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_FLOAT_EQ(box[0], 0.0f);
    EXPECT_FLOAT_EQ(box[1], 3.0f);
    EXPECT_FLOAT_EQ(box[3], 2.0f);
    for (const CQNLMeshTri& t : open.m_Triangles)
        EXPECT_GT(t.nz, 0.99f);

    // keepBorder 1: every border vertex stays, so every border edge stays.
    CObjTriMesh kept;
    ASSERT_EQ(Decimate(sheet, kept, 0.01f, 1), 0);
    const EdgeCensus afterKept = CountEdges(kept);
    EXPECT_EQ(afterKept.open, before.open);
    int border = 0;
    for (const CQNLPt& p : kept.m_Points)
        border += p.x == 0.0f || p.y == 0.0f || std::fabs(p.x - 3.0f) < 1e-5f || std::fabs(p.y - 2.0f) < 1e-5f;
    EXPECT_EQ(border, 2 * (30 + 20));
    EXPECT_LT(kept.GetNumPoints(), 2 * (30 + 20) + 29 * 19 / 10); // nine tenths of the inside go
    EXPECT_EQ(afterKept.nonManifold, 0);
    EXPECT_EQ(afterKept.inconsistent, 0);
}

TEST(MeshDecimation, ArgumentRulesAndFailuresLeaveTheMeshAlone)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 5.0f);
    CObjTriMesh three, zero, negative;
    ASSERT_EQ(Decimate(sphere, three, 0.02f, 0, 3), 0);
    ASSERT_EQ(Decimate(sphere, zero, 0.02f, 0, 0), 0);
    ASSERT_EQ(Decimate(sphere, negative, 0.02f, 0, -4), 0);
    EXPECT_TRUE(SameMesh(three, zero));
    EXPECT_TRUE(SameMesh(three, negative));
    EXPECT_LT(three.GetNumTriangles(), sphere.GetNumTriangles());
    const EdgeCensus e = CountEdges(three);
    EXPECT_EQ(e.open + e.nonManifold + e.inconsistent, 0);
    // Colour limit 0 acts as 255; a length limit of 0 or -1 is none.
    CObjTriMesh c0, c255, len0, lenNeg;
    ASSERT_EQ(Decimate(sphere, c0, 0.02f, 0, 3, -1.0f, 0), 0);
    ASSERT_EQ(Decimate(sphere, c255, 0.02f, 0, 3, -1.0f, 255), 0);
    ASSERT_EQ(Decimate(sphere, len0, 0.02f, 0, 3, 0.0f), 0);
    EXPECT_TRUE(SameMesh(c0, c255));
    EXPECT_TRUE(SameMesh(len0, three));
    // A short length limit keeps more.
    CObjTriMesh shortEdges;
    ASSERT_EQ(Decimate(sphere, shortEdges, 0.02f, 0, 3, 0.6f), 0);
    EXPECT_GT(shortEdges.GetNumTriangles(), three.GetNumTriangles());
    for (const CQNLMeshTri& t : shortEdges.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const CQNLPt &a = shortEdges.m_Points[t.v[k]], &b = shortEdges.m_Points[t.v[(k + 1) % 3]];
            EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.6f + 1e-4f);
        }

    // Tolerance <= 0 fails and changes nothing, in place too.
    CObjTriMesh copy = sphere;
    EXPECT_EQ(Decimate(copy, copy, 0.0f), -1);
    EXPECT_EQ(Decimate(copy, copy, -1.0f), -1);
    EXPECT_TRUE(SameMesh(copy, sphere));
    // In place gives what a separate destination gets.
    ASSERT_EQ(Decimate(copy, copy, 0.02f), 0);
    EXPECT_TRUE(SameMesh(copy, three));
    // No triangles: a copy of the source, nothing removed.
    CObjTriMesh empty, out;
    EXPECT_EQ(Decimate(empty, out, 0.1f), 0);
    EXPECT_EQ(out.GetNumTriangles(), 0);
}

TEST(MeshDecimation, ColourEdgesAndSharpFeaturesStay)
{
    MeshTestApp();
    // Two greys 16 apart in green (colour distance 32): with a colour limit of 20 the vertices
    // on both sides of the change are kept; without a limit they may go.
    CObjTriMesh sheet;
    MakeSheet(sheet, 30, 10, 0.1f);
    for (CQNLPt& p : sheet.m_Points)
        p.colour = p.x < 1.45f ? 0xC0C0C0 : 0xC0D0C0;
    CObjTriMesh limited, free;
    ASSERT_EQ(Decimate(sheet, limited, 0.01f, 1, 3, -1.0f, 20), 0);
    ASSERT_EQ(Decimate(sheet, free, 0.01f, 1, 3, -1.0f, 0), 0);
    auto onLine = [](const CObjTriMesh& m, float x) {
        int n = 0;
        for (const CQNLPt& p : m.m_Points)
            n += std::fabs(p.x - x) < 1e-4f;
        return n;
    };
    EXPECT_EQ(onLine(limited, 1.4f), 11);
    EXPECT_EQ(onLine(limited, 1.5f), 11);
    EXPECT_LT(onLine(free, 1.4f) + onLine(free, 1.5f), 22);
    EXPECT_LT(free.GetNumPoints(), limited.GetNumPoints());

    // A cube's edges are features and its corners are corners: nothing moves off the cube.
    CObjTriMesh cube;
    MakeCube(cube, 2.0f);
    CObjTriMesh fine;
    // Even a tolerance of a quarter of its side removes none of its corners.
    ASSERT_EQ(Decimate(cube, fine, 0.5f), 0);
    EXPECT_EQ(fine.GetNumPoints(), 8);
    EXPECT_EQ(fine.GetNumTriangles(), 12);
}

TEST(MeshDecimation, RealScanSameOnAnyThreadCountWithinTolerance)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadScan("upper_ios_100k.stl", scan));
    const float tolerance = 0.02f;
    CObjTriMesh one, many;
    const int was = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(Decimate(scan, one, tolerance), 0);
    omp_set_num_threads(8);
    ASSERT_EQ(Decimate(scan, many, tolerance), 0);
    omp_set_num_threads(was);
    EXPECT_TRUE(SameMesh(one, many));
    EXPECT_LT(one.GetNumTriangles(), scan.GetNumTriangles() * 3 / 4);
    const EdgeCensus before = CountEdges(scan), after = CountEdges(one);
    EXPECT_LE(after.nonManifold, before.nonManifold);
    EXPECT_LE(after.inconsistent, before.inconsistent);
    // Every removed vertex stays within the tolerance of the reduced surface; the reduced
    // surface stays near the scan.
    EXPECT_LE(MaxDeviation(scan, one), tolerance * 1.01f);
    EXPECT_LE(MaxDeviation(one, scan), tolerance * 1.01f);
}

TEST(MeshDecimation, EscInPlaceLeavesTheMeshAndTheLogCountsTheChange)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 5, 5.0f);
    CObjTriMesh mesh = sphere;
    {
        CScriptedEsc esc(1);
        CQNLMeshDecimation decimation;
        EXPECT_EQ(decimation.Decimate(&mesh, 0.02f, 0, 3, -1.0f, 0, &mesh), -2);
    }
    EXPECT_TRUE(SameMesh(mesh, sphere));
    // In place the log still names the counts before and after.
    CMonitorLogCapture log;
    CQNLMeshDecimation decimation;
    ASSERT_EQ(decimation.Decimate(&mesh, 0.02f, 0, 3, -1.0f, 0, &mesh), 0);
    char line[200];
    std::snprintf(line, sizeof line, "Tol=%f, reduced %d->%d pts, %d->%d tris", 0.02f, sphere.GetNumPoints(),
                  mesh.GetNumPoints(), sphere.GetNumTriangles(), mesh.GetNumTriangles());
    EXPECT_TRUE(log.Has(line)) << log.Text();
}
