// "Curvature Plot" (33314) in the real program with its Qt windows on a real scan: the command,
// started on the loaded scan as the dispatcher starts it, asks for the section parameters in
// the "Spider Curvature" dialog (the user types a new number of sections and presses OK), then
// shows one line per vertex in the modeless "Curvatures" window, which its Close button ends.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "analysis/CQNLCurvatures.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/measuring/CCurvaturePlotDlg.h"
#include "tools/measuring/CSpiderCurvatureDlg.h"

TEST(CurvatureInProgram, SectionCurvaturesOfAScanAfterTheSpiderDialog)
{
    const std::string scan = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    UseFreshSettings("qt-curvature");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.program->OpenFileByPath(scan));
    auto* mesh = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.GetFirst());
    ASSERT_NE(mesh, nullptr);

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Spider Curvature");
        auto* sections = ControlOf<QLineEdit>(*dlg, CSpiderCurvatureDlg::IDC_SECTIONS);
        auto* length = ControlOf<QLineEdit>(*dlg, CSpiderCurvatureDlg::IDC_LENGTH);
        ASSERT_NE(sections, nullptr);
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(sections->text().toInt(), 4);
        EXPECT_FLOAT_EQ(length->text().toFloat(), 0.8f);
        sections->selectAll();
        QTest::keyClicks(sections, "6");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    // The only mesh is chosen at once (no selection dialog with "ForceObjSel" 0).
    run.Doc().SetupCommandByTypes("Select Mesh", {2}, 33314, -1);
    ASSERT_TRUE(answered) << "the parameter dialog was shown";

    const auto& windows = CValueListWindow::OpenWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto* plot = dynamic_cast<CCurvaturePlotDlg*>(windows.front());
    ASSERT_NE(plot, nullptr);
    CQtDialogPeer* peer = QnlQtDialogPeer(*plot);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->Window()->isVisible());
    EXPECT_EQ(peer->Window()->windowTitle(), "Curvatures");
    auto* list = ControlOf<QListWidget>(*plot, CValueListWindow::IDC_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), static_cast<int>(mesh->m_Points.size()));
    EXPECT_TRUE(list->item(0)->text().startsWith("0: "));
    // Six sections were asked for: most vertices of the scan have a valid record.
    int valid = 0;
    for (const CSliceCurvature& c : plot->GetCurvatures())
        valid += c.valid;
    EXPECT_GT(valid * 10, static_cast<int>(mesh->m_Points.size()) * 8);
    // The records are those of 6 sections of 0.8 mm.
    CQNLCurvatures curv;
    for (size_t i = 0; i < mesh->m_Points.size(); i += 997) {
        CSliceCurvature expected;
        int sections = 0;
        if (curv.CalcVertexSliceCurvature(mesh, static_cast<int>(i), 6, 0.8f, expected, sections) == 0)
            EXPECT_EQ(plot->GetCurvatures()[i].mean, expected.mean) << i;
    }
    auto* summary = ControlOf<QLabel>(*plot, CValueListWindow::IDC_SUMMARY);
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->text().startsWith(QString("Vertices: %1, valid: %2").arg(mesh->m_Points.size()).arg(valid)))
        << summary->text().toStdString();

    QTest::mouseClick(ControlOf<QPushButton>(*plot, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(CValueListWindow::OpenWindows().empty()) << "Close ends the window";
}
