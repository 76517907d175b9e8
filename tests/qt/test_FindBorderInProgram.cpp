// "Find Border" in the real program with its Qt windows, on the vertex cloud of a real scan:
// the cloud is the only candidate, so the command runs on it at once; its dialog is answered
// on its controls, the border appears beside the cloud as a polyline, and Edit > Undo takes it
// away.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CMeshOrgDlg.h"

TEST(FindBorderInProgram, BorderOfAScanCloudWithUndo)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-find-border");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    CObjPtCloud* cloud = AddVertexCloud(run, *scan, "Scan points");
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Find Border");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* radius = ControlOf<QLineEdit>(*dlg, CMeshOrgDlg::IDC_SEARCH_RADIUS);
        auto* angle = ControlOf<QLineEdit>(*dlg, CMeshOrgDlg::IDC_MAX_ANGLE);
        auto* post = ControlOf<QCheckBox>(*dlg, CMeshOrgDlg::IDC_POSTPROCESSING);
        ASSERT_TRUE(radius && angle && post);
        EXPECT_EQ(radius->text().toFloat(), 4.0f);
        EXPECT_EQ(angle->text().toFloat(), 120.0f);
        EXPECT_TRUE(post->isChecked());
        radius->setFocus();
        radius->selectAll();
        QTest::keyClicks(radius, "3.5");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    CMonitorLogCapture log;
    run.Doc().SetupCommandByTypes("Select Point Cloud", {1}, 33223, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();

    CObjPtCloud* border = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Border")
            border = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetName(), "Scan points");
    EXPECT_EQ(border->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_GT(border->GetNumPoints(), 200) << "the rim of a jaw scan";
    EXPECT_TRUE(log.Has("Finding border: "));
    EXPECT_TRUE(log.Has(std::to_string(cloud->GetNumPoints()) + " points, "));
    ASSERT_TRUE(run.Choose("Undo Find Border", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before) << "Undo takes the border away";
}
