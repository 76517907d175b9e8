// The fence and cylinder cuts in the real program on a real scan: each tool sent through the frame's command
// route, clicks over the model, the "Cut" dialog answered, then Undo.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CCircleSelectDlg.h"
#include "tools/editing/CCutFenceDlg.h"
#include "tools/editing/CCutObjDlg.h"

// Runs two cutting tools in a started program, from the frame command to Undo. Each test opens a
// scan, notes the document's objects, starts a tool that becomes the view's active element, and
// feeds it clicks on pixels where the model is drawn. The closing right click opens a modal
// dialog, so its answer is queued with WhenModalShown beforehand and reports back through a
// captured flag. The results are then found by group name, and Undo must restore the noted object
// list.
TEST(CuttingToolsInProgram, AFenceCutsTheSeenModelInsideAndUndoBringsItBack)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-fence-cut");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const int triangles = scan->GetNumTriangles();
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    // The only mesh is chosen at once; the tool lives in the view.
    ASSERT_TRUE(SendFrameCommand(32822));
    auto* tool = dynamic_cast<CCutFenceDlg*>(run.program->GetActiveView()->GetActiveElement());
    ASSERT_NE(tool, nullptr);
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_GT(onModel.size(), 10u);
    // The middle entry of the list is itself a model pixel. An averaged position could fall into
    // the gap of the arch, where there is nothing to cut.
    const QPoint centre = onModel[onModel.size() / 2];
    const int r = 25;
    bool answered = false;
    // This must be queued before the right click, which does not return until the dialog is
    // closed.
    WhenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Cut");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* inside = ControlOf<QRadioButton>(*dlg, CCutObjDlg::IDC_INSIDE);
        ASSERT_NE(inside, nullptr);
        EXPECT_TRUE(inside->isChecked()) << "Inside is preset";
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        // A failed ASSERT inside the handler leaves only the handler, so the flag stays false and
        // the check after the click stops the test.
        answered = true;
    });
    // With r = 25 the three clicks lie at (-25, -25), (25, -25) and (0, 25) from the centre, a
    // triangle 50 pixels wide and 50 high. The right click ends the input.
    Click(pane, centre + QPoint(-r, -r), Qt::LeftButton);
    Click(pane, centre + QPoint(r, -r), Qt::LeftButton);
    QnlRunGuarded([&] { Click(pane, centre + QPoint(0, r), Qt::RightButton); });
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    EXPECT_EQ(run.program->GetActiveView()->GetActiveElement(), nullptr) << "the tool has ended";

    // The scan is replaced by its cut: fewer triangles, most of them left.
    std::vector<CQNLObject*> cut;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Cut")
            cut.push_back(o);
    ASSERT_EQ(cut.size(), 1u);
    auto* result = dynamic_cast<CObjTriMesh*>(cut[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_LT(result->GetNumTriangles(), triangles);
    // The lower bound tells which side was removed: keeping only the small patch under the fence
    // would leave far less than half.
    EXPECT_GT(result->GetNumTriangles(), triangles / 2);
    EXPECT_EQ(result->GetName(), "lower_full_16k");

    ASSERT_TRUE(run.Choose("Undo Cut", "&Edit"));
    QApplication::processEvents();
    // The lists hold pointers, so Undo has to bring back the same objects in the same order; equal
    // copies would fail.
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
    EXPECT_EQ(scan->GetNumTriangles(), triangles);
}

TEST(CuttingToolsInProgram, ACylinderSplitsTheScanWhereTheCircleWasPlaced)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-cylinder-cut");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const int triangles = scan->GetNumTriangles();
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    ASSERT_TRUE(SendFrameCommand(33338));
    ASSERT_NE(dynamic_cast<CCircleSelectDlg*>(run.program->GetActiveView()->GetActiveElement()), nullptr);
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_GT(onModel.size(), 10u);
    bool answered = false;
    WhenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Cut");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* split = ControlOf<QRadioButton>(*dlg, CCutObjDlg::IDC_SPLIT);
        ASSERT_NE(split, nullptr);
        // Split keeps both sides, so the result is looked for in two groups instead of one.
        split->click();
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    // Both clicks go to the same pixel: the left one places the circle, the right one opens the
    // dialog.
    Click(pane, onModel[onModel.size() / 2], Qt::LeftButton);
    QnlRunGuarded([&] { Click(pane, onModel[onModel.size() / 2], Qt::RightButton); });
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    EXPECT_EQ(run.program->GetActiveView()->GetActiveElement(), nullptr);

    // Triangles are summed per group, so a side may consist of several meshes.
    int split = 0, rest = 0;
    for (CQNLObject* o : DocumentObjects(run.Doc())) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(o);
        if (mesh && o->GetGroupName() == "Split")
            split += mesh->GetNumTriangles();
        if (mesh && o->GetGroupName() == "Split_2")
            rest += mesh->GetNumTriangles();
    }
    // Collected only as failure text, for example "Split;Split_2;", to show which groups did
    // appear.
    std::string groups;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        groups += o->GetGroupName() + ";";
    EXPECT_GT(split, 0) << groups;
    EXPECT_GT(rest, split) << "the circle covers a tenth of the view";
    // Triangles go whole to one side or the other. If those on the circle were divided, or any
    // were lost or doubled, the sum would differ from the scan's count.
    EXPECT_EQ(split + rest, triangles);

    ASSERT_TRUE(run.Choose("Undo Cut", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
}
