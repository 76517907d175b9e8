// The six mesh checks: result lines, report texts, collected points, on clean and broken meshes.
#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/geometry/meshfunc/MeshRepairFixtures.h"
#include "tests/geometry/PolylineFixtures.h"

namespace {

using namespace repairfixtures;

// The six result lines in the dialog's order, with the points (triangles) they collected.
struct CheckRun {
    std::vector<std::string> lines;
    // Five clouds for six checks: the redundancy check hands back triangles instead of points. The
    // degenerated triangles, sixth in the lines, therefore use clouds[4].
    std::vector<CObjPtCloud> clouds = std::vector<CObjPtCloud>(5);
    std::vector<CQNLMeshTri*> redundant;
    std::string log;
};

// Runs the checks on one mesh in a fixed order, which gives the indices into lines and clouds
// their meaning and fixes the order of the sections in the log. Changing the order here means
// changing Lines() and the expected log too.
CheckRun RunChecks(CObjTriMesh& mesh, const std::string& name)
{
    // Declared before f, so it is destroyed after f, which holds the monitor taken from it.
    fixtures::CLogCapture capture(name);
    CQNLMeshFunc f;
    f.m_pMonitor = capture.Monitor();
    // The checks work on the edge topology, so it is built here, after the caller has finished
    // changing triangles.
    mesh.BuildEdges();
    CheckRun run;
    std::string r;
    run.lines.push_back(f.CheckOpenEdges(r, &run.clouds[0], &mesh));
    run.lines.push_back(f.CheckMultiNeighbourEdges(r, &run.clouds[1], &mesh));
    run.lines.push_back(f.CheckSingleVertexConnections(r, &run.clouds[2], &mesh));
    run.lines.push_back(f.CheckInconsistentNormals(r, &run.clouds[3], &mesh));
    run.lines.push_back(f.CheckRedundantTriangles(r, run.redundant, &mesh));
    run.lines.push_back(f.CheckDegeneratedTriangles(r, &run.clouds[4], &mesh));
    // The same string goes through all six checks without being cleared. After the last one it has
    // to hold that check's line alone, not a text grown by appending.
    EXPECT_EQ(r, run.lines.back());
    run.log = capture.Text();
    return run;
}

// Builds the expected lines in the order in which RunChecks collects them. The texts are compared
// whole, so spelling, capitals and the single space after the colon all count.
std::vector<std::string> Lines(int open, int multi, int svc, int inconsistent, int redundant, int degenerated)
{
    return {"Open edges: " + std::to_string(open), "Multi-neighbor edges: " + std::to_string(multi),
            "SVC points: " + std::to_string(svc), "Triangles with inconsistent normals: " + std::to_string(inconsistent),
            "Redundant triangles: " + std::to_string(redundant), "Degenerated triangles: " + std::to_string(degenerated)};
}

} // namespace

TEST(MeshChecks, ClosedSolidReportsNoneSixTimesAndLeavesTheMeshAlone)
{
    CObjTriMesh cube, copy;
    MakeCube(cube);
    // A different non-zero flag on each triangle, 7 to 18, shows up a check that uses the flags as
    // scratch marks and does not restore them. The copy is taken afterwards.
    for (int t = 0; t < 12; ++t)
        cube.m_Triangles[t].flag = 7 + t;
    copy = cube;
    const CheckRun run = RunChecks(cube, "meshchecks-clean");
    EXPECT_EQ(run.lines, Lines(0, 0, 0, 0, 0, 0));
    // Compared character by character, blank lines included: the multi-neighbour and the normals
    // section have no blank line between heading and None, the other four have one.
    EXPECT_EQ(run.log, "Open Edges:\n\nNone\n\nMulti-neighbor Edges:\nNone\n\nSingle Vertex Connections:\n\nNone\n\n"
                       "Inconsistent normals:\nNone\n\nRedundant Triangles:\n\nNone\n\nDegenerated Triangles:\n\nNone\n\n");
    ExpectSameMesh(cube, copy);
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ(cube.m_Triangles[t].flag, 7 + t);
}

TEST(MeshChecks, BrokenFixtures)
{
    struct Case {
        const char* name;
        void (*make)(CObjTriMesh&);
        std::vector<std::string> lines;
    };
    // Open edges follow from the sides: the fin's three triangles have 9, of which 3 lie on the
    // shared edge, leaving 6. The bow-tie shares only a vertex, so all 6 sides are open. The fold
    // shares one edge, 6 - 2 = 4, and both of its triangles count as inconsistent.
    const Case cases[] = {
        {"single", [](CObjTriMesh& m) { AddTestPoint(m, 0, 0, 0), AddTestPoint(m, 1, 0, 0), AddTestPoint(m, 0, 1, 0), AddTestTriangle(m, 0, 1, 2); },
         Lines(3, 0, 0, 0, 0, 0)},
        // The edge topology gives every side of the crowded edge a neighbour: six open edges.
        {"fin", MakeFin, Lines(6, 1, 0, 0, 0, 0)},
        {"bowtie", MakeBowTie, Lines(6, 0, 1, 0, 0, 0)},
        {"fold", MakeFold, Lines(4, 0, 0, 2, 0, 0)},
    };
    for (const Case& c : cases) {
        CObjTriMesh m;
        c.make(m);
        const CheckRun run = RunChecks(m, std::string("meshchecks-") + c.name);
        EXPECT_EQ(run.lines, c.lines) << c.name;
        // "Open edges: " is 12 characters long, so the number starts at index 12. Each open edge
        // puts both of its ends into the cloud: the fold's 4 edges give 8 points.
        EXPECT_EQ(run.clouds[0].GetNumPoints(), 2 * std::stoi(c.lines[0].substr(12))) << c.name;
    }
}

TEST(MeshChecks, DefectDetailsAndReports)
{
    {   // Fin: one edge, three triangle lines under one header; the orientation check skips it.
        CObjTriMesh m;
        MakeFin(m);
        // Triangles 1 and 2 both run the edge from 1 to 0, which would count as inconsistent on an
        // ordinary edge.
        const CheckRun run = RunChecks(m, "meshchecks-fin-report");
        EXPECT_NE(run.log.find("Multi-neighbor Edges:\n\nOn edge between vertex 1 and 0 : \n"
                               "Triangle 0 with vertices 0, 1, 2 \nTriangle 1 with vertices 1, 0, 3 \n"
                               "Triangle 2 with vertices 1, 0, 4 \n\n"),
                  std::string::npos);
        ASSERT_EQ(run.clouds[1].GetNumPoints(), 2);
        EXPECT_EQ(run.clouds[1].m_Points[0].x, 0.0f);
        EXPECT_EQ(run.clouds[1].m_Points[1].x, 1.0f);
    }
    {   // Fold: both ends of the edge, both triangles in the report.
        CObjTriMesh m;
        MakeFold(m);
        const CheckRun run = RunChecks(m, "meshchecks-fold-report");
        // Consistently oriented neighbours run their common edge in opposite directions. Here both
        // triangles run it from 0 to 1, and that is the defect.
        EXPECT_NE(run.log.find("Inconsistent normals:\n\nOn edge between vertex 1 and 0 : \n"
                               "Triangle 0 with vertices 0, 1, 2 \nTriangle 1 with vertices 0, 1, 3 \n\n"),
                  std::string::npos);
        EXPECT_EQ(run.clouds[3].GetNumPoints(), 2);
    }
    {   // Bow-tie: the shared vertex and the triangles around it.
        CObjTriMesh m;
        MakeBowTie(m);
        const CheckRun run = RunChecks(m, "meshchecks-bowtie-report");
        // Triangles (0, 1, 2) and (0, 3, 4) have vertex 0 in common but no edge, so no walk over
        // edges leads from one to the other.
        EXPECT_NE(run.log.find("Single Vertex Connections:\n\nPoint 0 \n  T0: 0, 1, 2\n  T1: 0, 3, 4\n\n"), std::string::npos);
    }
}

TEST(MeshChecks, RedundantAndDegeneratedTriangles)
{
    // One of the equal triangles counts as the original: two copies give 1 redundant triangle,
    // three give 2.
    for (int copies : {2, 3}) {
        CObjTriMesh m;
        MakeCube(m);
        for (int i = 1; i < copies; ++i)
            m.m_Triangles.push_back(m.m_Triangles[4]);
        const CheckRun run = RunChecks(m, "meshchecks-redundant");
        EXPECT_EQ(run.lines[4], "Redundant triangles: " + std::to_string(copies - 1));
        EXPECT_EQ(run.redundant.size(), static_cast<size_t>(copies - 1));
    }
    CObjTriMesh m;
    MakeSheet(m, 2, 1);                  // 6 points, 4 triangles
    m.m_Triangles[1].v[0] = m.m_Triangles[1].v[1];   // repeated index at corners 0, 1
    m.m_Points[5] = m.m_Points[4];       // equal positions
    AddTestPoint(m, 0.5f, 0.0001f, 0);    // a sliver: distinct positions, not degenerated
    AddTestTriangle(m, 0, 1, 6);
    fixtures::CLogCapture capture("meshchecks-degenerated");
    CQNLMeshFunc f;
    f.m_pMonitor = capture.Monitor();
    m.BuildEdges();
    CObjPtCloud cloud;
    std::string r;
    f.CheckDegeneratedTriangles(r, &cloud, &m);
    // Starts at 1 for triangle 1 with its repeated index. The loop adds the other sheet triangles
    // that use both 4 and 5, and leaves out triangle 1 so that it is not counted twice. The sliver
    // has index 4, beyond the loop, so it would make the result too high if it were reported.
    int expected = 1;
    for (int t = 0; t < 4; ++t) {
        const int* v = m.m_Triangles[t].v;
        expected += t != 1 && ((v[0] == 4 || v[1] == 4 || v[2] == 4) && (v[0] == 5 || v[1] == 5 || v[2] == 5));
    }
    EXPECT_EQ(r, "Degenerated triangles: " + std::to_string(expected));
    // Two points per triangle. For triangle 1, corners 0 and 1 are the same vertex, so only a pair
    // that includes corner 2 shows its extent.
    EXPECT_EQ(cloud.GetNumPoints(), 2 * expected);
    // The repeated-index triangle gives its corners 0 and 2.
    EXPECT_EQ(cloud.m_Points[1].x, m.m_Points[m.m_Triangles[1].v[2]].x);
}

TEST(MeshChecks, LargeMeshFindsDefectsInIndexOrder)
{
    // Above the parallel threshold: flipped triangles far apart come out in triangle order.
    CObjTriMesh m;
    // Level 4 gives 20 * 4^4 = 5120 triangles, so index 4999 exists.
    MakeIcosphere(m, 4);
    const int flipped[] = {17, 2100, 4999};
    for (int t : flipped)
        std::swap(m.m_Triangles[t].v[1], m.m_Triangles[t].v[2]);
    const CheckRun run = RunChecks(m, "meshchecks-large");
    // Only the three flipped triangles count, not the neighbours they disagree with, although
    // those appear in the report as well.
    EXPECT_EQ(run.lines, Lines(0, 0, 0, 3, 0, 0));
    // Nine edges (three per flipped triangle), each block led by its lower-numbered triangle, in
    // increasing order.
    std::vector<int> leads;
    // For each block, takes the first "Triangle " after its heading and skips those 9 characters;
    // stoi then stops at the end of the number. The search goes on from at + 1 so that it does not
    // find the same block again.
    for (size_t at = run.log.find("On edge between"); at != std::string::npos; at = run.log.find("On edge between", at + 1))
        leads.push_back(std::stoi(run.log.substr(run.log.find("Triangle ", at) + 9)));
    ASSERT_EQ(leads.size(), 9u);
    EXPECT_TRUE(std::is_sorted(leads.begin(), leads.end()));
    // Nine edges with two ends each. Corners are not merged, though each corner of a flipped
    // triangle belongs to two of its edges.
    EXPECT_EQ(run.clouds[3].GetNumPoints(), 18);
}
