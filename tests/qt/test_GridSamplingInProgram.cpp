// Grid Sampling in the real program with its Qt windows, on a real intraoral scan. The command
// has no menu entry: it is sent through the main frame's command route, as are the steps before
// it. The scan is first unpolygonized into its vertices (the keep-old-data dialog answered with
// OK), then Grid Sampling's one-value dialog is answered by typing the grid box size; the
// sampled cloud holds one measured vertex per occupied cube, and Edit > Undo brings the
// vertices back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <set>
#include <tuple>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/parameters/CSingleParamInputDlg.h"

TEST(GridSamplingInProgram, GridSamplingOfAScansVerticesThroughTheCommandRoute)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-grid-sampling");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);
    const int vertices = scan->GetNumPoints();
    // The measured vertices, taken now: Unpolygonize replaces the scan by its point list.
    std::set<std::tuple<float, float, float>> measured;
    for (const CQNLPt& p : scan->m_Points)
        measured.emplace(p.x, p.y, p.z);
    CMessageBoxesFail noMessages;

    bool answered = false;
    WhenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Unpolygonize");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(32929));
    ASSERT_TRUE(answered);
    auto* points = dynamic_cast<CObjPtCloud*>(run.Doc().m_Objects.FindByName("upper_ios_100k"));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->GetNumPoints(), vertices);
    const float spacing = points->GetAvgPointDistance();
    ASSERT_GT(spacing, 0.0f);

    answered = false;
    WhenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Grid Sampling");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* value = ControlOf<QLineEdit>(*dlg, CSingleParamInputDlg::IDC_VALUE);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), "3.000");
        value->selectAll();
        QTest::keyClicks(value, "4");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(33123));
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u) << "the vertices went into the undo step";
    auto* sampled = dynamic_cast<CObjPtCloud*>(objects[0]);
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(sampled->GetName(), "upper_ios_100k");
    EXPECT_EQ(sampled->GetGroupName(), "Grid Sampled");
    // Cubes of 4 x the spacing keep roughly one vertex in 4^2 of a surface; every kept point is
    // a measured vertex.
    EXPECT_LT(sampled->GetNumPoints(), vertices / 6);
    EXPECT_GT(sampled->GetNumPoints(), vertices / 60);
    for (const CQNLPt& p : sampled->m_Points)
        ASSERT_TRUE(measured.count({p.x, p.y, p.z})) << p.x << " " << p.y << " " << p.z;

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{points});
    EXPECT_EQ(points->GetNumPoints(), vertices);
}
