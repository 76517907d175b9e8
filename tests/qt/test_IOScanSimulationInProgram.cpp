// "IO Scan Simulation" in the real program on a real scan: the tool sent through the frame's
// command route (no menu entry sends it), two SHIFT picks on the model each take a scan, OK
// adds them as "_scan00" and "_scan01" in group "Simulated", and Edit > Undo takes them away.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/intraoral/CIOScanSimDlg.h"

TEST(IOScanSimulationInProgram, TwoPicksOnAScanGiveTwoSimulatedScansAndUndoTakesThemAway)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-io-scan-sim");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    ASSERT_TRUE(SendFrameCommand(33588)) << "the frame offers the command";
    auto* tool = dynamic_cast<CIOScanSimDlg*>(run.program->GetActiveView()->GetActiveElement());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(QnlQtDialogPeer(*tool), nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "IO Scan Simulation");

    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_GT(onModel.size(), 10u);
    MoveTo(pane, onModel[onModel.size() / 3]);
    EXPECT_EQ(tool->m_FrameOutline.GetNumPoints(), 4) << "the scanner frame follows the cursor";
    ShiftClick(pane, onModel[onModel.size() / 3]);
    QApplication::processEvents();
    ShiftClick(pane, onModel[2 * onModel.size() / 3]);
    QApplication::processEvents();
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 2u) << "each pick on the model took a scan";
    for (const CObjPtCloud* s : tool->m_Scans.m_Clouds)
        EXPECT_GT(s->GetNumPoints(), 1000);

    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(run.program->GetActiveView()->GetActiveElement(), nullptr) << "the tool has ended";
    std::vector<std::string> names;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Simulated")
            names.push_back(o->GetName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"upper_gap_16k_scan00", "upper_gap_16k_scan01"}));

    ASSERT_TRUE(run.Choose("Undo Scan Simulation", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
}
