// The inspection road in the real program under Xvfb, as the user walks it: a scan and a copy of
// it moved by a known motion, "Inspection" (33217) sent through the frame's command route (the
// copy chosen as the measured object in the selection dialog), three pick pairs SHIFT-clicked in
// the view (measured points, ENTER, the same places on the nominal scan), best fit, "Compare
// with Nominal", and "Report" into the user's data folder: the distances come out near 0 and
// the report folder holds the picture, the logo and the page.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cstdlib>
#include <filesystem>

#include "tests/qt/ProgramRun.h"
#include "tests/qt/UrlRecordingUI.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MovedScan.h"
#include "tests/support/TestSupport.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/CInspectionMetaDlg.h"

namespace {

template <class Tool>
Tool* ActiveTool(CQNLView& view)
{
    return dynamic_cast<Tool*>(view.GetActiveElement());
}

void Press(CQNLDialog& dlg, int id)
{
    auto* button = ControlOf<QPushButton>(dlg, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

TEST(InspectionInProgram, PickPairsBestFitCompareAndReport)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-inspection");
    const std::filesystem::path data = TestTempDir("qt-inspection-data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* nominal = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(nominal, nullptr);
    auto* measured = new CObjTriMesh;
    CKnownMotion motion;
    MakeMovedCopy(*nominal, *measured, motion);
    measured->SetName("Measured");
    run.Doc().AddObject(nullptr, measured, 0);
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto& view = *dynamic_cast<CQNLView*>(pane->Client());
    CUrlRecordingUI ui(QnlUI());

    // Inspection through the frame: the measured copy is chosen, the nominal scan is the only
    // candidate left and taken at once.
    ASSERT_TRUE(SendFrameCommand(33217));
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr);
    ChooseAndOk(*selection, "Measured");
    auto* inspection = ActiveTool<CInspectionMetaDlg>(view);
    ASSERT_NE(inspection, nullptr);
    ASSERT_TRUE(QnlQtDialogPeer(*inspection)->Window()->isVisible());
    EXPECT_EQ(inspection->m_MeasuredObjects, std::vector<CQNLObject*>{measured});
    EXPECT_EQ(inspection->m_NominalObjects, std::vector<CQNLObject*>{nominal});

    // Three measured picks far apart on the drawn model, ENTER, then the same places of the
    // nominal scan (the picked points moved back).
    Press(*inspection, CInspectionMetaDlg::IDC_PRE_REGISTRATION);
    const std::vector<QPoint> onModel = ModelPixels(pane);
    ASSERT_GE(onModel.size(), 3u);
    // Pixels spread over the model, in turn, until three of them hit the measured copy (a pixel
    // may show the nominal scan alone).
    const size_t n = onModel.size();
    for (size_t k = 0; k < 16 && inspection->m_MeasuredPicks.GetNumPoints() < 3; ++k) {
        ShiftClick(pane, onModel[(k * 5 % 16) * (n - 1) / 15]);
        QApplication::processEvents();
    }
    ASSERT_EQ(inspection->m_MeasuredPicks.GetNumPoints(), 3);
    QTest::keyClick(pane, Qt::Key_Return);
    ASSERT_EQ(inspection->m_nState, 2);
    CKnownMotion back = motion;
    back.degrees = -motion.degrees;
    for (int i = 0; i < 3; ++i) {
        const CQNLPt& p = inspection->m_MeasuredPicks.m_Points[i];
        const float unshifted[3] = {p.x - motion.shift[0], p.y - motion.shift[1], p.z - motion.shift[2]};
        back.shift[0] = back.shift[1] = back.shift[2] = 0;
        float original[3];
        back.Apply(unshifted, original);
        ShiftClick(pane, PixelOf(view, original));
        QApplication::processEvents();
    }
    ASSERT_EQ(inspection->m_nState, 0) << "the third nominal pick ends the picking";
    auto* pre = dynamic_cast<CObjTriMesh*>(inspection->m_MeasuredObjects.front());
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->GetGroupName(), "Pre-Registrated");

    Press(*inspection, CInspectionMetaDlg::IDC_BEST_FIT);
    auto* fitted = dynamic_cast<CObjTriMesh*>(inspection->m_MeasuredObjects.front());
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->GetGroupName(), "Registrated");

    Press(*inspection, CInspectionMetaDlg::IDC_COMPARE);
    auto* compare = ActiveTool<CCompareNewDlg>(view);
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(QnlQtDialogPeer(*compare)->Window()->isVisible());
    EXPECT_FLOAT_EQ(compare->m_fMaxDistance, 5.0f);
    EXPECT_EQ(compare->GetObjects(), std::vector<CQNLObject*>{fitted});
    const CQNLDistanceStats& stats = compare->Distances()->Stats();
    EXPECT_GT(stats.count, nominal->GetNumPoints() / 2);
    EXPECT_LT(stats.Rms(), 0.02f) << "the best fit brought the copy back onto the scan";
    EXPECT_LT(std::max(stats.maximum, -stats.minimum), 0.1f);

    Press(*compare, CCompareNewDlg::IDC_REPORT);
    const std::filesystem::path reports = data / "Tarvok Systems" / "Reports";
    ASSERT_TRUE(std::filesystem::is_directory(reports));
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(reports))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    for (const char* name : {"Image.bmp", "Logo.bmp", "Report.html"})
        EXPECT_GT(std::filesystem::file_size(folders[0] / name), 54u) << name;
    const int w = view.GetClientWidth(), h = view.GetClientHeight();
    EXPECT_EQ(std::filesystem::file_size(folders[0] / "Image.bmp"), 54u + static_cast<uintmax_t>((3 * w + 3) & ~3) * h);
    ASSERT_EQ(ui.urls.size(), 1u);
    EXPECT_NE(ui.urls[0].find("Report.html"), std::string::npos);

    QTest::keyClick(pane, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(view.GetActiveElement(), nullptr);
    unsetenv("XDG_DATA_HOME");
}
