// Two rows of the coping commands in the real program with its Qt windows, reached through the
// main frame's command route: "Check Intersections" (33472) on the opened upper scan tells its
// count of self-intersections in a message box, the count the search finds on the scan, and
// Edit > Undo takes the points found back; "Creates cylinder connector" (33520) with the scan as
// the only mesh takes it at once and tells in a message box that there is no pre element to
// choose; then "Creates cylinder connector" goes through its three selection dialogs (the connector,
// the pre element, the post element, with the scan offered in each), replaces the connector by
// the cylinder, and Edit > Undo brings the connector back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

void WaitFor(const bool& flag)
{
    for (int round = 0; round < 1500 && !flag; ++round)
        QTest::qWait(20);
}

// The shown selection dialog must have the title and list the entries (in any order); the
// entry is chosen and confirmed.
void ChooseAmong(const char* title, std::vector<std::string> listed, const char* entry)
{
    CObjectSelectionDlg* dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr) << "a selection dialog for " << entry;
    if (*title)
        EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle().toStdString(), title);
    std::vector<std::string> texts = ListTexts(*dlg);
    for (std::string& text : texts)
        text = text.substr(0, text.find(' '));
    std::sort(texts.begin(), texts.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(texts, listed);
    ChooseAndOk(*dlg, entry);
}

} // namespace

TEST(CommandRowTableInProgram, CheckIntersectionsOnTheScanThenTheThreeStagesOfTheCylinderConnector)
{
    const std::string scanPath = SharedDataPath("dental/upper_ios_100k.stl");
    CObjTriMesh pre, post, connector;
    if (!std::filesystem::exists(scanPath) || !bridgefixtures::LoadCrownPair(pre, post, connector))
        GTEST_SKIP() << "the shared scans upper_ios_100k.stl and lower_full_16k.ply are not available";
    const std::filesystem::path folder = TestTempDir("qt-command-row-table-files");
    std::filesystem::create_directories(folder);
    CQNLExportData exporter;
    for (auto [mesh, name] : {std::pair{&pre, "Pre"}, std::pair{&post, "Post"}})
        ASSERT_EQ(exporter.WriteBinarySTL((folder / (std::string(name) + ".stl")).string(), mesh), 0);

    UseFreshSettings("qt-command-row-table");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, scanPath, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);
    CObjTriMesh scanCopy(*scan);
    CObjPtCloud found;
    const int expected = CQNLMeshFunc().FindSelfIntersections(&scanCopy, &found);
    ASSERT_GE(expected, 0);

    // Check Intersections: the scan is the only object, taken at once; the box tells the count.
    std::string told;
    bool shown = false;
    AcceptNextMessageBox(told, shown);
    ASSERT_TRUE(SendFrameCommand(33472)) << "the frame offers the command";
    WaitFor(shown);
    ASSERT_TRUE(shown) << "the count is told";
    EXPECT_EQ(told, "upper_ios_100k: " + std::to_string(expected) + " self intersections");
    QApplication::processEvents();
    // The points found join the scan in one undo step, which Edit > Undo takes back.
    const std::vector<CQNLObject*> afterCheck = DocumentObjects(run.Doc());
    ASSERT_EQ(afterCheck.size(), expected > 0 ? 2u : 1u) << "the points are added only where there are some";
    EXPECT_EQ(std::count(afterCheck.begin(), afterCheck.end(), scan), 1);
    if (expected > 0) {
        ASSERT_TRUE(run.Choose("Undo Self Intersection", "&Edit"));
        QApplication::processEvents();
    }
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});

    // The cylinder connector with the scan alone: nothing to offer for the pre element, which
    // is told; the scan stays as it was.
    AcceptNextMessageBox(told, shown);
    ASSERT_TRUE(SendFrameCommand(33520));
    WaitFor(shown);
    ASSERT_TRUE(shown) << "the missing pre element is told";
    EXPECT_EQ(told, "Nothing to choose for \"Select Pre Element\": the command needs a mesh other than the ones "
                    "chosen before and the document holds none, so it cannot go on");
    QApplication::processEvents();
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});

    // The bridge parts beside the scan: the crowns from files, the connector tube as designed.
    for (const char* name : {"Pre", "Post"})
        ASSERT_NE(OpenScanMesh(run, (folder / (std::string(name) + ".stl")).string(), name), nullptr) << name;
    auto* tube = new CObjTriMesh(connector);
    tube->SetName("Connector");
    run.Doc().AddObject(nullptr, tube, 0);
    QApplication::processEvents();
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());

    // Three dialogs: each offers the meshes not chosen before, the scan among them.
    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Build CylinderConnector");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* box = ControlOf<QCheckBox>(*dlg, 1015);
        ASSERT_NE(box, nullptr);
        if (box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(33520)) << "the frame offers the command";
    ASSERT_NO_FATAL_FAILURE(ChooseAmong("", {"upper_ios_100k", "Pre", "Post", "Connector"}, "Connector"));
    ASSERT_NO_FATAL_FAILURE(ChooseAmong("Select Pre Element", {"upper_ios_100k", "Pre", "Post"}, "Pre"));
    ASSERT_NO_FATAL_FAILURE(ChooseAmong("Select Post Element", {"upper_ios_100k", "Post"}, "Post"));
    WaitFor(answered);
    ASSERT_TRUE(answered) << "the keep-old-data dialog appeared";
    QApplication::processEvents();
    CObjTriMesh* cylinder = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Cylinder")
            cylinder = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(cylinder, nullptr) << "the cylinder connector is in the document";
    EXPECT_EQ(cylinder->GetName(), "Connector");
    EXPECT_EQ(CountEdges(*cylinder).open, 0);
    const std::vector<CQNLObject*> built = DocumentObjects(run.Doc());
    EXPECT_EQ(std::count(built.begin(), built.end(), tube), 0) << "the box off: the connector went into the undo step";

    ASSERT_TRUE(run.Choose("Undo Build CylinderConnector", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    std::vector<CQNLObject*> after = DocumentObjects(run.Doc());
    std::vector<CQNLObject*> expectedObjects = before;
    std::sort(after.begin(), after.end());
    std::sort(expectedObjects.begin(), expectedObjects.end());
    EXPECT_EQ(after, expectedObjects) << "Undo brings the connector back";
    std::filesystem::remove_all(folder);
}
