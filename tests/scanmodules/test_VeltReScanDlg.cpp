// The "Re-Scan" tool (369, command 33189) on a real scan with a simulated scanner: the
// planning from a few scans, Add Scan until the surface is completed, the scan file search,
// the positioning error, the snapshots and the hand-over to the document on OK or Cancel.
#include "tests/app/ViewTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltMain.h"
#include "scanmodules/velt/CVeltTools.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/VeltReScanDevice.h"
#include "tools/scanmodules/CVeltReScanDlg.h"

namespace {

using Dlg = CVeltReScanDlg;
using velt_rescan::CSimulatedVeltScanner;

// The first scans of the object, taken before the tool plans more.
const std::pair<int, int> kFirstPositions[] = {{40, 0}, {40, 120}, {40, 240}};

// The tests run in a fixed order: SetUp prepares the model, folder, options and scanner,
// AddFirstScans fills the document, Open starts the tool, and clicks drive it from there. m_pTool
// is non-null only while the tool is open, so a test that presses OK or Cancel must null it
// itself.
class VeltReScanTool : public ViewFixture {
protected:
    // The skip for an absent model comes before the folder, options and scanner exist. GoogleTest
    // still runs TearDown after a skip in SetUp, so TearDown must cope with a null m_pTool.
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (!velt_rescan::LoadStandingModel(m_Model))
            GTEST_SKIP() << "shared scan folder absent: " << SharedDataPath("dental/upper_ios_100k.stl");
        // The folder carries the test's name, so tests of this fixture don't find each other's
        // scan files.
        m_Folder = TestTempDir(std::string("velt-rescan-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files from an earlier run must go first: a leftover scan at a proposed position would be
        // picked up where a test expects the file dialog.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        // The tool searches the folder the simulated scanner writes to, so a shot at the proposal
        // is found without a dialog.
        App().m_DataPath = m_Folder.string();
        VeltOptions& o = App().m_VeltOptions;
        velt_rescan::SetReScanOptions(o);
        // The options are handed over by address and belong to the application, so TearDown resets
        // the pointer before the base fixture is torn down.
        SetQnlVeltOptions(&o);
        m_pScanner = std::make_unique<CSimulatedVeltScanner>(m_Model, m_Folder);
    }
    void TearDown() override
    {
        // Reached with an open tool when a test does not close it, for instance after a failed
        // ASSERT.
        if (m_pTool)
            m_pTool->DestroyWindow();
        SetQnlVeltOptions(nullptr);
        ViewFixture::TearDown();
    }
    // The first scans shot, imported as the module imports them and put into the document.
    std::vector<CQNLObject*> AddFirstScans()
    {
        // The returned pointers are the objects now in the document, in the order of
        // kFirstPositions. Tests use them as the selection and later compare them by address.
        std::vector<CQNLObject*> scans;
        for (const auto& [tilt, rotation] : kFirstPositions) {
            const std::filesystem::path path = m_pScanner->Shoot(tilt, rotation);
            auto* scan = new CObjPtCloud;
            // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used
            // in a function that returns one.
            EXPECT_EQ(CVeltMain().ImportScan(path.string(), path.stem().string(), scan, 1), 0);
            scan->SetName(path.stem().string());
            Doc().AddObject(nullptr, scan, 0);
            scans.push_back(scan);
        }
        return scans;
    }
    // Replays what the menu command does with a selection already made: command and stage first,
    // then the selection, then the execution. The result and m_pTool are null if the active
    // element is not this dialog.
    Dlg* Open(const std::vector<CQNLObject*>& selection)
    {
        Doc().m_nPendingCommand = 33189;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
        m_pTool = dynamic_cast<Dlg*>(View().GetActiveElement());
        return m_pTool;
    }
    // Shoots at the tool's proposal and presses Add Scan.
    void AddScanAtProposal(int tiltError = 0)
    {
        // The error shifts the position the scan reports, not the proposal: with a proposal of
        // tilt 30, -20 gives a scan whose id holds tilt 10.
        m_pScanner->Shoot(m_pTool->m_nTilt, m_pTool->m_nRotation, tiltError);
        m_pTool->UserClick(Dlg::IDC_ADD_SCAN);
    }
    std::string Status() const { return m_pTool->GetDlgItemText(Dlg::IDC_STATUS); }

    CObjTriMesh m_Model;
    std::filesystem::path m_Folder;
    std::unique_ptr<CSimulatedVeltScanner> m_pScanner;
    Dlg* m_pTool = nullptr;
};

// How many of the hole's sample points have a point of the scan within 1 mm.
int CoveredPoints(const CObjPtCloud& sample, const CObjPtCloud& scan)
{
    // Squared distances are compared with 1, so no root is needed: an offset of (0.5, 0.5, 0.5)
    // gives 0.75 and counts, (1, 0.5, 0) gives 1.25 and does not. The break counts a sample point
    // once, however many scan points lie near it.
    int covered = 0;
    for (const CQNLPt& s : sample.m_Points)
        for (const CQNLPt& p : scan.m_Points)
            if ((p.x - s.x) * (p.x - s.x) + (p.y - s.y) * (p.y - s.y) + (p.z - s.z) * (p.z - s.z) <= 1.0f) {
                ++covered;
                break;
            }
    return covered;
}

} // namespace

// Each round checks the proposal, shoots there and lets the tool plan the next one. The recorded
// proposals then serve to check names, order and positions in the document after OK.
TEST_F(VeltReScanTool, AddScanCoversTheHolesUntilTheSurfaceIsCompleted)
{
    const std::vector<CQNLObject*> first = AddFirstScans();
    ASSERT_NE(Open(first), nullptr);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty());
    std::vector<std::pair<int, int>> proposals;
    // The limit of 12 ends the loop even if the planning never reports completion, which is why
    // the completed state is tested again after it.
    while (Status() != "Surface completed" && proposals.size() < 12) {
        const int tilt = m_pTool->m_nTilt, rotation = m_pTool->m_nRotation;
        ASSERT_EQ(Status(), StrFormat("Re-scan using tilt: %d and rotation: %d", tilt, rotation));
        ASSERT_TRUE(m_pTool->IsDlgItemEnabled(Dlg::IDC_ADD_SCAN));
        ASSERT_EQ(std::count(proposals.begin(), proposals.end(), std::make_pair(tilt, rotation)), 0)
            << "no position is proposed twice: " << tilt << "/" << rotation;
        proposals.emplace_back(tilt, rotation);
        // The hole the proposal is for: the scan taken there reaches a fifth of its border.
        const CObjPtCloud hole = m_pTool->m_ReScan.m_HoleSample;
        // The sample was copied before the click because adding the scan starts the next planning,
        // which replaces the planner's current hole or empties it when nothing is left.
        ASSERT_GT(hole.GetNumPoints(), 0);
        AddScanAtProposal();
        ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
        // The same fifth the planner demands of a position, at least one point: 24 points give
        // 4.8, rounded to 5; 2 points give 0.4, rounded to 0 and raised to 1.
        const int wanted = std::max(1, static_cast<int>(std::lround(0.2 * hole.GetNumPoints())));
        EXPECT_GE(CoveredPoints(hole, m_pScanner->LastShotPlaced()), wanted) << tilt << "/" << rotation;
        // The newest scan is last in the tool's list. It keeps the group "Imported" while the tool
        // is open and becomes "Re-Scanned" only with OK.
        const CQNLObject* added = m_pTool->GetObjects().back();
        EXPECT_EQ(added->GetName(), StrFormat("tilt_%02d_rot_%03d", tilt, rotation));
        EXPECT_EQ(added->GetGroupName(), "Imported");
    }
    // Without this check a tool that opened with "Surface completed" would pass with the loop
    // never entered.
    ASSERT_FALSE(proposals.empty()) << "three scans leave holes to plan";
    if (Status() == "Surface completed") {
        EXPECT_FALSE(m_pTool->IsDlgItemEnabled(Dlg::IDC_ADD_SCAN));
        EXPECT_FALSE(m_pTool->IsDlgItemEnabled(Dlg::IDC_SKIP_SCAN));
        EXPECT_FALSE(m_pTool->IsDlgItemEnabled(Dlg::IDC_ALIGN_VIEW));
    }
    // OK must be available whether the surface was completed or the loop stopped at its limit.
    EXPECT_TRUE(m_pTool->IsDlgItemEnabled(IDOK));
    for (const CQNLObject* scan : first)
        EXPECT_EQ(scan->IsVisible(), 0) << "hidden while the tool plans";

    m_pTool->UserClick(IDOK);
    // The click closed the tool; a pointer kept here would make TearDown destroy it again.
    m_pTool = nullptr;
    std::vector<CQNLObject*> objects;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        objects.push_back(o);
    // The new scans follow the first ones in the order they were added, and the index first.size()
    // + i below relies on that.
    ASSERT_EQ(objects.size(), first.size() + proposals.size());
    for (size_t i = 0; i < proposals.size(); ++i) {
        const CQNLObject* scan = objects[first.size() + i];
        const auto [tilt, rotation] = proposals[i];
        EXPECT_EQ(scan->GetName(), StrFormat("tilt_%02d_rot_%03d", tilt, rotation));
        EXPECT_EQ(scan->GetGroupName(), "Re-Scanned");
        EXPECT_EQ(scan->IsVisible(), 1);
        // Its own scanner position, not the first scan's.
        EXPECT_EQ(scan->m_nScanId, CVeltTools::PackPosition(tilt, rotation)) << scan->GetName();
    }
    for (const CQNLObject* scan : first)
        EXPECT_EQ(scan->IsVisible(), 1);
}

// The steps build on each other: the refused attempts must leave the proposal as it was, so the
// tilt and rotation read at the start still hold for the first accepted scan.
TEST_F(VeltReScanTool, ScanFileSearchPositioningErrorSnapshotsAndCancel)
{
    const std::vector<CQNLObject*> first = AddFirstScans();
    ASSERT_NE(Open(first), nullptr);
    ASSERT_TRUE(m_pTool->IsDlgItemEnabled(Dlg::IDC_ADD_SCAN)) << Status();
    EXPECT_FALSE(m_pTool->IsDlgItemEnabled(Dlg::IDC_TOGGLE_PREVIOUS));
    EXPECT_EQ(m_pTool->IsDlgButtonChecked(Dlg::IDC_DIRECTIONS_CENTER), 1);
    const int tilt = m_pTool->m_nTilt, rotation = m_pTool->m_nRotation;
    const std::string proposal = Status();

    // ".3d" first, then ".3dv", in the data folder.
    const std::filesystem::path base = m_Folder / "tilt_10_rot_000";
    std::ofstream(base.string() + ".3dv") << "0 0 0 0,\n";
    // The search goes by file name alone, so the contents written here don't matter.
    EXPECT_EQ(m_pTool->FindScanFile(10, 0), base.string() + ".3dv");
    std::ofstream(base.string() + ".3d") << "x";
    EXPECT_EQ(m_pTool->FindScanFile(10, 0), base.string() + ".3d");
    EXPECT_EQ(m_pTool->FindScanFile(10, 5), "");

    // No file at the proposal: the user is asked for one; Cancel changes nothing.
    m_pTool->UserClick(Dlg::IDC_ADD_SCAN);
    // No answer is queued for the dialog, which counts as a cancel.
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, StrFormat("Import Scandata with tilt = %d, rot = %d", tilt, rotation));
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].folder, m_Folder.string());
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "Velt Scanfiles (*.3d;*.3dv)|*.3d;*.3dv|All Files (*.*)|*.*|");
    EXPECT_EQ(m_pTool->GetObjects().size(), first.size());

    // A broken file at the proposal is refused; nothing changes.
    std::ofstream(m_pScanner->FileOf(tilt, rotation)) << "truncated";
    // The broken file lies at the path of the proposal, so this click reads it instead of opening
    // the dialog.
    m_pTool->UserClick(Dlg::IDC_ADD_SCAN);
    EXPECT_EQ(m_pTool->GetObjects().size(), first.size());
    EXPECT_EQ(Status(), proposal);
    // Cleared so that the next comparison sees only the message of the positioning error.
    HeadlessUI().m_Messages.clear();

    // Taken 25 degrees too low: refused, the proposal stays.
    AddScanAtProposal(-25);
    // 25 degrees exceeds the 20 the planner tolerates between proposal and scan.
    ASSERT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Positioning Error!"});
    EXPECT_EQ(Status(), proposal);
    EXPECT_EQ(m_pTool->GetObjects().size(), first.size());

    // 20 degrees off is accepted; picked from another folder, which becomes the data folder.
    const std::filesystem::path other = m_Folder / "other";
    std::filesystem::create_directories(other);
    const std::filesystem::path shot = m_pScanner->Shoot(tilt, rotation, -20);
    // Moving the shot away leaves no file at the proposal, so the click has to ask and takes the
    // queued answer.
    std::filesystem::rename(shot, other / shot.filename());
    HeadlessUI().m_FileDialogAnswers.push_back({(other / shot.filename()).string()});
    m_pTool->UserClick(Dlg::IDC_ADD_SCAN);
    // The one message is still the earlier positioning error; accepting the scan adds none.
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
    ASSERT_EQ(m_pTool->GetObjects().size(), first.size() + 1);
    EXPECT_EQ(App().m_DataPath, other.string());
    // The scan id holds the position the scan was really taken from, 20 degrees below the
    // proposal.
    EXPECT_EQ(m_pTool->GetObjects().back()->m_nScanId, CVeltTools::PackPosition(tilt - 20, rotation));
    EXPECT_TRUE(m_pTool->IsDlgItemEnabled(Dlg::IDC_TOGGLE_PREVIOUS));
    ASSERT_TRUE(m_pTool->IsDlgItemEnabled(Dlg::IDC_ADD_SCAN)) << Status();
    // Copied by value, since the shown snapshot changes with the next scan.
    std::array<float, 3> afterFirst;
    std::copy(m_pTool->ShownSnapshot().view, m_pTool->ShownSnapshot().view + 3, afterFirst.begin());

    // A second scan; "<--" shows the display after the first, "-->" the latest again.
    m_pScanner = std::make_unique<CSimulatedVeltScanner>(m_Model, other);
    // The scanner above was rebuilt on the new data folder; with the old one the tool would not
    // find the shot and would ask for it.
    AddScanAtProposal();
    ASSERT_EQ(m_pTool->GetObjects().size(), first.size() + 2) << Status();
    std::array<float, 3> latest;
    std::copy(m_pTool->ShownSnapshot().view, m_pTool->ShownSnapshot().view + 3, latest.begin());
    // The toggle checks below prove something only if the two directions differ.
    EXPECT_NE(latest, afterFirst);
    m_pTool->UserClick(Dlg::IDC_TOGGLE_PREVIOUS);
    EXPECT_EQ(m_pTool->GetDlgItemText(Dlg::IDC_TOGGLE_PREVIOUS), "-->");
    EXPECT_TRUE(std::equal(afterFirst.begin(), afterFirst.end(), m_pTool->ShownSnapshot().view));
    // Align View looks along the shown snapshot's direction.
    m_pTool->UserClick(Dlg::IDC_ALIGN_VIEW);
    float view[3];
    View().m_OpenGLFunc.GetViewDirection(view);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(view[k], afterFirst[k]);
    m_pTool->UserClick(Dlg::IDC_TOGGLE_PREVIOUS);
    EXPECT_EQ(m_pTool->GetDlgItemText(Dlg::IDC_TOGGLE_PREVIOUS), "<--");
    EXPECT_TRUE(std::equal(latest.begin(), latest.end(), m_pTool->ShownSnapshot().view));

    // Cancel: the document as before the command, the first scans visible again.
    m_pTool->UserClick(IDCANCEL);
    m_pTool = nullptr;
    std::vector<CQNLObject*> objects;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        objects.push_back(o);
    // Compared by address and order: the same scan objects remain and both added scans are gone.
    EXPECT_EQ(objects, first);
    for (const CQNLObject* scan : first)
        EXPECT_EQ(scan->IsVisible(), 1);
}

// Each skip must offer a position not refused before, while the hole's centre shows whether the
// planner is still on the same hole.
TEST_F(VeltReScanTool, SkipScanOffersThreeOtherPositionsForTheHoleThenMovesOn)
{
    ASSERT_NE(Open(AddFirstScans()), nullptr);
    ASSERT_TRUE(m_pTool->IsDlgItemEnabled(Dlg::IDC_SKIP_SCAN)) << Status();
    std::vector<std::pair<int, int>> refused = {{m_pTool->m_nTilt, m_pTool->m_nRotation}};
    // A copy, because the planner overwrites its centre when it turns to another hole.
    const std::array<float, 3> hole = {m_pTool->m_ReScan.m_HoleCentre[0], m_pTool->m_ReScan.m_HoleCentre[1],
                                       m_pTool->m_ReScan.m_HoleCentre[2]};
    // Skips 1 to 3 must stay with the hole. After the fourth only the new position is checked, as
    // the hole may then be another. Completion may end the loop early.
    for (int skip = 1; skip <= 4; ++skip) {
        m_pTool->UserClick(Dlg::IDC_SKIP_SCAN);
        if (Status() == "Surface completed")
            break;
        const std::pair<int, int> next = {m_pTool->m_nTilt, m_pTool->m_nRotation};
        ASSERT_EQ(Status(), StrFormat("Re-scan using tilt: %d and rotation: %d", next.first, next.second));
        EXPECT_EQ(std::count(refused.begin(), refused.end(), next), 0) << "a refused position again, skip " << skip;
        for (const auto& [tilt, rotation] : refused)
            EXPECT_TRUE(m_pTool->m_ReScan.IsBlocked(tilt, rotation));
        if (skip <= 3)
            EXPECT_TRUE(std::equal(hole.begin(), hole.end(), m_pTool->m_ReScan.m_HoleCentre))
                << "skip " << skip << " stays with the hole";
        refused.push_back(next);
    }
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

// The tool without the real scan: what it opens on, and a planning that cannot start.
class VeltReScanStart : public ViewFixture {};

// With default options the planning returns an error, so the tool opens but has no proposal, and
// Cancel is the only way out.
TEST_F(VeltReScanStart, OpensOnPointListsAndAPlanningErrorLeavesOnlyCancel)
{
    // Options never confirmed: no tilt or rotation step to plan on.
    SetQnlVeltOptions(&App().m_VeltOptions);
    auto* scan = new CObjPtCloud;
    scan->AddPoint(CQNLPt{});
    scan->m_nScanId = CVeltTools::PackPosition(40, 0);
    Doc().AddObject(nullptr, scan, 0);
    CObjTriMesh* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 2, 2);
    Doc().AddObject(nullptr, mesh, 0);
    auto open = [&](const std::vector<CQNLObject*>& selection) {
        Doc().m_nPendingCommand = 33189;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
        return dynamic_cast<Dlg*>(View().GetActiveElement());
    };
    // One mesh in the selection is enough to keep the tool from opening, even beside a valid scan.
    EXPECT_EQ(open({scan, mesh}), nullptr) << "a mesh is no scan to plan on";
    Dlg* tool = open({scan});
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetDlgItemText(Dlg::IDC_STATUS), "Error processing scans");
    // The casts give the list one element type; IDOK and the dialog's ids would not deduce to a
    // common one.
    for (int id : {static_cast<int>(IDOK), static_cast<int>(Dlg::IDC_ADD_SCAN), static_cast<int>(Dlg::IDC_SKIP_SCAN),
                   static_cast<int>(Dlg::IDC_ALIGN_VIEW), static_cast<int>(Dlg::IDC_TOGGLE_PREVIOUS)})
        EXPECT_FALSE(tool->IsDlgItemEnabled(id)) << id;
    EXPECT_TRUE(tool->IsDlgItemEnabled(IDCANCEL));
    // The scan is hidden even though the planning failed, so Cancel has to show it again.
    EXPECT_EQ(scan->IsVisible(), 0);
    float box[6];
    // With no planning result the tool has no extents to report; box is not read.
    EXPECT_FALSE(tool->GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]));
    tool->UserClick(IDCANCEL);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(scan->IsVisible(), 1);
    SetQnlVeltOptions(nullptr);
}
