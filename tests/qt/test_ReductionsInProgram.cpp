// The tolerance reduction and the anatomic reduction test dialog in the real program with their
// Qt windows, both sent through the main frame's command route (neither has a menu entry: the
// "TestFunc" menu is taken off the menu bar at start). "Reduce Mesh" (32874) on a real scan in
// three views: dialog 174 stands at the main window's right edge, level with the active view, its information
// picture shows its tip when the pointer rests on it, OK puts the reduced scan into group
// "Reduced" and Undo brings the scan back. "Anatomic Reduction" (33683) on a crown built over a
// real tooth: dialog 596 with its initial depths, OK adds the reduced "Anatomic Crown" to group
// "Reduced", Undo takes it away again.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/crowns/CCastTestAnatomicReductionDlg.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlPaths.h"
#include "tests/casting/RealToothCrown.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/reduction/CReduceSTLDlg.h"

namespace {

// The meshes of a group, in list order.
std::vector<CObjTriMesh*> MeshesInGroup(CQNLDoc& doc, const char* group)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            out.push_back(dynamic_cast<CObjTriMesh*>(o));
    return out;
}

// The pane of the main window that shows the active view.
QWidget* ActivePane(CProgramRun& run)
{
    for (int pane : {kLeftPane, kRightTopPane, kRightBottomPane})
        if (CQtViewPane* p = run.window->Pane(pane); p && p->Client() == QnlActiveView())
            return p;
    return nullptr;
}

} // namespace

TEST(ReductionsInProgram, ReduceMeshWithItsInformationTip)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-reduce-tolerance");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);
    const int triangles = scan->GetNumTriangles();
    // Three views: the active left view ends well inside the main window.
    ASSERT_TRUE(SendFrameCommand(CMainFrame::ID_SPLIT));
    QWidget* pane = ActivePane(run);
    ASSERT_NE(pane, nullptr);

    bool answered = false;
    WhenModalShown([&](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Reduce Mesh");
        // Right edge on the main window's, top on the active view's.
        ASSERT_LT(pane->mapToGlobal(QPoint(pane->width(), 0)).x(), run.window->frameGeometry().right() - 100);
        EXPECT_EQ(modal->frameGeometry().right(), run.window->frameGeometry().right());
        EXPECT_EQ(modal->frameGeometry().top(), pane->mapToGlobal(QPoint(0, 0)).y());
        // The pointer rests on the information picture beside "Tolerance:": its tip shows at once.
        CQtDialogPeer* peer = QnlQtDialogPeer(*dlg);
        QWidget* picture = peer->Widget(CReduceSTLDlg::IDC_TOLERANCE_INFO);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_LT(picture->geometry().left(), ControlOf<QLineEdit>(*dlg, CReduceSTLDlg::IDC_TOLERANCE)->geometry().left());
        const QPointF inside(3, 3);
        QEnterEvent enter(inside, picture->mapTo(modal, inside), picture->mapToGlobal(inside));
        QApplication::sendEvent(picture, &enter);
        QLabel* tip = peer->ToolTipWindow(CReduceSTLDlg::IDC_TOLERANCE_INFO);
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text(), "Maximum distance to be reduced");
        EXPECT_EQ(tip->contentsMargins(), QMargins(10, 10, 10, 10));
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(32874));
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    const std::vector<CObjTriMesh*> reduced = MeshesInGroup(run.Doc(), "Reduced");
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_EQ(reduced[0]->GetName(), "upper_ios_100k");
    EXPECT_LT(reduced[0]->GetNumTriangles(), triangles);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 1u) << "the scan went into the undo step";

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});
    EXPECT_EQ(scan->GetNumTriangles(), triangles);
}

TEST(ReductionsInProgram, AnatomicReductionDialogOnARealTooth)
{
    if (!std::filesystem::exists(SharedDataPath("dental/lower_full_16k.ply")))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = TestTempDir("qt-anatomic-reduction");
    UseFreshSettings("qt-anatomic-reduction");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    // The crown over the lower scan's tooth, its library tooth read from a library of the test.
    RealToothCrown tooth;
    ASSERT_TRUE(tooth.Load());
    const std::filesystem::path programFolder = QnlProgramFolder();
    SetQnlProgramFolder(folder);
    tooth.BuildAnatomicCrown(folder);
    SetQnlProgramFolder(programFolder);
    ASSERT_FALSE(HasFatalFailure());
    tooth.AddReductionObjects(run.Doc());
    const size_t objects = DocumentObjects(run.Doc()).size();
    for (QAction* menu : run.window->menuBar()->actions())
        ASSERT_NE(menu->text(), "TestFunc") << "the command route is the only way in";

    ASSERT_TRUE(SendFrameCommand(33683));
    auto* dlg = dynamic_cast<CCastTestAnatomicReductionDlg*>(QnlActiveElement());
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(QnlQtDialogPeer(*dlg), nullptr);
    EXPECT_TRUE(QnlQtDialogPeer(*dlg)->Window()->isVisible());
    const std::pair<int, const char*> texts[] = {{IDC_REDUCTION_PARTIAL_DEPTH, "-1"}, {IDC_REDUCTION_OCCLUSAL, "0.3"},
                                                 {IDC_REDUCTION_LABIAL, "0.2"},       {IDC_REDUCTION_LINGUAL, "0.2"},
                                                 {IDC_REDUCTION_MESIAL, "0.2"},       {IDC_REDUCTION_DISTAL, "0.2"}};
    for (const auto& [id, text] : texts) {
        auto* edit = ControlOf<QLineEdit>(*dlg, id);
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(edit->text().toStdString(), text) << id;
    }
    EXPECT_FALSE(SendFrameCommand(33683)) << "not again while the dialog is open";

    CMessageBoxesFail noMessages;
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the dialog";
    const std::vector<CObjTriMesh*> reduced = MeshesInGroup(run.Doc(), "Reduced");
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_EQ(reduced[0]->GetName(), "Anatomic Crown");
    EXPECT_GT(reduced[0]->GetNumTriangles(), 1000);

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_TRUE(MeshesInGroup(run.Doc(), "Reduced").empty());
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), objects);
    auto* crown = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("Anatomic Crown"));
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(crown->GetNumTriangles(), tooth.anatomic.GetNumTriangles());
}
