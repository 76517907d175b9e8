// The mesh toolbox's thin-wall removal and the mesh repair.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/meshfunc/MeshRepairFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

using repairfixtures::CountBorderLoops;

namespace {

// A 10 x 10 sheet facing up with a 5 x 5 sheet 0.4 below its middle facing down, its grid
// shifted by half a square: a plate thinner than 0.75 where the two overlap.
void MakeThinPlate(CObjTriMesh& mesh)
{
    CObjTriMesh under;
    MakeSheet(mesh, 10, 10);
    MakeSheet(under, 5, 5, 1.0f, -0.4f, 2.5f, 2.5f);
    CQNLMeshFunc().InvertNormals(&under);
    mesh.Append(&under);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// Triangles of the plate that should go: all of the lower sheet (the upper one lies 0.4
// behind each of its vertices) and those of the upper sheet with a corner over the lower.
int ThinPlateTriangles(const CObjTriMesh& mesh)
{
    int count = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        bool over = false;
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[v];
            over |= p.z < 0.0f || (p.x > 2.5f && p.x < 7.5f && p.y > 2.5f && p.y < 7.5f);
        }
        count += over;
    }
    return count;
}

std::tuple<float, float, float> Position(const CQNLPt& p) { return {p.x, p.y, p.z}; }

} // namespace

TEST(MeshFuncMeshRepair, ThinWallsAreRemovedAndHolesFilledUpToTheSize)
{
    MeshTestApp();
    struct Case {
        float maxHole;
        int loops; // border loops afterwards
    };
    // The hole left in the upper sheet spans about 6 x 6 mm.
    const Case cases[] = {{100.0f, 1}, {4.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxHole);
        CObjTriMesh plate, result;
        MakeThinPlate(plate);
        const int expected = ThinPlateTriangles(plate);
        ASSERT_GT(expected, 50);
        CQNLMeshFunc func;
        EXPECT_EQ(func.RemoveThinWalls(&plate, &result, 0.75f, c.maxHole, 0), expected);
        EXPECT_EQ(CountBorderLoops(result), c.loops);
        for (const CQNLPt& p : result.m_Points)
            ASSERT_NEAR(p.z, 0.0f, 1e-4f) << "the lower sheet is gone";
    }
    // A wall distance below the plate's thickness finds nothing; in place.
    CObjTriMesh plate;
    MakeThinPlate(plate);
    const int before = plate.GetNumTriangles();
    CQNLMeshFunc func;
    EXPECT_EQ(func.RemoveThinWalls(&plate, &plate, 0.3f, 0.0f, 0), 0);
    EXPECT_EQ(plate.GetNumTriangles(), before);
}

TEST(MeshFuncMeshRepair, CleanClosedMeshIsCopiedAsItIs)
{
    MeshTestApp();
    // 642 vertices: fewer than the command's minimum part size, yet kept, because nothing
    // needed repair.
    CObjTriMesh sphere, repaired;
    MakeIcosphere(sphere, 3, 5.0f);
    CQNLMeshFunc func;
    EXPECT_EQ(func.RepairMesh(&sphere, &repaired, 0.75f, 7.0f, 1000), 0);
    repairfixtures::ExpectSameMesh(sphere, repaired);
}

TEST(MeshFuncMeshRepair, SelfIntersectionIsRepairedAndDistantVerticesStay)
{
    MeshTestApp();
    CObjTriMesh spiked, repaired;
    repairfixtures::MakeSpikedSphere(spiked, 4);
    CQNLMeshFunc func;
    EXPECT_EQ(func.RepairMesh(&spiked, &repaired, 0.75f, 7.0f, 1000), 0);
    EXPECT_EQ(func.FindSelfIntersections(&repaired, nullptr), 0);
    EXPECT_EQ(CountBorderLoops(repaired), 0);
    // The repair and its smoothing stay near the poles: the band around the equator is
    // untouched, position for position.
    std::set<std::tuple<float, float, float>> kept;
    for (const CQNLPt& p : repaired.m_Points)
        kept.insert(Position(p));
    int band = 0;
    for (const CQNLPt& p : spiked.m_Points)
        if (std::fabs(p.z) < 2.0f) {
            ++band;
            EXPECT_TRUE(kept.count(Position(p))) << p.x << " " << p.y << " " << p.z;
        }
    EXPECT_GT(band, 500);
}

TEST(MeshFuncMeshRepair, RealScanLosesItsCrossingsAndKeepsItsShape)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan, repaired;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    CQNLMeshFunc func;
    CObjPtCloud before, after;
    const int crossings = func.FindSelfIntersections(&scan, &before);
    ASSERT_GT(crossings, 10);
    EXPECT_EQ(func.RepairMesh(&scan, &repaired, 0.75f, 7.0f, 1000), 0);
    EXPECT_LT(func.FindSelfIntersections(&repaired, &after), crossings / 10);
    EXPECT_GT(repaired.GetNumTriangles(), scan.GetNumTriangles() * 99 / 100);
    EXPECT_LE(CountBorderLoops(repaired), CountBorderLoops(scan));
}
