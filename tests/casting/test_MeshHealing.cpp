// Mesh healing: the steps each flag switches on, the hole-size limit, the part filter, the one
// log line, and healing a punched scan and Boolean results until they pass the casting checks.
#include <gtest/gtest.h>

#include <regex>

#include "casting/finishing/CCastMeshChecks.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/intersection/CQNLBoole.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/ScriptedEsc.h"

namespace {

// Number of edge-connected parts.
int PartCount(CObjTriMesh& mesh)
{
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoParts(&mesh, parts);
    const int n = static_cast<int>(parts.size());
    for (CObjTriMesh* p : parts)
        delete p;
    return n;
}

// Removes every triangle with a corner within the radius of the point (a round hole).
void CutRoundHole(CObjTriMesh& mesh, float x, float y, float z, float radius)
{
    for (CQNLMeshTri& t : mesh.m_Triangles) {
        t.flag = 0;
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[v];
            if ((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z) < radius * radius)
                t.flag = -1;
        }
    }
    mesh.DeleteMarkedTriangles();
    mesh.CalcNormals();
}

} // namespace

TEST(MeshHealing, WritesOneLogLineAndLeavesTheMonitorFlagAsItFoundIt)
{
    CObjTriMesh ball;
    MakeBall(ball, 3, 5.0f, 0.0f);
    PunchHoles(ball, {ball.m_Triangles[100].v[0]});
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    {
        CMonitorLogCapture log;
        CCastMeshHealing().HealMesh(&ball, 1, 1, -1);
        EXPECT_TRUE(std::regex_match(log.Text(), std::regex("Healing: [0-9]+\\.[0-9]{3} sec\\.\n"))) << log.Text();
        EXPECT_TRUE(monitor->m_bEnabled);
    }
    PunchHoles(ball, {ball.m_Triangles[200].v[0]});
    {
        CMonitorLogCapture log;
        monitor->m_bEnabled = false;
        CCastMeshHealing().HealMesh(&ball, 1, 1, -1);
        EXPECT_FALSE(monitor->m_bEnabled);
        monitor->m_bEnabled = true;
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_EQ(CountEdges(ball).open, 0) << "the holes are closed either way";
}

TEST(MeshHealing, OnlyTheFullRepairDropsSmallPartsAndEqualLargestPartsBothStay)
{
    struct Case {
        const char* what;
        int secondSubdivisions; // the first ball has 3 (1280 triangles)
        int fullRepair;
        int parts;
    } cases[] = {
        {"a small part goes", 1, 1, 1},
        {"without the full repair it stays", 1, 0, 2},
        {"two parts of the largest size both stay", 3, 1, 2},
    };
    for (const Case& c : cases) {
        CObjTriMesh mesh, second;
        MakeBall(mesh, 3, 2.0f, 0.0f);
        MakeBall(second, c.secondSubdivisions, 2.0f, 10.0f);
        mesh.Append(&second);
        mesh.CalcNormals();
        CCastMeshHealing().HealMesh(&mesh, 0, c.fullRepair, -1);
        EXPECT_EQ(PartCount(mesh), c.parts) << c.what;
        EXPECT_EQ(CountEdges(mesh).open, 0) << c.what;
    }
}

TEST(MeshHealing, HolesAboveTenSquareMillimetresStayOpenWhateverTheFlags)
{
    // Radius 5, about 0.6 mm edges: a punched fan is about 1 mm², the round hole about 28 mm².
    CObjTriMesh big;
    MakeBall(big, 4, 5.0f, 0.0f);
    CutRoundHole(big, 0.0f, 0.0f, 5.0f, 3.0f);
    const int bigHoleEdges = CountEdges(big).open;
    ASSERT_GT(bigHoleEdges, 0);
    for (const auto& [spikes, full] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        CObjTriMesh mesh(big);
        PunchHoles(mesh, {mesh.m_Triangles[4000].v[0], mesh.m_Triangles[2000].v[1]});
        CCastMeshHealing().HealMesh(&mesh, spikes, full, -1);
        EXPECT_EQ(CountEdges(mesh).open, bigHoleEdges) << spikes << full;
    }
}

TEST(MeshHealing, OnlyRemoveSpikesOneRemovesNeedles)
{
    CObjTriMesh needle;
    MakeBall(needle, 3, 5.0f, 0.0f);
    // Pull one vertex almost onto its neighbour: the triangles at that edge become needles.
    const CQNLMeshTri& t = needle.m_Triangles[300];
    CQNLPt& moved = needle.m_Points[t.v[0]];
    const CQNLPt& target = needle.m_Points[t.v[1]];
    moved.x = target.x + 0.01f * (moved.x - target.x);
    moved.y = target.y + 0.01f * (moved.y - target.y);
    moved.z = target.z + 0.01f * (moved.z - target.z);
    needle.CalcNormals();
    const int triangles = needle.GetNumTriangles();
    for (const int spikes : {0, 2, 1}) {
        CObjTriMesh mesh(needle);
        CCastMeshHealing().HealMesh(&mesh, spikes, 0, 100);
        if (spikes == 1)
            EXPECT_LT(mesh.GetNumTriangles(), triangles);
        else
            EXPECT_EQ(mesh.GetNumTriangles(), triangles) << spikes;
        EXPECT_EQ(CountEdges(mesh).open, 0);
    }
}

TEST(MeshHealing, PunchedIntraoralScanGetsItsHolesClosed)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_TRUE(ReadDentalScan("upper_ios_100k.stl", scan));
    CObjTriMesh healedWhole(scan);
    CCastMeshHealing().HealMesh(&healedWhole, 0, 1, -1);
    PunchHoles(scan, VerticesAwayFromBorder(scan, 12));
    const int punched = CountEdges(scan).open;
    CCastMeshHealing().HealMesh(&scan, 0, 1, -1);
    const EdgeCensus census = CountEdges(scan);
    EXPECT_LT(census.open, punched);
    EXPECT_EQ(census.open, CountEdges(healedWhole).open) << "only the scan's own open base is left";
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(PartCount(scan), 1);
}

TEST(MeshHealing, BooleanResultsPassTheCastingChecks)
{
    // Two balls united, and a bar of the scan's size minus a ball: both healed as the
    // construction dialogs heal their Boolean results.
    CObjTriMesh a, b, c, united, cut;
    MakeBall(a, 3, 3.0f, 0.0f);
    MakeBall(b, 3, 3.0f, 2.5f, 0.7f, 0.3f);
    MakeBall(c, 2, 2.0f, -2.0f, 0.0f, 2.0f);
    ASSERT_EQ(CQNLBoole().Union(&a, &b, &united), 0);
    ASSERT_EQ(CQNLBoole().Difference(&united, &c, &cut), 0);
    for (CObjTriMesh* mesh : {&united, &cut}) {
        CCastMeshHealing().HealMesh(mesh, 0, 1, -1);
        EXPECT_TRUE(CheckCastingMesh(mesh).Passes());
    }
}

// What a finishing step hands on must pass the casting checks: a mesh that passes them already
// is left exactly as it was; one whose parts cross each other is repaired until it passes.
TEST(MeshHealing, HealUntilCleanRepairsOnlyAMeshThatFailsTheChecks)
{
    CObjTriMesh clean;
    MakeBall(clean, 3, 3.0f, 0.0f);
    const CObjTriMesh before(clean);
    EXPECT_TRUE(CCastMeshHealing().HealUntilClean(&clean, 100));
    ASSERT_EQ(clean.m_Triangles.size(), before.m_Triangles.size());
    for (size_t i = 0; i < clean.m_Points.size(); ++i)
        ASSERT_EQ(clean.m_Points[i].x, before.m_Points[i].x);

    CObjTriMesh crossing, second;
    MakeBall(crossing, 4, 3.0f, 0.0f);
    MakeBall(second, 2, 0.6f, 3.3f, 0.1f, 0.2f);
    crossing.Append(&second);
    crossing.DropDerivedData();
    crossing.CalcBoundingBox();
    crossing.CalcNormals();
    ASSERT_GT(CheckCastingMesh(&crossing).selfIntersections, 0);
    EXPECT_TRUE(CCastMeshHealing().HealUntilClean(&crossing, 100));
    EXPECT_TRUE(CheckCastingMesh(&crossing).Passes());
    EXPECT_GT(crossing.GetNumTriangles(), 5000) << "the crossing is repaired, the ball kept";
}

// ESC at the first progress step of the full repair ends the healing there: false, the later
// steps (the hole filling) do not run, and a watch around the call, and one around that, learn
// of the ESC. Without ESC the same call heals and says so.
TEST(MeshHealing, EscEndsTheHealingAtTheStoppedStep)
{
    CObjTriMesh ball;
    MakeBall(ball, 4, 5.0f, 0.0f);
    PunchHoles(ball, {ball.m_Triangles[4000].v[0], ball.m_Triangles[2000].v[1]});
    const int holeEdges = CountEdges(ball).open;
    ASSERT_GT(holeEdges, 0);
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "ESC" : "no ESC");
        CScriptedEsc user(esc ? 1 : -1);
        CObjTriMesh mesh(ball);
        CQNLEscWatch outer;
        bool seen = false, healed = false;
        {
            CQNLEscWatch watch;
            healed = CCastMeshHealing().HealMesh(&mesh, 0, 1, -1);
            seen = watch.Pressed();
        }
        EXPECT_EQ(healed, !esc);
        EXPECT_EQ(seen, esc);
        EXPECT_EQ(outer.Pressed(), esc);
        EXPECT_EQ(CountEdges(mesh).open, esc ? holeEdges : 0);
    }
}
