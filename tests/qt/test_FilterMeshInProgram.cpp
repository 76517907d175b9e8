// "Filter Mesh" in the real program with its Qt windows, on a real scan: the scan is the only
// candidate, so the command runs on it at once; dialog 442 is answered on its widgets (the
// presets read, the vertex iterations typed, "Keep old data" ticked), the filtered mesh appears
// beside the scan, and Edit > Undo takes it away again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "meshops/sharpening/CQNLMeshSharpening.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"

TEST(FilterMeshInProgram, FilteringAScanWithItsDialogAndUndo)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-filter-mesh");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const CObjTriMesh original(*scan);

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Filter Meshes");
        ASSERT_NE(ControlOf<QLineEdit>(*dlg, 1586), nullptr);
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1586)->text().toFloat(), 50.0f);
        EXPECT_EQ(ControlOf<QLineEdit>(*dlg, 1589)->text().toInt(), 10);
        QLineEdit* vertex = ControlOf<QLineEdit>(*dlg, 1590);
        ASSERT_NE(vertex, nullptr);
        EXPECT_EQ(vertex->text().toInt(), 5);
        vertex->setFocus();
        vertex->selectAll();
        QTest::keyClicks(vertex, "3");
        QCheckBox* keep = ControlOf<QCheckBox>(*dlg, 1087);
        ASSERT_NE(keep, nullptr);
        EXPECT_FALSE(keep->isChecked());
        QTest::mouseClick(keep, Qt::LeftButton, Qt::NoModifier, QPoint(6, keep->height() / 2));
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, 33455, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 2u) << "the scan is kept beside the result";
    auto* filtered = dynamic_cast<CObjTriMesh*>(objects[1]);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->GetGroupName(), "Filtered");
    CObjTriMesh source(original), expected;
    ASSERT_EQ(CQNLMeshSharpening().FilterMesh(&source, 50.0f * 0.017453292f, 10, 3, &expected), 0);
    EXPECT_TRUE(SameMesh(*filtered, expected));
    EXPECT_FALSE(SameMesh(*filtered, original));
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});
    EXPECT_TRUE(SameMesh(*scan, original));
}
