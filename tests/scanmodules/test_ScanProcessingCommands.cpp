// The scan-processing commands through the dispatcher on real scans: their dialogs, messages,
// result groups, display modes and undo steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/scanmodules/ScanFixtures.h"
#include "tests/support/CloudFixtures.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/scanprocessing/CSPAddScanNormalsDlg.h"
#include "tools/scanprocessing/CSPFilterCloudDlg.h"
#include "tools/scanprocessing/CSPFilterMeshDlg.h"
#include "tools/scanprocessing/CSPMergeScansDlg.h"

using namespace scan_fixtures;

namespace {

// Puts real scans into the document's "Scan" group and scripts the dialogs, so a test can run a
// command by its number and then look at groups, messages and undo text.
class ScanProcessingCommands : public MeshCommandFixture {
protected:
    // Hands the object to the document and returns the same pointer in its own type, so a test can
    // go on filling or reading it. The objects must come from new, and the tests never delete
    // them.
    template <class T> T* Add(T* object, const std::string& name)
    {
        object->SetName(name);
        object->SetGroupName("Scan");
        object->CalcBoundingBox();
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    CObjPtCloud* AddScanCloud(const char* file, const std::string& name)
    {
        auto* cloud = new CObjPtCloud;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(ReadScanCloud(file, *cloud)) << file;
        return Add(cloud, name);
    }
    CObjTriMesh* AddMesh(const char* file, const std::string& name)
    {
        auto* mesh = new CObjTriMesh;
        EXPECT_TRUE(ReadMesh(file, *mesh)) << file;
        return Add(mesh, name);
    }
    // The next modal dialog: check, then OK.
    static void Then(std::function<void(CQNLDialog&)> check)
    {
        // The script runs later, when the command opens its dialog, so the check is captured by
        // value: a reference to the parameter would dangle by then. Call this before RunOn, once
        // for each dialog expected.
        HeadlessDialogs().m_ModalScript.push_back([check](CQNLDialog& d) {
            check(d);
            d.UserClick(IDOK);
        });
    }
    // Returned by reference so that a test can clear the list between two commands; otherwise
    // earlier messages would count in the next comparison.
    std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }
};

} // namespace

TEST_F(ScanProcessingCommands, MeshCloudNamesTheFailingCloudByItsPosition)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* scan = AddScanCloud("dental/lower_full_16k.ply", "Scan");
    // Each state holds its point's index, so any change the meshing makes to them shows up at the
    // end.
    for (size_t i = 0; i < scan->m_Points.size(); ++i)
        scan->m_Points[i].state = static_cast<int>(i);
    auto* a = Add(new CObjPtCloud, "Two");
    a->AddPoint(cloud_fixtures::Pt(0, 0, 0));
    a->AddPoint(cloud_fixtures::Pt(1, 0, 0));
    auto* b = Add(new CObjPtCloud, "Empty");

    AnswerOK(1);
    // A single selected cloud is reported without a position.
    RunOn(33561, {b});
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error meshing cloud: the cloud has 0 points, a triangle needs 3"});

    Messages().clear();
    Then([](CQNLDialog& d) { EXPECT_EQ(d.GetWindowText(), "Mesh Cloud"); });
    // Positions count from 0 in the order of selection: the good scan is 0, the empty cloud 1 and
    // the cloud of two points 2. A failing cloud does not stop the others, so the scan is still
    // meshed.
    RunOn(33561, {scan, b, a});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error meshing cloud 1: the cloud has 0 points, a triangle needs 3",
                                                    "Error meshing cloud 2: the cloud has 2 points, a triangle needs 3"}));
    const auto meshed = Group<CObjTriMesh>("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_GT(meshed[0]->GetNumTriangles(), 10000);
    EXPECT_EQ(meshed[0]->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_EQ(meshed[0]->GetName(), "Scan");
    for (size_t i = 0; i < scan->m_Points.size(); ++i)
        ASSERT_EQ(scan->m_Points[i].state, static_cast<int>(i)) << "the kept scan's states stay";
}

TEST_F(ScanProcessingCommands, FilterMeshOnRealScansThenOneUndoBringsThemBack)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* ios = AddMesh("dental/upper_ios_100k.stl", "IOS");
    CObjTriMesh* bunny = AddMesh("general/bunny_lowres.ply", "Bunny");
    const int iosTriangles = ios->GetNumTriangles();
    // Checks the values the dialog opens with and then accepts them unchanged, so this run uses
    // the start settings.
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CSPFilterMeshDlg::IDC_ITERATIONS), "3");
        EXPECT_EQ(d.GetDlgItemText(CSPFilterMeshDlg::IDC_MAX_DEVIATION), "0.010");
        EXPECT_EQ(d.IsDlgButtonChecked(CSPFilterMeshDlg::IDC_SPIKE_ON), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(CSPFilterMeshDlg::IDC_KEEP_LARGEST), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(CSPFilterMeshDlg::IDC_KEEP_OLD_DATA), 0);
    });
    RunOn(33562, {ios, bunny});
    const auto filtered = Group<CObjTriMesh>("Filtered");
    ASSERT_EQ(filtered.size(), 2u);
    // Keeping the old data is off, so the sources have left the document and wait in the undo
    // step.
    EXPECT_TRUE(Group("Scan").empty());
    EXPECT_LE(filtered[0]->GetNumTriangles(), iosTriangles);
    // The filters may remove small parts, but more than half of the triangles must survive.
    EXPECT_GT(filtered[0]->GetNumTriangles(), iosTriangles / 2);
    EXPECT_EQ(UndoText(), "Undo Filtering Mesh\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // Both meshes went through one command, so a single undo brings back both sources and removes
    // both results.
    Doc().OnUndo();
    EXPECT_EQ(Group("Scan").size(), 2u);
    EXPECT_TRUE(Group("Filtered").empty());

    // Every filter off changes nothing: it says so, and adds no copy and no undo step.
    Then([](CQNLDialog& d) {
        // A click toggles a box: the Laplace filter and the small parts filter go off, while
        // keeping the old data, unchecked at the start, goes on. The spike filter is off already.
        for (int id : {CSPFilterMeshDlg::IDC_LAPLACE_ON, CSPFilterMeshDlg::IDC_SMALL_PARTS_ON,
                       CSPFilterMeshDlg::IDC_KEEP_OLD_DATA})
            d.UserClick(id);
    });
    // Emptied so that the -1 below can only mean that the second run recorded no step.
    Doc().m_Undo.Clear();
    HeadlessUI().m_Messages.clear();
    RunOn(33562, {ios});
    EXPECT_TRUE(Group<CObjTriMesh>("Filtered").empty());
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Filtering Mesh: nothing to change in " + ios->GetName()});
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << step;
    EXPECT_EQ(Group("Scan").size(), 2u);
}

TEST_F(ScanProcessingCommands, ReduceMeshAsksForTheToleranceInMillimetres)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* ios = AddMesh("dental/upper_ios_100k.stl", "IOS");
    const int triangles = ios->GetNumTriangles();
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Reduce Mesh");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "   Tolerance:");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), " mm   ");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "0.005");
        // A tolerance other than the proposed 0.005, so the typed value goes through the dialog
        // into the command.
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "0.02");
    });
    RunOn(33564, {ios});
    const auto reduced = Group<CObjTriMesh>("Reduced");
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_LT(reduced[0]->GetNumTriangles(), triangles);
    EXPECT_EQ(UndoText(), "Undo Reduce Mesh\tCtrl+Z");
}

TEST_F(ScanProcessingCommands, AddMeshNormalsAsksForTheMeshAndLogsTheCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* scan = AddScanCloud("dental/lower_full_16k.ply", "Scan");
    // Both the flag and the vectors are cleared, so normals found in the result can only come from
    // the mesh.
    scan->m_bHasNormals = false;
    for (CQNLPt& p : scan->m_Points)
        p.nx = p.ny = p.nz = 0.0f;
    CObjTriMesh* mesh = AddMesh("dental/lower_full_16k.stl", "Mesh");
    auto* far = Add(new CObjPtCloud, "Far");
    far->AddPoint(cloud_fixtures::Pt(500, 500, 500));
    AnswerOK(1);
    // The scan lies on the mesh and the single far point does not. The command must finish the
    // first and report the second, which gives one result, one message and two log lines.
    RunOn(33568, {scan, far});
    // The one mesh of the document is taken at once; otherwise the user picks it.
    if (CObjectSelectionDlg::GetOpenDialog())
        Choose("Select Mesh", {mesh});
    EXPECT_TRUE(m_pLog->Has("Calculated 8311/8311 normals\n"));
    EXPECT_TRUE(m_pLog->Has("Calculated 0/1 normals\n"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error adding scan normals!"});
    const auto added = Group<CObjPtCloud>("Normals added");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0]->m_bHasNormals);
    EXPECT_EQ(added[0]->GetNumPoints(), scan->GetNumPoints());
    EXPECT_EQ(UndoText(), "Undo Add Mesh Normals\tCtrl+Z");
}

TEST_F(ScanProcessingCommands, AddNormalsFromTheScansOwnRoughMesh)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* scan = AddScanCloud("dental/upper_gap_16k.ply", "Scan");
    Then([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CSPAddScanNormalsDlg::IDC_SAMPLE_RADIUS), "10.000");
        EXPECT_FALSE(d.IsDlgItemEnabled(CSPAddScanNormalsDlg::IDC_MERGE_SCANS)) << "one scan";
        d.UserSetText(CSPAddScanNormalsDlg::IDC_SAMPLE_RADIUS, "2");
    });
    RunOn(33577, {scan});
    const auto added = Group<CObjPtCloud>("Normals added");
    // On failure the command's first message is printed, which tells why there is no result.
    ASSERT_EQ(added.size(), 1u) << (Messages().empty() ? "" : Messages().front());
    // Points too far from the rough mesh get no normal and are left out, so up to a tenth may be
    // missing.
    EXPECT_GT(added[0]->GetNumPoints(), scan->GetNumPoints() * 9 / 10);
    EXPECT_EQ(UndoText(), "Undo Add Scan Normals\tCtrl+Z");

    // Two scans (the first is the scan's result, which replaced it): "Merge Scans:" starts
    // checked, and both take their normals from one rough mesh of the two.
    CObjPtCloud* other = AddScanCloud("dental/lower_full_16k.ply", "Other");
    Then([](CQNLDialog& d) {
        EXPECT_TRUE(d.IsDlgItemEnabled(CSPAddScanNormalsDlg::IDC_MERGE_SCANS));
        EXPECT_EQ(d.IsDlgButtonChecked(CSPAddScanNormalsDlg::IDC_MERGE_SCANS), 1);
        d.UserSetText(CSPAddScanNormalsDlg::IDC_SAMPLE_RADIUS, "2");
    });
    RunOn(33577, {added[0], other});
    // The first scan's earlier result is itself an input here and is replaced, so the group holds
    // two clouds and not three.
    EXPECT_EQ(Group("Normals added").size(), 2u) << (Messages().empty() ? "" : Messages().front());

    // A factor of 0 would mesh the raw points: refused with a message.
    Messages().clear();
    Then([](CQNLDialog& d) { d.UserSetText(CSPAddScanNormalsDlg::IDC_SAMPLE_RADIUS, "0"); });
    RunOn(33577, {Group("Normals added").front()});
    EXPECT_EQ(Messages().size(), 1u);
    // The refusal leaves the document as it was: the selected cloud is neither replaced nor
    // doubled.
    EXPECT_EQ(Group("Normals added").size(), 2u);
}

TEST_F(ScanProcessingCommands, MergeObjectsOfTwoOverlappingHalvesThenUndo)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud scan;
    ASSERT_TRUE(ReadScanCloud("dental/upper_gap_16k.ply", scan));
    // The halves live on the heap because the document takes them in; the full scan serves only as
    // the source of the split and for its point count.
    auto* left = new CObjPtCloud;
    auto* right = new CObjPtCloud;
    SplitWithOverlap(scan, 8.0f, *left, *right);
    Add(left, "Left");
    Add(right, "Right");
    // Counts the shared band twice, which is just what the plain union further down must return.
    const int joined = left->GetNumPoints() + right->GetNumPoints();
    Then([](CQNLDialog& d) {
        EXPECT_TRUE(d.IsDlgItemEnabled(CSPMergeScansDlg::IDC_OVERLAPS_ON));
        EXPECT_EQ(d.GetDlgItemText(CSPMergeScansDlg::IDC_MERGE_RADIUS), "0.070");
        EXPECT_EQ(d.GetDlgItemText(CSPMergeScansDlg::IDC_CYL_LENGTH), "0.200");
        // Raised from 0.07 to 0.3, which with the length of 0.2 is the pair the algorithm's own
        // test uses on this scan.
        d.UserSetText(CSPMergeScansDlg::IDC_MERGE_RADIUS, "0.3");
    });
    RunOn(33559, {left, right});
    auto merged = Group<CObjPtCloud>("Merged");
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_LT(merged[0]->GetNumPoints(), scan.GetNumPoints());
    // The result takes its name from the first selected scan.
    EXPECT_EQ(merged[0]->GetName(), "Left");
    EXPECT_TRUE(Group("Scan").empty()) << "both sources went into the undo step";
    EXPECT_TRUE(m_pLog->Has("Cylindermerging: "));
    // The undo puts the same two objects back into the document, so left and right can be selected
    // again for the second merge.
    Doc().OnUndo();
    EXPECT_EQ(Group("Scan").size(), 2u);
    EXPECT_TRUE(Group("Merged").empty());

    // One half without normals: the plain union, the overlap removal shown disabled.
    right->m_bHasNormals = false;
    Then([](CQNLDialog& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(CSPMergeScansDlg::IDC_OVERLAPS_ON));
        // Clicks once, and a second time only if that turned the box off. It ends up checked
        // whichever way the dialog opened.
        d.UserClick(CSPMergeScansDlg::IDC_KEEP_OLD_DATA);
        if (!d.IsDlgButtonChecked(CSPMergeScansDlg::IDC_KEEP_OLD_DATA))
            d.UserClick(CSPMergeScansDlg::IDC_KEEP_OLD_DATA);
    });
    RunOn(33559, {left, right});
    // Fetched again, because the undo took the first result out of the document and the old list
    // still points to it.
    merged = Group<CObjPtCloud>("Merged");
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->GetNumPoints(), joined);
    // The right half's cleared flag carries over to the union, although the left half has normals.
    EXPECT_FALSE(merged[0]->m_bHasNormals);
    EXPECT_EQ(Group("Scan").size(), 2u) << "kept beside the result";
}

TEST_F(ScanProcessingCommands, FilterCloudWithItsStartValuesOnARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* scan = AddScanCloud("dental/upper_gap_16k.ply", "Scan");
    // The median sampling alone, at a radius of this scan's spacing.
    Then([](CQNLDialog& d) { d.UserSetText(CSPFilterCloudDlg::IDC_MEDIAN_RADIUS, "0.5"); });
    RunOn(33560, {scan});
    const auto filtered = Group<CObjPtCloud>("Filtered");
    ASSERT_EQ(filtered.size(), 1u) << (Messages().empty() ? "" : Messages().front());
    // Only a lower bound: the sampling thins the cloud on purpose, and the exact number left is
    // not part of the check.
    EXPECT_GT(filtered[0]->GetNumPoints(), 100);
    EXPECT_EQ(UndoText(), "Undo Filtering Clouds\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST_F(ScanProcessingCommands, FillHolesIsTheAutomaticHoleFillingOfTheMeshes)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* bunny = AddMesh("general/bunny_lowres.ply", "Bunny");
    const int triangles = bunny->GetNumTriangles();
    // The title shows that this command opens the dialog of the automatic hole filling; OK then
    // accepts its start values.
    Then([](CQNLDialog& d) { EXPECT_EQ(d.GetWindowText(), "Fill Holes Automated"); });
    RunOn(33563, {bunny});
    const auto filled = Group<CObjTriMesh>("Holes filled");
    ASSERT_EQ(filled.size(), 1u);
    // Filling adds triangles to a copy of the mesh, so a higher count than before shows that at
    // least one hole was closed.
    EXPECT_GT(filled[0]->GetNumTriangles(), triangles) << "the scan's holes got patches";
    EXPECT_EQ(UndoText(), "Undo Fill Holes\tCtrl+Z");
}
