// "Curvature Plot" (33314) in the real program with its Qt windows on a real scan: the command,
// started on the loaded scan as the dispatcher starts it, asks for the section parameters in
// the "Spider Curvature" dialog (the user types a new number of sections and presses OK), then
// shows the scan coloured by its curvatures with the modeless "Curvatures" window: the user
// types a limit, picks a vertex with SHIFT and ends the display with ESC.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analysis/CQNLCurvatures.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/StrFormat.h"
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

    CCurvaturePlotDlg* plot = CCurvaturePlotDlg::GetOpenPlot();
    ASSERT_NE(plot, nullptr);
    CQtDialogPeer* peer = QnlQtDialogPeer(*plot);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->Window()->isVisible());
    EXPECT_EQ(peer->Window()->windowTitle(), "Curvatures");
    EXPECT_FALSE(mesh->IsVisible()) << "the display draws the mesh itself";
    auto* maxVals = ControlOf<QRadioButton>(*plot, CCurvaturePlotDlg::IDC_MAXVALS);
    ASSERT_NE(maxVals, nullptr);
    EXPECT_TRUE(maxVals->isChecked());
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
    auto* plusMax = ControlOf<QLineEdit>(*plot, CCurvaturePlotDlg::IDC_PLUS_MAX);
    ASSERT_NE(plusMax, nullptr);
    EXPECT_FLOAT_EQ(plusMax->text().toFloat(), std::stof(StrFormat("%.4f", static_cast<double>(plot->m_fOverallMax))));

    // The user types +Min = 0.1 and takes it with Enter.
    auto* plusMin = ControlOf<QLineEdit>(*plot, CCurvaturePlotDlg::IDC_PLUS_MIN);
    ASSERT_NE(plusMin, nullptr);
    plusMin->selectAll();
    QTest::keyClicks(plusMin, "0.1");
    QTest::keyClick(plusMin, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(plot->m_fPlusMin, 0.1f);
    EXPECT_EQ(plot->LegendTexts()[4], "0.1000 / 0.0000");

    // A SHIFT pick on the drawn scan shows the value of a vertex in the banner.
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_FALSE(onModel.empty()) << "the display draws the scan";
    ShiftClick(pane, onModel[onModel.size() / 2]);
    QApplication::processEvents();
    EXPECT_TRUE(plot->m_bPicked);
    EXPECT_EQ(plot->m_PickText.rfind("Object ", 0), 0u) << plot->m_PickText;
    EXPECT_NE(plot->m_PickText.find("curvature value: "), std::string::npos);

    QTest::keyClick(pane, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(CCurvaturePlotDlg::GetOpenPlot(), nullptr) << "ESC ends the display";
    EXPECT_TRUE(mesh->IsVisible());
}
