// The scan processing in the real program under Xvfb, as the user walks it: "Filter mesh"
// (33562) sent through the frame's command route on a real scan and its dialog answered on its
// widgets, then a simulated shot of the filtered scan with its confidences as point states,
// "Analyze Scandata" (33155) through the same route, the point size typed into the tool's
// window and a SHIFT pick on a point, whose value the status bar shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "app/view/CQNLView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/qt/CQtDialogPeer.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/scanmodules/CVeltConfValDisplayDlg.h"
#include "tools/scanprocessing/CSPFilterMeshDlg.h"

TEST(ScanProcessingInProgram, FilterMeshThenAnalyzeScandataOfAShot)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-scan-processing");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Filter Mesh");
        auto* iterations = ControlOf<QLineEdit>(*dlg, CSPFilterMeshDlg::IDC_ITERATIONS);
        ASSERT_NE(iterations, nullptr);
        EXPECT_EQ(iterations->text().toInt(), 3);
        QCheckBox* keep = ControlOf<QCheckBox>(*dlg, CSPFilterMeshDlg::IDC_KEEP_OLD_DATA);
        ASSERT_NE(keep, nullptr);
        EXPECT_FALSE(keep->isChecked());
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(33562)) << "the frame offers the command";
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u) << "the filtered scan replaced the scan";
    auto* filtered = dynamic_cast<CObjTriMesh*>(objects[0]);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->GetGroupName(), "Filtered");
    EXPECT_EQ(filtered->GetName(), "lower_full_16k");

    // A shot from above the scan's centre; the confidences in percent become the point states.
    CQNLScanSimulation sim;
    sim.m_nXResolution = 200, sim.m_nYResolution = 150;
    sim.SetMesh({filtered});
    float box[6];
    filtered->CalcBoundingBox();
    filtered->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    auto* shot = new CObjPtCloud;
    const float origin[3] = {filtered->m_Points[0].x, filtered->m_Points[0].y, 0.5f * (box[4] + box[5])};
    const float down[3] = {0, -1, 0};
    // The camera above the scan, or below it when the scan faces down.
    if (sim.CastRays(origin, x, y, shot) != 0)
        ASSERT_EQ(sim.CastRays(origin, x, down, shot), 0);
    for (CQNLPt& p : shot->m_Points)
        p.state = static_cast<int>(100.0f * p.nx);
    shot->SetName("Shot");
    shot->SetDisplayMode(CQNLObject::kPoints);
    run.Doc().AddObject(nullptr, shot, 0);
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();

    // Analyze Scandata: the shot is the only point list, taken at once.
    ASSERT_TRUE(SendFrameCommand(33155));
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto& view = *dynamic_cast<CQNLView*>(pane->Client());
    auto* display = dynamic_cast<CVeltConfValDisplayDlg*>(view.GetActiveElement());
    ASSERT_NE(display, nullptr);
    QWidget* window = QnlQtDialogPeer(*display)->Window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Display Confidence Values");
    EXPECT_EQ(display->m_pCloud, shot);
    auto* size = ControlOf<QLineEdit>(*display, CVeltConfValDisplayDlg::IDC_POINT_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), "2");
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "5");
    QTest::keyClick(size, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(display->m_nPointSize, 5) << "taken when the edit is left";
    EXPECT_TRUE(window->isVisible()) << "Enter does not close the tool";

    // A SHIFT pick on a point of the shot near the middle of its drawn points.
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    const CQNLPt& target = shot->m_Points[shot->m_Points.size() / 2];
    ShiftClick(pane, PixelOf(view, target));
    QApplication::processEvents();
    ASSERT_TRUE(display->m_bPicked) << "the pick found a point of the shot";
    EXPECT_EQ(run.window->GetStatusText(0).rfind("Cloud Shot, point with index ", 0), 0u) << run.window->GetStatusText(0);
    EXPECT_NE(run.window->GetStatusText(0).find(", confidence value: "), std::string::npos);

    QTest::mouseClick(ControlOf<QPushButton>(*display, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view.GetActiveElement(), nullptr) << "Close ends the tool";
}
