// Build Shape in the real program: a real tooth cut at its margin is opened from its STL file,
// its margin line lies beside it, the command id goes through the frame's command route, the
// user chooses the tooth and then the margin in the two selection dialogs, types the Maximum
// Distance, and the shape mesh replaces the tooth; Edit > Undo brings the tooth back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "tests/coping/RealToothStump.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tools/parameters/CSingleParamInputDlg.h"

// Runs one whole command from a file on disk to its undo, steering the program through its own
// windows and judging the outcome by the objects the document lists. The tooth goes through an STL
// file, while the margin is put into the document directly. Two selection dialogs follow one
// another, and confirming the second leads to a modal value dialog answered by a handler set up
// beforehand. The pointers kept from the set-up serve to compare the document after the command
// and after the undo.
TEST(ShapingInProgram, BuildShapeOnARealToothWithItsMarginAndUndo)
{
    CObjTriMesh tooth;
    auto* margin = new CObjPtCloud;
    if (!LoadRealToothStump(tooth, *margin)) {
        // The margin belongs to the test until AddObject hands it to the document, so skipping
        // here has to free it.
        delete margin;
        GTEST_SKIP() << "the shared scan lower_full_16k.ply is not available";
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qt-build-shape";
    std::filesystem::create_directories(folder);
    // An opened scan is named after its file, and the name Tooth is what the first dialog's choice
    // and the check of the shape's name rely on.
    const std::string file = (folder / "Tooth.stl").string();
    ASSERT_EQ(CQNLExportData().WriteBinarySTL(file, &tooth), 0);

    UseFreshSettings("qt-build-shape", 1);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* opened = OpenScanMesh(run, file, "Tooth");
    ASSERT_NE(opened, nullptr);
    margin->SetName("Margin");
    margin->SetDisplayMode(CQNLObject::kPolyline);
    run.Doc().AddObject(nullptr, margin, 0);
    QApplication::processEvents();

    ASSERT_TRUE(SendFrameCommand(33361)) << "the frame offers the command";
    CObjectSelectionDlg* dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr) << "the meshes are asked for";
    ChooseAndOk(*dlg, "Tooth");
    dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr) << "the borders are asked for";
    EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle(), "Select Shape Border");
    bool answered = false;
    // Set up before the margin is confirmed, because a modal dialog can hold up the call that
    // opens it until it is answered. A failed ASSERT in here leaves just the lambda; answered then
    // stays false and the check after the wait ends the test.
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Build Shapes");
        CQNLDialog* value = QnlQtDialogOfWindow(modal);
        ASSERT_NE(value, nullptr);
        auto* edit = ControlOf<QLineEdit>(*value, CSingleParamInputDlg::IDC_VALUE);
        ASSERT_NE(edit, nullptr);
        // With the old text selected, the typed 0.3 replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, "0.3");
        QTest::mouseClick(ControlOf<QPushButton>(*value, IDOK), Qt::LeftButton);
        answered = true;
    });
    ChooseAndOk(*dlg, "Margin");
    // Waits at most 100 rounds of 20 ms, about 2 s, and keeps events running meanwhile.
    for (int round = 0; round < 100 && !answered; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(answered) << "the Maximum Distance was asked";
    QApplication::processEvents();

    CObjTriMesh* shaped = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Shaped")
            shaped = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(shaped, nullptr) << "the shape mesh is in the document";
    EXPECT_EQ(shaped->GetName(), "Tooth");
    EXPECT_EQ(shaped->GetDisplayMode(), 14);
    EXPECT_GT(shaped->GetNumTriangles(), 1000);
    // Compares pointers and order: the margin first, the shape after it, and the opened tooth no
    // longer listed.
    EXPECT_EQ(DocumentObjects(run.Doc()), (std::vector<CQNLObject*>{margin, shaped})) << "the tooth went into the undo step";
    ASSERT_TRUE(run.Choose("Undo Build Shapes", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    std::vector<CQNLObject*> after = DocumentObjects(run.Doc());
    // Both lists are sorted by address, so the tooth may return at another position, but it must
    // be the same object as before and not a copy.
    std::sort(after.begin(), after.end());
    std::vector<CQNLObject*> expected = {opened, margin};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << "Undo brings the tooth back and takes the shape out";
    std::filesystem::remove_all(folder);
}
