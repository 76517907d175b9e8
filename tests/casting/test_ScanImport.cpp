// Scan and geometry import on the shared scans and on fixtures written from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "casting/archive/CCastIO.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/casting/OrderFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Drives CCastIO's scan and geometry import, its refinement and its file dialog through real
// files, then compares the mesh with what the log and the headless user interface recorded.
// Fixtures are shared scans that are read, altered (holes punched, sizes scaled, files renamed)
// and written to the test's folder, because the imports take a path. Holes are counted with
// CQNLFillHole2 independently of the log. After imports, including failed ones, ExpectIdle checks
// that status text, wait cursor and progress bar are back at rest.
class ScanImportTest : public OrderFixture {
protected:
    static int CountHoles(CObjTriMesh& mesh)
    {
        CQNLFillHole2 finder;
        const int n = finder.FindHoles(&mesh);
        finder.ClearHoles();
        return n;
    }
    static int LargestHolePoints(CObjTriMesh& mesh)
    {
        CQNLFillHole2 finder;
        const int n = finder.FindHoles(&mesh);
        // Relies on FindHoles putting the largest hole last. The size is copied before ClearHoles,
        // and a mesh without holes gives 0.
        const int points = n > 0 ? static_cast<int>(finder.GetHoleBoundary(n - 1)->m_Points.size()) : 0;
        finder.ClearHoles();
        return points;
    }
    void ExpectIdle() const
    {
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        EXPECT_EQ(HeadlessUI().m_WaitCursorDepth, 0);
        // An empty list also passes, so a test that needs progress to have been shown must check
        // that itself.
        EXPECT_TRUE(HeadlessUI().m_Progress.empty() || HeadlessUI().m_Progress.back() == 0) << "the bar is empty";
    }
};

// Removes the triangles around vertex and the vertex's neighbours: a hole inside the surface.
void PunchHole(CObjTriMesh& mesh, int vertex)
{
    // Two steps are needed: first collect the vertex and its direct neighbours, then drop the
    // triangles touching any of them. The opening is thus wider than the fan around one vertex.
    std::set<int> ring{vertex};
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        if (std::count(t.v, t.v + 3, vertex))
            ring.insert(t.v, t.v + 3);
    std::erase_if(mesh.m_Triangles, [&](const CQNLMeshTri& t) {
        return ring.count(t.v[0]) || ring.count(t.v[1]) || ring.count(t.v[2]);
    });
    // The edges describe the old triangle list and must go. The points stay, so vertex numbers
    // chosen before punching remain valid for a second hole.
    mesh.DeleteEdges();
}

// Vertex farthest from the open base of the scan (largest distance to its border points).
int InnerVertex(const CObjTriMesh& mesh, const std::set<int>& avoid)
{
    std::map<std::pair<int, int>, int> uses;
    // Counts how many triangles use each edge; minmax gives both directions of an edge the same
    // key. An edge used once is on the border.
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[std::minmax(t.v[k], t.v[(k + 1) % 3])];
    std::vector<int> border;
    for (const auto& [edge, count] : uses)
        if (count == 1)
            border.push_back(edge.first);
    // Squared distance to the nearest point of the list; without the root the order of the
    // candidates is the same.
    auto far = [&](int i, const std::vector<int>& from) {
        float best = 1e30f;
        for (int j : from) {
            const CQNLPt &a = mesh.m_Points[i], &b = mesh.m_Points[j];
            best = std::min(best, (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        }
        return best;
    };
    std::vector<int> taken(avoid.begin(), avoid.end());
    int chosen = -1;
    float score = -1.0f;
    // Each candidate costs a pass over the border, so only every seventh vertex is tried; the best
    // position need not be exact.
    for (int i = 0; i < mesh.GetNumPoints(); i += 7) {
        // The worse of the two distances counts: a vertex with 9 to the border and 4 to an avoided
        // vertex scores 4. With nothing to avoid, 1e30 lets the border decide alone.
        const float s = std::min(far(i, border), taken.empty() ? 1e30f : far(i, taken));
        if (s > score)
            score = s, chosen = i;
    }
    return chosen;
}

// A scan with its open base and two holes punched into the surface: option 1 closes the two
// and leaves the base open; option 0 fills nothing.
TEST_F(ScanImportTest, StlScanIsCleanedAndEveryHoleButTheLargestFilled)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData().ReadSTL(SharedDataPath("dental/upper_gap_16k_ascii.stl"), &scan), 0);
    // The base is the only opening at the start, so the 3 found after punching are the base and
    // the two new holes.
    ASSERT_EQ(CountHoles(scan), 1);
    const int first = InnerVertex(scan, {});
    // Chosen on the intact scan, away from both the base and the first hole, so that the two
    // openings do not merge into one.
    const int second = InnerVertex(scan, {first});
    PunchHole(scan, first);
    PunchHole(scan, second);
    const std::string path = InFolder("holes.stl");
    ASSERT_EQ(CQNLExportData().WriteBinarySTL(path, &scan), 0);
    // The size of the base border before the import, compared at the end to show that the base was
    // neither filled nor trimmed.
    const int baseBorder = LargestHolePoints(scan);
    ASSERT_EQ(CountHoles(scan), 3);

    for (int fillHoles : {0, 1}) {
        // A new capture for each pass, so that lines of the first import cannot satisfy the checks
        // of the second.
        CMonitorLogCapture log;
        CObjTriMesh mesh;
        ASSERT_EQ(CCastIO().ImportScan(path, &mesh, fillHoles), 0);
        ExpectIdle();
        EXPECT_TRUE(log.Has("Preprocessing scan...\n"));
        EXPECT_TRUE(log.Has("  CSVC deleted "));
        EXPECT_TRUE(log.Has("  RMO deleted "));
        EXPECT_TRUE(log.Has("Preprocessing scan: "));
        const int holesAfter = CountHoles(mesh);
        if (fillHoles == 0) {
            EXPECT_FALSE(log.Has(" holes\n"));
            EXPECT_EQ(holesAfter, 3);
            continue;
        }
        int filled = -1, found = -1;
        const size_t at = log.Text().find("  filled ");
        // The position is used as an offset into the text below, so the test must stop here when
        // the line is missing.
        ASSERT_NE(at, std::string::npos);
        // sscanf returns 2 only when both numbers were read; the -1 values cannot then be mistaken
        // for a result.
        ASSERT_EQ(std::sscanf(log.Text().c_str() + at, "  filled %d/%d holes", &filled, &found), 2);
        EXPECT_EQ(found, 3);
        EXPECT_EQ(filled, 2) << "every hole but the largest should close";
        EXPECT_EQ(holesAfter, 1) << "the open base stays";
        EXPECT_EQ(LargestHolePoints(mesh), baseBorder);
    }
}

TEST_F(ScanImportTest, PlyColoursAreCarriedOverToFilledHoles)
{
    QNL_REQUIRE_SHARED_DATA();
    const std::string path = SharedDataPath("dental/upper_16k_b.ply");
    CObjTriMesh original;
    ASSERT_EQ(CQNLImportData().ReadPLY(path, &original), 0);
    ASSERT_TRUE(original.m_bVertexColors);
    std::set<int> colours;
    // Keeps the low 24 bits. The imported colours are later looked up unmasked, so they must carry
    // nothing in the upper byte.
    for (const CQNLPt& p : original.m_Points)
        colours.insert(p.colour & 0xFFFFFF);
    // With a single colour in the scan, finding it again on the patches would say little about the
    // transfer.
    ASSERT_GT(colours.size(), 1u);

    CMonitorLogCapture log;
    CObjTriMesh mesh;
    ASSERT_EQ(CCastIO().ImportScan(path, &mesh, 1), 0);
    ExpectIdle();
    EXPECT_TRUE(log.Has("  filled "));
    // New vertices of the patches take scan colours (never the default grey of a new point).
    int grey = 0;
    for (const CQNLPt& p : mesh.m_Points) {
        EXPECT_TRUE(colours.count(p.colour)) << std::hex << p.colour;
        // Grey counts only if the scan itself has no such colour, so genuine grey vertices do not
        // fail the test.
        grey += p.colour == 0xC0C0C0 && !colours.count(0xC0C0C0);
    }
    EXPECT_EQ(grey, 0);
    EXPECT_TRUE(mesh.m_bVertexColors);
}

// A scan scaled so that its average edge length is the given value: only below 0.2 mm is it
// thinned out.
TEST_F(ScanImportTest, OnlyFineScansAreReduced)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh source;
    ASSERT_EQ(CQNLImportData().ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &source), 0);
    // GetAverageEdgeLength returns the stored value, so it has to be calculated first.
    source.CalcAvgEdgeLength();
    const float average = source.GetAverageEdgeLength();
    // One value on either side of the 0.2 limit: 0.25 must stay unreduced and 0.15 must be thinned
    // out.
    for (float wanted : {0.25f, 0.15f}) {
        // Each pass scales a copy; scaling the source itself would multiply the factors and spoil
        // the second average.
        CObjTriMesh scaled(source);
        for (CQNLPt& p : scaled.m_Points) {
            p.x *= wanted / average;
            p.y *= wanted / average;
            p.z *= wanted / average;
        }
        const std::string path = InFolder("scaled.stl");
        ASSERT_EQ(CQNLExportData().WriteBinarySTL(path, &scaled), 0);
        CMonitorLogCapture log;
        CObjTriMesh mesh;
        ASSERT_EQ(CCastIO().ImportScan(path, &mesh, 0), 0);
        const bool reduced = log.Has("  reduced from ");
        EXPECT_EQ(reduced, wanted < 0.2f) << wanted;
        // Not an exact count, because the cleaning may delete triangles even when no reduction
        // takes place.
        EXPECT_LE(mesh.GetNumTriangles(), source.GetNumTriangles());
    }
}

TEST_F(ScanImportTest, UnreadableFilesFailAfterReady)
{
    const std::string broken = InFolder("broken.stl");
    // The file breaks off within a vertex. The temporary stream closes at the end of the
    // statement, so the text is on disk before the import opens it.
    std::ofstream(broken) << "solid nothing\nfacet normal 0 0 1\n vertex 1 2\n";
    const std::string points = InFolder("points.xyz");
    std::ofstream(points) << "0 0 0\n1 0 0\n0 1 0\n";
    // Covers a damaged file, bare points without triangles and two missing files; they must all
    // end alike, with -1, an empty mesh and no message.
    for (const std::string& path : {broken, points, InFolder("missing.ply"), InFolder("missing.obj")}) {
        HeadlessUI().Reset();
        CObjTriMesh mesh;
        EXPECT_EQ(CCastIO().ImportScan(path, &mesh, 1), -1) << path;
        ExpectIdle();
        EXPECT_EQ(mesh.GetNumTriangles(), 0);
        EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "the callers decide what to show";
    }
    HeadlessUI().Reset();
    CObjTriMesh mesh;
    // The geometry import follows the same rule: it fails with -1 and still returns the interface
    // to rest.
    EXPECT_EQ(CCastIO().ImportGeometry(broken, &mesh), -1);
    ExpectIdle();
}

// The geometry import reads STL whatever the name says, refines, reduces and closes the part.
TEST_F(ScanImportTest, GeometryIsReadAsStlRefinedAndClosed)
{
    QNL_REQUIRE_SHARED_DATA();
    const std::string path = InFolder("crown.ply");
    // STL content under a .ply name: an import that chose its reader by extension would fail on
    // it.
    std::filesystem::copy_file(SharedDataPath("general/sphereWithHole.stl"), path);
    CObjTriMesh original;
    ASSERT_EQ(CQNLImportData().ReadSTL(path, &original), 0);
    ASSERT_EQ(CountHoles(original), 1);

    CMonitorLogCapture log;
    CObjTriMesh mesh;
    HeadlessUI().Reset();
    ASSERT_EQ(CCastIO().ImportGeometry(path, &mesh), 0);
    // Checked separately because ExpectIdle would accept an import that never reported progress.
    ASSERT_FALSE(HeadlessUI().m_Progress.empty()) << "the import shows its progress";
    ExpectIdle();
    EXPECT_TRUE(log.Has("  Refined from "));
    EXPECT_TRUE(log.Has("  filled 1/1 holes\n"));
    EXPECT_TRUE(log.Has("Importing Geometry: "));
    EXPECT_EQ(CountHoles(mesh), 0);
    // Refining must add more triangles than the following reduction takes away.
    EXPECT_GT(mesh.GetNumTriangles(), original.GetNumTriangles());
}

// Passes stop when one leaves the triangle count as it was, after ten at most; each pass logs
// one "Refine" line.
TEST_F(ScanImportTest, RefinementStopsOnceNothingChanges)
{
    struct {
        float spacing;
        // The 0.1 sheet must settle at once, and that single idle pass still logs its line. The
        // 1.0 sheet needs at least one pass that changes it and another, up to the limit of ten.
        size_t minPasses, maxPasses;
    } cases[] = {{0.1f, 1, 1}, {1.0f, 2, 10}};
    for (const auto& c : cases) {
        CObjTriMesh sheet;
        MakeSheet(sheet, 4, 4, c.spacing);
        CMonitorLogCapture log;
        ASSERT_EQ(CCastIO().RefineImportedMesh(&sheet), 0);
        size_t passes = 0;
        // The search resumes one character after each match. The space in "Refine " keeps a line
        // with "Refined from" from being counted as a pass.
        for (size_t at = log.Text().find("Refine "); at != std::string::npos; at = log.Text().find("Refine ", at + 1))
            ++passes;
        EXPECT_GE(passes, c.minPasses) << c.spacing;
        EXPECT_LE(passes, c.maxPasses) << c.spacing;
        EXPECT_GT(sheet.GetNumTriangles(), 0);
    }
}

} // namespace

namespace {
// Uses the headless dialog, which takes its answers from a queue and records each request.
TEST_F(ScanImportTest, ScanFileDialogStartsInAndRemembersTheDataFolder)
{
    const std::filesystem::path scans = m_Root / "scans";
    std::filesystem::create_directories(scans);
    // The file only has to exist: selecting it does not require a complete STL.
    std::ofstream(scans / "Upper Jaw.stl") << "solid x\n";
    App().m_DataPath = m_Root.string();

    HeadlessUI().m_FileDialogAnswers.push_back({(scans / "Upper Jaw.stl").string()});
    std::string path, title;
    ASSERT_TRUE(CCastIO().SelectScanFile("Select Work Model", path, title));
    EXPECT_EQ(path, (scans / "Upper Jaw.stl").string());
    EXPECT_EQ(title, "Upper Jaw");
    // The folder of the chosen file replaces the starting folder, while the recorded request below
    // still shows the old one.
    EXPECT_EQ(App().m_DataPath, scans.string());
    const CQNLFileDialogRequest& request = HeadlessUI().m_FileDialogs.back();
    EXPECT_EQ(request.title, "Select Work Model");
    EXPECT_EQ(request.folder, m_Root.string());
    EXPECT_EQ(request.defaultExtension, "stl");
    EXPECT_NE(request.filter.find("*.stl;*.ply;*.obj"), std::string::npos);

    // Cancel, and a file that does not exist, leave everything as it was.
    for (const std::vector<std::string>& answer : {std::vector<std::string>{}, {(scans / "gone.stl").string()}}) {
        // The empty answer stands for Cancel. An answer is queued before each call because each
        // call opens one dialog.
        HeadlessUI().m_FileDialogAnswers.push_back(answer);
        std::string p = "unchanged", t = "unchanged";
        EXPECT_FALSE(CCastIO().SelectScanFile("Select Work Model", p, t));
        EXPECT_EQ(p, "unchanged");
        EXPECT_EQ(App().m_DataPath, scans.string());
    }
}
} // namespace
