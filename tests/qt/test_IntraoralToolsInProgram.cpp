// The intraoral and scan-simulation tools in the real program on real scans, each sent through
// the frame's command route (no menu entry sends them): "Scan Simulation" takes a scan per
// SHIFT pick and OK adds them; "Adjust Gingiva Pressure" follows a typed pressure with its slider
// and OK adds the adjusted scan; "Create IO Curve" takes a typed line length and OK adds the
// "Jaw Curve". Edit > Undo takes each result away again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <filesystem>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/IntraoralIds.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CGingivaPressureDlg.h"
#include "tools/editing/CQNLScanSimDlg.h"
#include "tools/intraoral/CIOCreateCrvDlg.h"

namespace {

// Gives the document's objects of that exact group name, in document order, and an empty list
// where there are none. The tests use it both ways: a size after OK shows what was added, and an
// empty list after Undo shows that it is gone.
std::vector<CQNLObject*> InGroup(CProgramRun& run, const std::string& group)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == group)
            out.push_back(o);
    return out;
}

// Types the text into the tool's edit and takes it with Enter, as the user does (named apart
// from the shared TypeInto, which leaves the text untaken: argument lookup would find both).
void TypeAndEnter(const CQNLDialog& tool, int id, const char* text)
{
    auto* edit = ControlOf<QLineEdit>(tool, id);
    // ASSERT leaves only this helper. The calling test goes on and notices through its own checks
    // that the value was not taken.
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    // With the old text selected, the first key replaces it; otherwise the typed digits would join
    // the value already shown.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// The active view's element as a Tool, or null both when no tool is active and when the active one
// is of another type. Tests therefore assert the result before using it. The view itself is not
// checked, so the program must have started first.
template <class Tool>
Tool* ActiveTool(CProgramRun& run)
{
    return dynamic_cast<Tool*>(run.program->GetActiveView()->GetActiveElement());
}

} // namespace

TEST(IntraoralToolsInProgram, ScanSimulationTakesAScanPerPickAndOkAddsThem)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    // Skipping ends the test here, before any settings are changed or the program is started.
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    // Set before the program starts, under a name no other test here uses, so that the tests do
    // not share settings.
    UseFreshSettings("qt-scan-sim");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_NE(OpenScanMesh(run, file, "upper_gap_16k"), nullptr);
    // Taken after the scan is opened and before the command, so that the list compared after Undo
    // must hold the same object pointers in the same order.
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    ASSERT_TRUE(SendFrameCommand(33565)) << "the frame offers the command";
    auto* tool = ActiveTool<CQNLScanSimDlg>(run);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "Scan Simulation");
    // Both resolutions are entered before the first pick, because the scans are taken on the picks
    // and not on OK.
    TypeAndEnter(*tool, IDC_SIM_X_RES, "200");
    TypeAndEnter(*tool, IDC_SIM_Y_RES, "150");
    const std::vector<QPoint> onModel = ModelPixels(pane);
    // More than 10 pixels keep the two picks apart and inside the list: with 11 of them the
    // indices are 11 / 3 = 3 and 22 / 3 = 7.
    ASSERT_GT(onModel.size(), 10u);
    ShiftClick(pane, onModel[onModel.size() / 3]);
    QApplication::processEvents();
    ShiftClick(pane, onModel[2 * onModel.size() / 3]);
    QApplication::processEvents();
    // The tool itself holds the scans until OK. This is an ASSERT because the next line reads the
    // first cloud.
    ASSERT_EQ(tool->m_Scans.m_Clouds.size(), 2u);
    EXPECT_GT(tool->m_Scans.m_Clouds[0]->GetNumPoints(), 1000);

    // OK closes the tool, so its pointer is not used after this click.
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(run.program->GetActiveView()->GetActiveElement(), nullptr);
    EXPECT_EQ(InGroup(run, "Simulated").size(), 2u);
    // Both scans belong to one undo step: a single Undo has to bring back the list taken before
    // the command.
    ASSERT_TRUE(run.Choose("Undo Scan Simulation", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
}

TEST(IntraoralToolsInProgram, GingivaPressureFollowsTheTypedValueAndOkAddsTheAdjustedScan)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-gingiva");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    // A copy, not a reference: the tool moves the scan's own points while it is open, and the
    // later checks need the untouched position and normal.
    const CQNLPt before = scan->m_Points[9];

    ASSERT_TRUE(SendFrameCommand(33600));
    auto* tool = ActiveTool<CGingivaPressureDlg>(run);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "Gingiva Pressure");
    auto* slider = ControlOf<QSlider>(*tool, IDC_GP_SLIDER);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 100);
    TypeAndEnter(*tool, IDC_GP_PRESSURE, "0.3");
    // The typed 0.3 moves the slider 60 steps up from 100, which fits 200 steps per unit of
    // pressure.
    EXPECT_EQ(slider->value(), 160);
    // The vertex moves along its normal by the pressure: with nx = 0.5, x would grow by 0.3 * 0.5
    // = 0.15. This is the opened scan itself, changed before OK.
    EXPECT_NEAR(scan->m_Points[9].x - before.x, 0.3f * before.nx, 1e-4f) << "the scan shows the pressure";

    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<CQNLObject*> adjusted = InGroup(run, "Adjusted");
    ASSERT_EQ(adjusted.size(), 1u);
    // The adjusted scan bears the same name as the opened one, so it is looked up by its group and
    // not by its name.
    EXPECT_EQ(adjusted[0]->GetName(), "lower_full_16k");
    ASSERT_TRUE(run.Choose("Undo Adjust Gingiva Pressure", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(InGroup(run, "Adjusted").empty());
    // Compared exactly and not within a tolerance: the scan must have its old coordinate back,
    // without a rounding error from moving it out and in again.
    EXPECT_EQ(scan->m_Points[9].x, before.x);
}

TEST(IntraoralToolsInProgram, ArchCurveTakesTheTypedLineLengthAndOkAddsTheJawCurve)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-arch-curve");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);

    ASSERT_TRUE(SendFrameCommand(33460));
    auto* tool = ActiveTool<CIOCreateCrvDlg>(run);
    ASSERT_NE(tool, nullptr);
    // The preview already stands when the tool opens, with 2 * (66 + 48) + 1 = 229 points.
    EXPECT_EQ(tool->m_Preview.GetNumPoints(), 2 * (66 + 48) + 1);
    TypeAndEnter(*tool, IDC_IOCRV_LINE_LENGTH, "20");
    // Enter alone rebuilds the preview: the length 20 gives 40, two per unit, while the 48 stays,
    // so 2 * (40 + 48) + 1 = 177 points. At the same ratio the 66 above belongs to a length of 33.
    EXPECT_EQ(tool->m_Preview.GetNumPoints(), 2 * (40 + 48) + 1);
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<CQNLObject*> created = InGroup(run, "Created");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->GetName(), "Jaw Curve");
    auto* curve = dynamic_cast<CObjPtCloud*>(created[0]);
    ASSERT_NE(curve, nullptr);
    // The curve must start at the height of the scan's first vertex, within 0.001.
    EXPECT_NEAR(curve->m_Points[0].z, scan->m_Points[0].z, 1e-3f);
    ASSERT_TRUE(run.Choose("Undo Create IO Curve", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(InGroup(run, "Created").empty());
}

// A click on OK while the line length holds text that is no number: the user reads the range,
// the edit shows the length in force again, and OK adds no curve; the tool stays open.
TEST(IntraoralToolsInProgram, ArchCurveRefusesTypedTextOnOkAndAddsNothing)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-arch-curve-refused");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_NE(OpenScanMesh(run, file, "upper_gap_16k"), nullptr);
    ASSERT_TRUE(SendFrameCommand(33460));
    auto* tool = ActiveTool<CIOCreateCrvDlg>(run);
    ASSERT_NE(tool, nullptr);
    auto* edit = ControlOf<QLineEdit>(*tool, IDC_IOCRV_LINE_LENGTH);
    ASSERT_NE(edit, nullptr);
    // The text of the length in force, copied before typing; every refused entry must bring it
    // back, so each round starts from the same value.
    const QString shown = edit->text();
    // Three ways to fail: no number at all, a word that many parsers accept as a number though it
    // compares false with both bounds, and a number below the range.
    for (const char* typed : {"abc", "nan", "-1"}) {
        SCOPED_TRACE(typed);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        std::string message;
        // Set up before the click, because a modal box holds the click on OK until it is answered.
        // The message is new in each round, so it stays empty and fails the comparison if no box
        // appears.
        WhenModalShown([&message](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            message = box->text().toStdString();
            box->accept();
        });
        // Enter was not pressed, so OK itself meets the text that has not been taken yet.
        QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(message, "Please enter a number between 0 and 1000.");
        EXPECT_EQ(ActiveTool<CIOCreateCrvDlg>(run), tool) << "the tool stays open";
        EXPECT_EQ(edit->text(), shown);
        EXPECT_TRUE(InGroup(run, "Created").empty()) << "OK added no curve";
    }
}

TEST(IntraoralToolsInProgram, FeaturePointsAndAPositioningErrorThroughTheirDialogs)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-io-features");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);

    // "Calculate Feature Points" keeps the scan ("Keep old data" starts ticked).
    bool answered = false;
    // Registered before the command is sent: the dialog is answered while the command runs, so the
    // flag can be checked as soon as the call returns.
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Calculate Feature Points");
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->IsDlgButtonChecked(1015), 1);
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDOK), Qt::LeftButton);
        answered = true;
    });
    ASSERT_TRUE(SendFrameCommand(33295));
    ASSERT_TRUE(answered);
    const std::vector<CQNLObject*> convex = InGroup(run, "Convex Features");
    // An ASSERT, because the first entry is used as the point cloud for the second half of the
    // test.
    ASSERT_EQ(convex.size(), 1u);
    EXPECT_EQ(InGroup(run, "Concave Features").size(), 1u);
    EXPECT_NE(run.Doc().m_Objects.FindByName("upper_ios_100k", 1), nullptr);

    // "Add Positioning Error" on the convex features, the only point list: it is replaced by a
    // moved copy.
    auto* features = static_cast<CObjPtCloud*>(convex[0]);
    const CQNLPt first = features->m_Points[0];
    answered = false;
    // This waits for the dialog with the error's bounds, which comes only after OK in the
    // selection dialog. The selection dialog does not hold up the command, so the test can work on
    // it directly.
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Add Positioning Error");
        CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetDlgItemText(1624), "20");
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDOK), Qt::LeftButton);
        answered = true;
    });
    // Both feature clouds are point lists: the user chooses the convex one in the selection
    // dialog, then confirms the error's bounds.
    ASSERT_TRUE(SendFrameCommand(33591));
    CObjectSelectionDlg* choose = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(choose, nullptr);
    auto* list = ControlOf<QListWidget>(*choose, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The row is found by its text, so the order of the two entries does not matter. The click
    // goes to the list's viewport, whose coordinates visualItemRect uses.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().contains("Convex"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(row)).center());
    // Makes sure that the click chose the convex cloud and nothing else before OK passes the
    // choice on.
    ASSERT_EQ(choose->GetChosenObjects(), std::vector<CQNLObject*>{features});
    QTest::mouseClick(ControlOf<QPushButton>(*choose, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    const std::vector<CQNLObject*> positioned = InGroup(run, "Positioned");
    ASSERT_EQ(positioned.size(), 1u);
    EXPECT_EQ(InGroup(run, "Convex Features").size(), 0u) << "the moved copy replaced the cloud";
    ASSERT_TRUE(run.Choose("Undo Add Positioning Error", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(InGroup(run, "Positioned").empty());
    // Read through the pointer from before the command: the replaced cloud must have outlived its
    // removal from the document, with its first point where it was.
    EXPECT_EQ(features->m_Points[0].x, first.x);
}
