// Bridge assembly in the real program with its Qt windows: two closed crowns of the lower
// scan's tooth are opened from files and a connector tube between them is added; Build Cylinder
// Connector (33520) goes through the main frame's command route over its three stages, Add
// Crown (33519) puts both crowns into one element, Connect Elements (33470) glues the cylinder
// into it, Check Intersections (33472) reports the bridge free of self-intersections, and
// Edit > Undo takes the glueing back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "tests/coping/BridgeFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

// Answers the next "Keep old data" dialog titled title: the box set to keep, then OK.
void AnswerKeep(const char* title, bool keep, bool& answered)
{
    WhenModalShown([title, keep, &answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), title);
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* box = ControlOf<QCheckBox>(*dlg, 1015);
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != keep)
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
}

// The stage's selection dialog once it shows (its title checked unless empty): the entry
// chosen and confirmed.
void ChooseIn(const char* title, const char* entry)
{
    CObjectSelectionDlg* dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr) << "asked for " << entry;
    if (*title)
        EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle().toStdString(), title);
    ChooseAndOk(*dlg, entry);
}

// The same when the stage has more than one candidate; the only candidate is taken at once.
void ChooseIfAsked(const char* title, const char* entry)
{
    if (ShownSelectionDialog())
        ChooseIn(title, entry);
}

void WaitFor(const bool& flag)
{
    for (int round = 0; round < 500 && !flag; ++round)
        QTest::qWait(20);
}

CObjTriMesh* InGroup(CQNLDoc& doc, const char* group)
{
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            return dynamic_cast<CObjTriMesh*>(o);
    return nullptr;
}

} // namespace

TEST(BridgeAssemblyInProgram, CylinderConnectorGluedIntoTwoCrownsWithUndo)
{
    // The crowns and connector of the glueing tests.
    CObjTriMesh pre, post, connector;
    if (!bridgefixtures::LoadCrownPair(pre, post, connector))
        GTEST_SKIP() << "the shared scan lower_full_16k.ply is not available";
    const std::filesystem::path folder = TestTempDir("qt-bridge-assembly-files");
    std::filesystem::create_directories(folder);
    CQNLExportData exporter;
    for (auto [mesh, name] : {std::pair{&pre, "Pre"}, std::pair{&post, "Post"}})
        ASSERT_EQ(exporter.WriteBinarySTL((folder / (std::string(name) + ".stl")).string(), mesh), 0);

    UseFreshSettings("qt-bridge-assembly");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    for (const char* name : {"Pre", "Post"})
        ASSERT_NE(OpenScanMesh(run, (folder / (std::string(name) + ".stl")).string(), name), nullptr) << name;
    // The connector as the design leaves it: a tube mesh that keeps its grid size word, which
    // no mesh file holds.
    auto* tube = new CObjTriMesh(connector);
    tube->SetName("Connector");
    run.Doc().AddObject(nullptr, tube, 0);
    QApplication::processEvents();

    // Until the check, a message box is a failure (it names its text and is closed).
    auto failures = std::make_unique<CMessageBoxesFail>();

    // Build Cylinder Connector: the connector, the pre element, the post element (the only mesh
    // left for stage 3, taken at once); the connector is replaced.
    bool answered = false;
    ASSERT_TRUE(SendFrameCommand(33520)) << "the frame offers the command";
    ASSERT_NO_FATAL_FAILURE(ChooseIn("", "Connector"));
    AnswerKeep("Build CylinderConnector", false, answered);
    ASSERT_NO_FATAL_FAILURE(ChooseIn("Select Pre Element", "Pre"));
    ASSERT_NO_FATAL_FAILURE(ChooseIfAsked("Select Post Element", "Post"));
    WaitFor(answered);
    ASSERT_TRUE(answered) << "the keep-old-data dialog appeared";
    QApplication::processEvents();
    CObjTriMesh* cylinder = InGroup(run.Doc(), "Cylinder");
    ASSERT_NE(cylinder, nullptr) << "the cylinder connector is in the document";
    EXPECT_EQ(cylinder->GetName(), "Connector");
    EXPECT_EQ(CountEdges(*cylinder).open, 0);

    // Add Crown: both crowns become one element, which replaces them.
    answered = false;
    ASSERT_TRUE(SendFrameCommand(33519));
    ASSERT_NO_FATAL_FAILURE(ChooseIn("", "Pre"));
    AnswerKeep("Add Crown", false, answered);
    ASSERT_NO_FATAL_FAILURE(ChooseIn("Select Crown", "Post"));
    WaitFor(answered);
    QApplication::processEvents();
    CObjTriMesh* element = InGroup(run.Doc(), "Added");
    ASSERT_NE(element, nullptr) << "the crowns are one element";
    EXPECT_EQ(element->GetNumTriangles(), pre.GetNumTriangles() + post.GetNumTriangles());

    // Connect Elements: the element, then the cylinder (the only other mesh); neither input
    // is kept.
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    ASSERT_EQ(before.size(), 2u);
    answered = false;
    ASSERT_TRUE(SendFrameCommand(33470));
    AnswerKeep("Connect Elements", false, answered);
    ASSERT_NO_FATAL_FAILURE(ChooseIn("", "Pre"));
    ASSERT_NO_FATAL_FAILURE(ChooseIfAsked("Select Connector", "Connector"));
    WaitFor(answered);
    QApplication::processEvents();
    CObjTriMesh* bridge = InGroup(run.Doc(), "Connected");
    ASSERT_NE(bridge, nullptr) << "the connector is glued in";
    EXPECT_EQ(CountEdges(*bridge).open, 0);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 1u);

    // Check Intersections on the bridge, the only object: none, nothing added.
    failures.reset();
    bool told = false;
    WhenModalShown([&told](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), "Pre: 0 self intersections");
        box->accept();
        told = true;
    });
    ASSERT_TRUE(SendFrameCommand(33472));
    ASSERT_NO_FATAL_FAILURE(ChooseIfAsked("", "Pre"));
    WaitFor(told);
    EXPECT_TRUE(told);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 1u);

    ASSERT_TRUE(run.Choose("Undo Connect Elements", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(InGroup(run.Doc(), "Connected"), nullptr);
    std::vector<CQNLObject*> after = DocumentObjects(run.Doc());
    std::sort(after.begin(), after.end());
    std::vector<CQNLObject*> expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << "Undo brings the element and the cylinder back";
    std::filesystem::remove_all(folder);
}
