// The Velt re-scan tool in the real program with its Qt windows: three scans of a real model
// taken by a simulated scanner are imported, "Re-Scan" (33189) goes through the main window's
// command route with all scans chosen, and for every proposal the simulated scanner shoots at
// the proposed tilt and rotation into the data folder before the user clicks "Add Scan", until
// the tool says "Surface completed" or twelve scans are taken; OK hands the new scans to the
// document in "Re-Scanned", each with its own scanner position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltMain.h"
#include "scanmodules/velt/CVeltTools.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/VeltReScanDevice.h"
#include "tools/scanmodules/CVeltReScanDlg.h"

using Dlg = CVeltReScanDlg;

TEST(VeltReScanInProgram, AddScanAtEveryProposalUntilTheSurfaceIsCompleted)
{
    CObjTriMesh model;
    if (!velt_rescan::LoadStandingModel(model))
        GTEST_SKIP() << "shared scan folder absent: " << SharedDataPath("dental/upper_ios_100k.stl");
    UseFreshSettings("qt-velt-rescan");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CQNLApp* app = QnlGetApp();
    ASSERT_NE(app, nullptr);
    const std::filesystem::path folder = TestTempDir("qt-velt-rescan");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    app->m_DataPath = folder.string();
    velt_rescan::SetReScanOptions(app->m_VeltOptions);

    velt_rescan::CSimulatedVeltScanner scanner(model, folder);
    for (const auto& [tilt, rotation] : {std::pair{40, 0}, {40, 120}, {40, 240}}) {
        const std::filesystem::path path = scanner.Shoot(tilt, rotation);
        auto* scan = new CObjPtCloud;
        ASSERT_EQ(CVeltMain().ImportScan(path.string(), path.stem().string(), scan, 1), 0) << path;
        scan->SetName(path.stem().string());
        scan->SetDisplayMode(CQNLObject::kPoints);
        run.Doc().AddObject(nullptr, scan, 0);
    }
    QApplication::processEvents();

    ASSERT_TRUE(SendFrameCommand(33189)) << "the frame offers the re-scan";
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << "three scans: the user chooses";
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
    QApplication::processEvents();

    auto& view = *LeftPaneView(run);
    auto* tool = dynamic_cast<Dlg*>(view.GetActiveElement());
    ASSERT_NE(tool, nullptr);
    QWidget* window = QnlQtDialogPeer(*tool)->Window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Re-Scan");
    auto* status = ControlOf<QLabel>(*tool, Dlg::IDC_STATUS);
    auto* add = ControlOf<QPushButton>(*tool, Dlg::IDC_ADD_SCAN);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(add, nullptr);
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        EXPECT_EQ(o->IsVisible(), 0) << "the chosen scans are hidden while the tool plans";
    // With the scans hidden, the view fitted to the tool's extents shows the quick mesh.
    view.OnCenterView();
    QApplication::processEvents();
    EXPECT_FALSE(ModelPixels(run.window->Pane(kLeftPane)).empty()) << "the quick mesh is drawn";

    std::vector<std::pair<int, int>> taken;
    while (status->text() != "Surface completed" && taken.size() < 12) {
        const int tilt = tool->m_nTilt, rotation = tool->m_nRotation;
        ASSERT_EQ(status->text().toStdString(), StrFormat("Re-scan using tilt: %d and rotation: %d", tilt, rotation));
        ASSERT_TRUE(add->isEnabled());
        // The scanner at the proposal writes its file; then the user adds the scan.
        scanner.Shoot(tilt, rotation);
        QTest::mouseClick(add, Qt::LeftButton);
        QApplication::processEvents();
        taken.emplace_back(tilt, rotation);
        ASSERT_EQ(tool->GetObjects().size(), 3 + taken.size());
    }
    ASSERT_FALSE(taken.empty());
    if (status->text() == "Surface completed")
        EXPECT_FALSE(add->isEnabled());

    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view.GetActiveElement(), nullptr) << "the tool has ended";
    const std::vector<CQNLObject*> rescanned = ObjectsInGroup(run.Doc(), "Re-Scanned");
    ASSERT_EQ(rescanned.size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        const auto [tilt, rotation] = taken[i];
        EXPECT_EQ(rescanned[i]->GetName(), StrFormat("tilt_%02d_rot_%03d", tilt, rotation));
        EXPECT_EQ(rescanned[i]->m_nScanId, CVeltTools::PackPosition(tilt, rotation));
        EXPECT_EQ(rescanned[i]->IsVisible(), 1);
    }
    for (CQNLObject* o = run.Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        EXPECT_EQ(o->IsVisible(), 1);
}
