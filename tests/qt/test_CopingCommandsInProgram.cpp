// The coping module's Remove Outliers and its Options in the real program with its Qt windows,
// on a real scan: the scan is opened, its vertices become a point cloud, the command id goes
// through the main frame's command route (as an accelerator or tool-bar button sends it), the
// user answers the parameter dialog by its controls, Edit > Undo brings the cloud back, and the
// coping Options dialog is opened, filled and confirmed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "app/program/CQNLApp.h"
#include "app/program/CVorlo_OptionsDlg.h"
#include "objects/CObjPtCloud.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/filters/CEditRemoveOutliersDlg.h"

namespace {

// Types into the edit the way the user does: select all, type.
void Type(CQNLDialog& dialog, int id, const char* text)
{
    auto* edit = ControlOf<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Answers the next modal window titled title with act; answered tells whether it came.
void WhenTitled(const char* title, bool& answered, std::function<void(CQNLDialog&)> act)
{
    WhenModalShown([title, &answered, act](QWidget* modal) {
        ASSERT_EQ(modal->windowTitle().toStdString(), title);
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dialog, nullptr);
        answered = true;
        act(*dialog);
    });
}

} // namespace

TEST(CopingCommandsInProgram, RemoveOutliersOnAScanCloudWithUndoThenTheCopingOptions)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-coping-commands");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);

    // The scan's vertices as a point cloud beside it, the one point list of the document, with a
    // small cluster of stray points 30 mm above the arch: the outliers to remove.
    auto* cloud = new CObjPtCloud;
    cloud->m_Points = scan->m_Points;
    const int scanPoints = cloud->GetNumPoints();
    const float step = scan->GetAverageEdgeLength() * 0.5f;
    for (int i = 0; i < 20; ++i) {
        auto stray = cloud->m_Points[static_cast<size_t>(i) * 97];
        stray.x = cloud->m_Points[0].x + step * static_cast<float>(i % 5);
        stray.y = cloud->m_Points[0].y + step * static_cast<float>(i / 5);
        stray.z = cloud->m_Points[0].z + 30.0f;
        cloud->m_Points.push_back(stray);
    }
    cloud->CalcBoundingBox();
    cloud->SetName("Scan points");
    cloud->SetDisplayMode(CQNLObject::kPoints);
    run.Doc().AddObject(nullptr, cloud, 0);
    const int points = cloud->GetNumPoints();

    CMonitorLogCapture log;
    bool answered = false;
    WhenTitled("Remove Outliers", answered, [](CQNLDialog& dlg) {
        auto* radius = ControlOf<QLineEdit>(dlg, CEditRemoveOutliersDlg::IDC_GROW_RADIUS);
        ASSERT_NE(radius, nullptr);
        EXPECT_EQ(radius->text().toDouble(), 3.0);
        auto* size = ControlOf<QLineEdit>(dlg, CEditRemoveOutliersDlg::IDC_MIN_SIZE);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->text().toInt(), 10000);
        Type(dlg, CEditRemoveOutliersDlg::IDC_MIN_SIZE, "1000");
        QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(33365)) << "the frame offers the command";
    for (int round = 0; round < 100 && !answered; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(answered) << "the parameter dialog appeared";
    QApplication::processEvents();
    EXPECT_TRUE(log.Has("\n*** Removing outliers\n"));
    CObjPtCloud* cleaned = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Outliers removed")
            cleaned = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(cleaned, nullptr) << "the cleaned cloud is in the document";
    EXPECT_EQ(cleaned->GetName(), "Scan points");
    EXPECT_GT(cleaned->GetNumPoints(), points / 2) << "the arch is one large cluster";
    EXPECT_LE(cleaned->GetNumPoints(), scanPoints) << "the stray cluster is removed";
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 2u) << "the cloud went into the undo step";
    ASSERT_TRUE(run.Choose("Undo Remove Outliers", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), (std::vector<CQNLObject*>{scan, cloud})) << "Undo brings the cloud back";

    // The coping options: all 0 at the start; the values typed in are taken on OK.
    CQNLApp* app = QnlGetApp();
    ASSERT_NE(app, nullptr);
    answered = false;
    WhenTitled("Options", answered, [](CQNLDialog& dlg) {
        EXPECT_EQ(dlg.GetTemplateId(), CVorlo_OptionsDlg::IDD);
        auto* iterations = ControlOf<QLineEdit>(dlg, CVorlo_OptionsDlg::IDC_ITERATIONS);
        ASSERT_NE(iterations, nullptr);
        EXPECT_EQ(iterations->text().toStdString(), "0");
        Type(dlg, CVorlo_OptionsDlg::IDC_ITERATIONS, "4");
        Type(dlg, CVorlo_OptionsDlg::IDC_MAX_DISTANCE, "0.35");
        auto* averaging = ControlOf<QCheckBox>(dlg, CVorlo_OptionsDlg::IDC_MAX_AVERAGING);
        ASSERT_NE(averaging, nullptr);
        QTest::mouseClick(averaging, Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(33356));
    for (int round = 0; round < 100 && !answered; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(answered) << "the coping options opened";
    EXPECT_EQ(app->m_nFullyRedSmoothIterations, 4);
    EXPECT_FLOAT_EQ(app->m_fShapeGenMaxDistance, 0.35f);
    EXPECT_EQ(app->m_nFullyRedMaxAveraging, 1);
}
