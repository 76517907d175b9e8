// Removal of self-intersections: crossing triangles cut out, gaps filled, old borders kept.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "objects/CObjPtCloud.h"
#include "tests/geometry/meshfunc/MeshRepairFixtures.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"

using repairfixtures::CountBorderLoops;

TEST(RepairMesh, CrossingPartsAreCutOutAndTheSurfaceClosedAgain)
{
    MeshTestApp();
    struct Case {
        std::string name;
        std::function<void(CObjTriMesh&)> make;
        int smallPartLimit;
    };
    // Both fixtures lie in the sphere of radius 5 apart from what crosses it: the spike's tip
    // (z = -6) and the outer half of the blob (out to 5.6), which goes as a small part.
    const Case cases[] = {
        {"spike", [](CObjTriMesh& m) { repairfixtures::MakeSpikedSphere(m, 3); }, 100},
        {"blob", repairfixtures::MakeSphereWithBlob, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh mesh, repaired;
        c.make(mesh);
        CQNLMeshFunc func;
        ASSERT_EQ(func.FindSelfIntersections(&mesh, nullptr), 1);
        CQNLRepairMesh repair;
        EXPECT_EQ(repair.RemoveSelfIntersections(&mesh, &repaired, c.smallPartLimit), 0);
        EXPECT_GT(repair.GetDeletedTriangles(), 0);
        ASSERT_GT(repaired.GetNumTriangles(), 0);
        EXPECT_EQ(func.FindSelfIntersections(&repaired, nullptr), 0);
        EXPECT_EQ(CountBorderLoops(repaired), 0);
        for (const CQNLPt& p : repaired.m_Points)
            ASSERT_LT(std::hypot(p.x, p.y, p.z), 5.05f);
    }
}

TEST(RepairMesh, EscStopsTheRepairAndLeavesItsInputAsItWas)
{
    MeshTestApp();
    CObjTriMesh mesh;
    repairfixtures::MakeSpikedSphere(mesh, 3);
    const int triangles = mesh.GetNumTriangles(), points = mesh.GetNumPoints();
    CQNLMeshFunc func;
    // ESC before the first round of cutting, and before the second (the first has deleted).
    for (int pumps : {1, 2}) {
        SCOPED_TRACE(pumps);
        CObjTriMesh out;
        CScriptedEsc esc(pumps);
        CQNLRepairMesh repair;
        EXPECT_EQ(repair.RemoveSelfIntersections(&mesh, &out, 100), -2);
        EXPECT_EQ(esc.m_UI.m_Progress.back(), 0);
        if (pumps == 1)
            EXPECT_EQ(out.GetNumTriangles(), 0) << "nothing done yet";
        else
            EXPECT_GT(repair.GetDeletedTriangles(), 0);
    }
    {
        // The whole repair command's work: the destination stays empty.
        CObjTriMesh out;
        CScriptedEsc esc(1);
        EXPECT_EQ(func.RepairMesh(&mesh, &out, 0.75f, 7.0f, 100), -2);
        EXPECT_EQ(out.GetNumTriangles(), 0);
    }
    EXPECT_EQ(mesh.GetNumTriangles(), triangles);
    EXPECT_EQ(mesh.GetNumPoints(), points);
    EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), 1) << "the source still crosses itself";
}

TEST(RepairMesh, OldBordersStayOpenAndVerticesKeepTheirStates)
{
    MeshTestApp();
    // A horizontal sheet pierced by a vertical one (both open); rows and columns of the
    // vertical sheet avoid the grid of the horizontal one.
    CObjTriMesh mesh, wall;
    MakeSheet(mesh, 10, 10);
    MakeSheet(wall, 4, 8);
    for (CQNLPt& p : wall.m_Points) {
        const float u = p.x, v = p.y;
        p.x = 3.2f + u, p.y = 5.3f, p.z = v - 3.5f;
    }
    for (CQNLPt& p : mesh.m_Points)
        p.state = 7;
    for (CQNLPt& p : wall.m_Points)
        p.state = 9;
    mesh.Append(&wall);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    ASSERT_EQ(CountBorderLoops(mesh), 2);

    CQNLRepairMesh repair;
    repair.RemoveSelfIntersections(&mesh, &mesh, 0);
    CQNLMeshFunc func;
    EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), 0);
    // The slot cut into the horizontal sheet is closed; the sheet's outer border and the two
    // pieces of the wall, whose loops are mostly old border, stay open.
    EXPECT_EQ(CountBorderLoops(mesh), 3);
    int sheet = 0, walls = 0, added = 0;
    for (const CQNLPt& p : mesh.m_Points) {
        if (p.state == 7) {
            ++sheet;
            EXPECT_EQ(p.z, 0.0f);
        } else if (p.state == 9) {
            ++walls;
            EXPECT_NEAR(p.y, 5.3f, 1e-6f);
        } else {
            ASSERT_EQ(p.state, 0);
            ++added;
            EXPECT_NEAR(p.z, 0.0f, 1e-4f); // filling the slot
        }
    }
    EXPECT_GT(sheet, 100);
    EXPECT_GT(walls, 20);
    EXPECT_GT(added, 0);
}

TEST(RepairMesh, SparedTrianglesKeepTheirCrossings)
{
    MeshTestApp();
    // A horizontal sheet pierced by two vertical ones; the crossings of the first are spared
    // (its vertices carry the spared state), those of the second are mended.
    CObjTriMesh mesh, spared, mended;
    MakeSheet(mesh, 10, 10);
    for (CQNLPt& p : mesh.m_Points)
        p.state = 7;
    const auto addWall = [&mesh](CObjTriMesh& wall, float y, int state) {
        MakeSheet(wall, 4, 8);
        for (CQNLPt& p : wall.m_Points) {
            const float u = p.x, v = p.y;
            p.x = 3.2f + u, p.y = y, p.z = v - 3.5f, p.state = state;
        }
        mesh.Append(&wall);
    };
    addWall(spared, 2.3f, 5);
    addWall(mended, 7.3f, 9);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    const auto count = [](const CObjTriMesh& m, int state) {
        int n = 0;
        for (const CQNLPt& p : m.m_Points)
            n += p.state == state ? 1 : 0;
        return n;
    };
    CQNLRepairMesh repair;
    ASSERT_EQ(repair.RemoveSelfIntersectionsSparing(&mesh, &mesh, 0, 5), 0);
    EXPECT_TRUE(repair.LeftClean()) << "no crossing left but the spared ones";
    EXPECT_EQ(count(mesh, 5), spared.GetNumPoints());
    EXPECT_LT(count(mesh, 9), mended.GetNumPoints());
    CQNLMeshFunc func;
    EXPECT_GT(func.FindSelfIntersections(&mesh, nullptr), 0) << "the spared wall still crosses the sheet";
    // Without sparing, the same repair mends both.
    repair.RemoveSelfIntersections(&mesh, &mesh, 0);
    EXPECT_LT(count(mesh, 5), spared.GetNumPoints());
    EXPECT_EQ(func.FindSelfIntersections(&mesh, nullptr), 0);
}

TEST(RepairMesh, MeshWithoutCrossingsIsCopied)
{
    MeshTestApp();
    CObjTriMesh sphere, copy;
    MakeIcosphere(sphere, 2, 3.0f);
    CQNLRepairMesh repair;
    repair.RemoveSelfIntersections(&sphere, &copy, 1000);
    EXPECT_EQ(repair.GetDeletedTriangles(), 0);
    repairfixtures::ExpectSameMesh(sphere, copy);
}
