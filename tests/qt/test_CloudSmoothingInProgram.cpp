// "Laplacian Smoothing" of a point cloud in the real program with its Qt windows, on a real
// scan: the scan file is opened, its vertices stand as a point list, the command goes through
// the main window's command route (the lone point list is taken at once), its "Smooth Cloud"
// dialog is answered on its widgets, the smoothed cloud replaces the source, and Edit > Undo
// brings the source back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

TEST(CloudSmoothingInProgram, LaplacianSmoothingOfTheScanPointsAndUndo)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-cloud-smoothing");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    CObjPtCloud* cloud = AddVertexCloud(run, *scan, "Scan points");
    const CObjPtCloud source(*cloud);

    CMonitorLogCapture log;
    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Smooth Cloud");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* radius = ControlOf<QLineEdit>(*dlg, CVeltSmoothingDlg::IDC_SEARCH_RADIUS);
        auto* iterations = ControlOf<QLineEdit>(*dlg, CVeltSmoothingDlg::IDC_ITERATIONS);
        auto* limit = ControlOf<QLineEdit>(*dlg, CVeltSmoothingDlg::IDC_LIMIT);
        ASSERT_TRUE(radius && iterations && limit);
        EXPECT_EQ(radius->text().toFloat(), 3.5f);
        EXPECT_EQ(iterations->text().toInt(), 20);
        EXPECT_EQ(limit->text().toFloat(), 0.1f);
        auto* keep = ControlOf<QCheckBox>(*dlg, CVeltSmoothingDlg::IDC_KEEP_OLD_DATA);
        ASSERT_NE(keep, nullptr);
        EXPECT_FALSE(keep->isChecked());
        // Five iterations typed as the user does.
        iterations->setFocus();
        iterations->selectAll();
        QTest::keyClicks(iterations, "5");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(33278)) << "the frame offers the command";
    for (int round = 0; round < 200 && !answered; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(answered) << "the parameter dialog appeared";
    QApplication::processEvents();

    CObjPtCloud* smoothed = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Smoothed")
            smoothed = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(smoothed, nullptr) << "the smoothed cloud is in the document";
    EXPECT_EQ(smoothed->GetName(), "Scan points");
    EXPECT_GT(smoothed->GetNumPoints(), source.GetNumPoints() * 9 / 10);
    EXPECT_EQ(DocumentObjects(run.Doc()), (std::vector<CQNLObject*>{scan, smoothed})) << "the source went into the undo step";
    EXPECT_TRUE(log.Has("Smoothing limited to 0.100000 in maximum 5 iterations\n")) << log.Text();

    ASSERT_TRUE(run.Choose("Undo Smooth Cloud", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), (std::vector<CQNLObject*>{scan, cloud})) << "Undo brings the source back";
    ASSERT_EQ(cloud->GetNumPoints(), source.GetNumPoints());
    for (int i = 0; i < cloud->GetNumPoints(); ++i)
        ASSERT_EQ(cloud->m_Points[i].z, source.m_Points[i].z) << i;
}
