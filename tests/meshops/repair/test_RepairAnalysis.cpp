// The repair analysis and the repairs resting on it: each finding kind on a small fixture that
// shows it (and a clean closed mesh that has none), the marking of findings by rings, the
// repair of selected kinds, spikes, crossing open sheets, and real scans.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Runs the analysis of every kind; counts[k - 1] receives kind k's count.
std::vector<int> AnalyseEverything(CQNLRepairMesh& repair, CObjTriMesh& mesh, float area = 1.0f, float hole = 5.0f,
                                   float spike = 120.0f)
{
    std::vector<int> counts(8, 1);
    int* kinds[8];
    for (int k = 0; k < 8; ++k)
        kinds[k] = &counts[k];
    std::vector<int> findings;
    repair.AnalyseAll(&mesh, kinds, area, hole, spike, findings);
    return counts;
}

std::vector<int> Selected(std::initializer_list<int> kinds)
{
    std::vector<int> s(8, 0);
    for (int k : kinds)
        s[k - 1] = 1;
    return s;
}

int Crossings(CObjTriMesh& mesh)
{
    CQNLMeshFunc func;
    CObjPtCloud points;
    return func.FindSelfIntersections(&mesh, &points);
}

bool ReadScan(const std::string& file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath("dental/" + file);
    CQNLImportData reader(1);
    const std::string ext = file.substr(file.rfind('.') + 1);
    if (ext == "ply")
        return reader.ReadPLY(path, &mesh) == 0;
    if (ext == "obj")
        return reader.ReadOBJ(path, &mesh) == 0;
    return reader.ReadSTL(path, &mesh) == 0;
}

} // namespace

TEST(RepairAnalysis, EachKindOnTheFixtureThatShowsIt)
{
    MeshTestApp();
    CQNLRepairMesh repair;
    // A clean closed mesh has no finding.
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2);
    EXPECT_EQ(AnalyseEverything(repair, sphere), std::vector<int>(8, 0));
    std::vector<int> all;
    repair.CollectAllFindings(all);
    EXPECT_TRUE(all.empty());

    // Three identical triangles (one of them by position only): two are redundant.
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4, 1.0f);
    const CQNLMeshTri first = sheet.m_Triangles[0];
    AddTestTriangle(sheet, first.v[1], first.v[2], first.v[0]);
    const int copy = AddTestPoint(sheet, sheet.m_Points[first.v[0]].x, sheet.m_Points[first.v[0]].y, 0.0f);
    AddTestTriangle(sheet, copy, first.v[1], first.v[2]);
    std::vector<int> counts = AnalyseEverything(repair, sheet);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(repair.GetFindings(2).size(), 2u);
    // Degenerated: none here (the copy's vertex coincides with another, not within a triangle).
    EXPECT_EQ(counts[0], 0);

    // An edge of three triangles: counted once, its three triangles listed.
    CObjTriMesh fin;
    const int p = AddTestPoint(fin, 0, 0, 0), q = AddTestPoint(fin, 0, 1, 0);
    AddTestTriangle(fin, p, AddTestPoint(fin, 1, 0.5f, 0), q);
    AddTestTriangle(fin, p, q, AddTestPoint(fin, -1, 0.5f, 0));
    AddTestTriangle(fin, p, q, AddTestPoint(fin, 0, 0.5f, 1));
    counts = AnalyseEverything(repair, fin);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(repair.GetFindings(3), (std::vector<int>{0, 1, 2}));

    // A flat fold of 180 degrees: one folded edge, both triangles once.
    CObjTriMesh fold;
    const int a = AddTestPoint(fold, 0, 0, 0), b = AddTestPoint(fold, 1, 0, 0);
    AddTestTriangle(fold, a, b, AddTestPoint(fold, 0.5f, 1, 0));
    AddTestTriangle(fold, b, a, AddTestPoint(fold, 0.5f, 0.8f, 0));
    counts = AnalyseEverything(repair, fold);
    EXPECT_EQ(counts[7], 1);
    EXPECT_EQ(repair.GetFindings(8), (std::vector<int>{0, 1}));

    // A zero-area triangle (two corners on one position) is degenerated.
    CObjTriMesh flat;
    MakeSheet(flat, 2, 2, 1.0f);
    AddTestTriangle(flat, 0, AddTestPoint(flat, 0, 0, 0), 4);
    counts = AnalyseEverything(repair, flat);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(repair.GetFindings(1), std::vector<int>{8});

    // A spike: one vertex of the sphere pulled far out.
    CObjTriMesh spiky;
    MakeIcosphere(spiky, 2);
    spiky.m_Points[0].x *= 4.0f;
    spiky.m_Points[0].y *= 4.0f;
    spiky.m_Points[0].z *= 4.0f;
    spiky.CalcNormals();
    counts = AnalyseEverything(repair, spiky);
    EXPECT_GE(counts[3], 1);
    EXPECT_FALSE(repair.GetFindings(4).empty());
}

TEST(RepairAnalysis, ComponentsHolesAndTheOutputList)
{
    MeshTestApp();
    CQNLRepairMesh repair;
    // A 4 x 4 sheet (16 mm²) with one inner triangle taken out, beside a free triangle.
    CObjTriMesh mesh;
    MakeSheet(mesh, 4, 4, 1.0f);
    mesh.m_Triangles.erase(mesh.m_Triangles.begin() + 10);
    const int x = AddTestPoint(mesh, 10, 0, 0);
    AddTestTriangle(mesh, x, AddTestPoint(mesh, 11, 0, 0), AddTestPoint(mesh, 10, 1, 0));
    const int last = mesh.GetNumTriangles() - 1;
    // Kinds 6 and 7 only: the free triangle is a small part, the missing triangle a hole of
    // border length 2 + sqrt(2); the outline of the free triangle is no hole.
    std::vector<int> counts(8, 0);
    counts[5] = counts[6] = 1;
    int* kinds[8];
    for (int k = 0; k < 8; ++k)
        kinds[k] = &counts[k];
    std::vector<int> findings;
    repair.AnalyseAll(&mesh, kinds, 1.0f, 4.0f, 120.0f, findings);
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(findings, std::vector<int>{last});
    EXPECT_EQ(repair.Analyse(7, findings, 1.0f, 3.0f, 120.0f), 0) << "the hole's border is 3.41 mm";
    // A single part below the limit is listed entirely.
    EXPECT_EQ(repair.Analyse(6, findings, 100.0f, 3.0f, 120.0f), 2);
    EXPECT_EQ(static_cast<int>(findings.size()), mesh.GetNumTriangles());
    repair.ClearFindings(6, findings);
    EXPECT_TRUE(findings.empty());
    // All ints 0: nothing runs, everything empty.
    std::vector<int> none(8, 0);
    for (int k = 0; k < 8; ++k)
        kinds[k] = &none[k];
    repair.AnalyseAll(&mesh, kinds, 100.0f, 3.0f, 120.0f, findings);
    EXPECT_EQ(none, std::vector<int>(8, 0));
    EXPECT_TRUE(findings.empty());
}

TEST(RepairAnalysis, MarkFindingsGrowsByRingsAndProtectsTheBorder)
{
    MeshTestApp();
    CQNLRepairMesh repair;
    CObjTriMesh sheet;
    MakeSheet(sheet, 8, 8, 1.0f);
    const int centre = 2 * (4 * 8 + 4); // a triangle in the middle
    auto marked = [&sheet] {
        int n = 0;
        for (const CQNLMeshTri& t : sheet.m_Triangles)
            n += t.flag == 1;
        return n;
    };
    for (const auto& [rings, expected] : {std::pair{0, 1}, std::pair{1, 4}, std::pair{2, 10}}) {
        repair.MarkFindings(&sheet, {centre}, rings, 0);
        EXPECT_EQ(marked(), expected) << rings;
    }
    // A finding at the border with protection: nothing touching an open edge stays marked.
    repair.MarkFindings(&sheet, {0}, 3, 0);
    const int unprotected = marked();
    repair.MarkFindings(&sheet, {0}, 3, 1);
    EXPECT_LT(marked(), unprotected);
    EXPECT_GT(marked(), 0);
    for (const CQNLMeshTri& t : sheet.m_Triangles)
        if (t.flag == 1)
            for (int v : t.v) {
                const CQNLPt& p = sheet.m_Points[v];
                EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < 8 && p.y < 8) << "a marked triangle on the border";
            }
}

TEST(RepairMeshOperations, SelectedKindsAreRepaired)
{
    MeshTestApp();
    CMonitorLogCapture log;
    // Duplicates, a fold and a degenerated triangle on one sheet.
    CObjTriMesh mesh;
    MakeSheet(mesh, 6, 6, 1.0f);
    const CQNLMeshTri first = mesh.m_Triangles[20];
    AddTestTriangle(mesh, first.v[0], first.v[1], first.v[2]);
    CObjTriMesh fold;
    const int a = AddTestPoint(fold, 0, 0, 0), b = AddTestPoint(fold, 1, 0, 0);
    AddTestTriangle(fold, a, b, AddTestPoint(fold, 0.5f, 1, 0));
    AddTestTriangle(fold, b, a, AddTestPoint(fold, 0.5f, 0.8f, 0));
    CQNLRepairMesh repair;
    std::vector<int> counts = AnalyseEverything(repair, mesh);
    EXPECT_EQ(counts[1], 1);
    repair.Repair(Selected({2}).data(), 1.0f, 5.0f, 120.0f);
    EXPECT_EQ(AnalyseEverything(repair, mesh)[1], 0);
    EXPECT_EQ(CountEdges(mesh).nonManifold, 0);
    EXPECT_TRUE(log.Has("Repair mesh"));
    EXPECT_EQ(log.Text().find("** Iteration"), std::string::npos) << "no spikes or crossings selected";

    EXPECT_EQ(AnalyseEverything(repair, fold)[7], 1);
    repair.Repair(Selected({8}).data(), 1.0f, 5.0f, 120.0f);
    EXPECT_EQ(AnalyseEverything(repair, fold)[7], 0);
}

TEST(RepairMeshOperations, SpikesGoAndTheSurfaceCloses)
{
    MeshTestApp();
    CMonitorLogCapture log;
    CObjTriMesh spiky, out;
    MakeIcosphere(spiky, 3);
    spiky.m_Points[0].x *= 3.0f;
    spiky.m_Points[0].y *= 3.0f;
    spiky.m_Points[0].z *= 3.0f;
    spiky.CalcNormals();
    CQNLRepairMesh repair;
    EXPECT_EQ(repair.RemoveSpikes(&spiky, &out, 120.0f * 3.1415927f / 180.0f, 0), 0);
    EXPECT_TRUE(log.Has("**** Pyramid Filter"));
    EXPECT_TRUE(log.Has("**** Total ****"));
    float farthest = 0.0f;
    for (const CQNLPt& p : out.m_Points)
        farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    EXPECT_LT(farthest, 1.5f) << "the spike is gone";
    const EdgeCensus census = CountEdges(out);
    EXPECT_EQ(census.open, 0) << "the gap was closed";
    EXPECT_EQ(census.nonManifold, 0);
}

// A triangle whose three neighbours are cut out but which is itself beyond the ring hangs in
// the gap by its corners only: it goes with the cut, and the filled ball is closed and
// manifold (the gap's patch would otherwise run through it).
TEST(RepairMeshOperations, TriangleLeftHangingInTheGapGoesWithTheCut)
{
    MeshTestApp();
    CObjTriMesh ball;
    MakeIcosphere(ball, 3);
    ball.CalcNormals();
    ball.BuildEdges();
    const int hanging = 100;
    // The findings: every triangle next to one of its neighbours except itself, so that the
    // ring around them takes the neighbours and stops at it.
    std::vector<int> list;
    for (int k = 0; k < 3; ++k) {
        const int n = ball.GetEdges()->GetNeighbourIndex(hanging, k);
        for (int j = 0; j < 3; ++j) {
            const int m = ball.GetEdges()->GetNeighbourIndex(n, j);
            if (m != hanging)
                list.push_back(m);
        }
    }
    const CQNLMeshTri kept = ball.m_Triangles[hanging];
    CQNLRepairMesh repair;
    int first = 0;
    const int deleted = repair.DeleteAndFill(&ball, &ball, list, first);
    EXPECT_GE(deleted, 10);
    const EdgeCensus census = CountEdges(ball);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    for (const CQNLMeshTri& t : ball.m_Triangles)
        EXPECT_FALSE(t.v[0] == kept.v[0] && t.v[1] == kept.v[1] && t.v[2] == kept.v[2]);
}

TEST(RepairMeshOperations, CrossingOpenSheetsKeepTheirOpenBorders)
{
    MeshTestApp();
    CMonitorLogCapture log;
    // A horizontal sheet and an upright one through its middle.
    CObjTriMesh mesh, upright;
    MakeSheet(mesh, 16, 16, 0.25f);
    MakeSheet(upright, 16, 16, 0.25f);
    for (CQNLPt& p : upright.m_Points) {
        const float y = p.y;
        p.z = p.x - 2.0f;
        p.x = 2.03f;
        p.y = y;
    }
    upright.CalcNormals();
    mesh.Append(&upright);
    mesh.CalcNormals();
    ASSERT_GT(Crossings(mesh), 0);
    float box[6];
    mesh.CalcBoundingBox();
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    CQNLRepairMesh repair;
    AnalyseEverything(repair, mesh);
    repair.Repair(Selected({5}).data(), 0.0f, 0.0f, 120.0f);
    EXPECT_TRUE(log.Has("** Iteration 1 **\n"));
    EXPECT_EQ(log.Text().find("** Iteration 6 **"), std::string::npos);
    EXPECT_EQ(Crossings(mesh), 0);
    EXPECT_GT(CountEdges(mesh).open, 0) << "the open borders were not filled";
    float after[6];
    mesh.CalcBoundingBox();
    mesh.GetBoundingBox(after[0], after[1], after[2], after[3], after[4], after[5]);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(after[k], box[k], 1e-4f) << k;
}

TEST(RepairMeshOperations, RealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh upper;
    ASSERT_TRUE(ReadScan("upper_ios_100k.stl", upper));
    CQNLRepairMesh repair;
    std::vector<int> counts = AnalyseEverything(repair, upper);
    EXPECT_EQ(counts[4], 52);
    CQNLMeshFunc func;
    std::vector<int> ids, multiplicities;
    EXPECT_EQ(counts[2], func.FindMultiEdges(&upper, ids, multiplicities));
    repair.Repair(Selected({5}).data(), 0.0f, 0.0f, 120.0f);
    EXPECT_LT(Crossings(upper), 52);
    EXPECT_EQ(CountEdges(upper).nonManifold, 0);

    for (const char* file : {"lower_full_16k.ply", "arch_12k.obj"}) {
        CObjTriMesh scan;
        ASSERT_TRUE(ReadScan(file, scan)) << file;
        counts = AnalyseEverything(repair, scan);
        EXPECT_EQ(counts[4], Crossings(scan)) << file;
        multiplicities.clear();
        EXPECT_EQ(counts[2], func.FindMultiEdges(&scan, ids, multiplicities)) << file;
        const int points = scan.GetNumPoints();
        repair.Repair(Selected({1, 2, 3, 5, 6, 8}).data(), 1.0f, 2.0f, 120.0f);
        EXPECT_GT(scan.GetNumPoints(), points / 2) << file;
        EXPECT_EQ(CountEdges(scan).nonManifold, 0) << file;
    }
}
