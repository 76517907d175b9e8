// "Remeshing" in the real program with its Qt windows, on a real scan closed over its base:
// the command is started on the loaded scan, its dialog answered on its widgets, the remeshed
// scan replaces the original in group "Remeshed DMC", and Edit > Undo brings the scan back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/meshops/volume/VolumeChecks.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/ScanClosing.h"
#include "tests/support/TestSupport.h"
#include "tools/parameters/CSingleParamInputDlg.h"

TEST(RemeshingInProgram, RemeshesAClosedScanWithUndo)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-remeshing");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    ASSERT_GT(CloseScanWithCaps(*scan), 0);

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Remeshing");
        auto* value = ControlOf<QLineEdit>(*dlg, CSingleParamInputDlg::IDC_VALUE);
        ASSERT_NE(value, nullptr);
        EXPECT_GT(value->text().toFloat(), 0.05f);
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, "0.2");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, 33583, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();

    CObjTriMesh* remeshed = nullptr;
    int objects = 0;
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext(), ++objects)
        if (o->GetGroupName() == "Remeshed DMC")
            remeshed = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(remeshed, nullptr);
    EXPECT_EQ(objects, 1) << "the scan moved into the undo step";
    EXPECT_EQ(remeshed->GetName(), "lower_full_16k");
    const volumetest::CMeshDefects defects = volumetest::CheckMesh(*remeshed);
    EXPECT_EQ(defects.open, 0);
    EXPECT_EQ(defects.multi, 0);
    EXPECT_EQ(defects.singleVertex, 0);
    EXPECT_EQ(defects.inconsistent, 0);

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    ASSERT_NE(run.Doc().m_Objects.GetFirst(), nullptr);
    EXPECT_EQ(run.Doc().m_Objects.GetFirst(), scan);
    EXPECT_EQ(run.Doc().m_Objects.GetFirst()->GetNext(), nullptr);
}
