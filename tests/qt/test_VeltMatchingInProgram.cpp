// The Velt simultaneous matching in the real program with its Qt windows: a series of ten
// ".3d" shots of a real scan (tilts 10 to 65 all round, each pose off by about 1 degree and
// 0.3 mm) is read and placed by the poses in its files; the module's options (33170) get their
// Defaults; "Matching" (33154) goes through the main window's command route, all scans are
// chosen, "Match Scans" opens folded at the top right of the main window and is confirmed;
// the matched scans replace the shots within 0.05 mm of their true places and the two
// convergence windows show. And "Pre-Registrate" on one scan with its transform file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/program/CVeltOptionsDlg.h"
#include "app/view/ToolDialogPlacement.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanSeries.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"

using namespace velt_series;

TEST(VeltMatchingInProgram, OptionsDefaultsThenMatchingOfAShotSeries)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-velt-matching");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;

    // The series, shot and written as the scanner writes it, then read and placed.
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    std::vector<Shot> shots = ShootSeries(mesh, kTenPositions);
    const std::filesystem::path dir = TestTempDir("qt-velt-series");
    std::vector<Pose> written;
    for (size_t i = 0; i < shots.size(); ++i) {
        written.push_back(ErrorOf(static_cast<int>(i)).After(shots[i].pose));
        const std::string path = (dir / ("tilt_rot_" + std::to_string(i) + ".3d")).string();
        WriteShot(path, shots[i], written.back());
        auto* scan = new CObjPtCloud;
        ASSERT_TRUE(ReadPlacedShot(path, shots[i], *scan)) << path;
        scan->SetName("Shot " + std::to_string(i));
        scan->SetDisplayMode(CQNLObject::kPoints);
        run.Doc().AddObject(nullptr, scan, 0);
    }
    QApplication::processEvents();

    bool options = false;
    AnswerThenOk(options, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Options");
        QTest::mouseClick(ControlOf<QPushButton>(dlg, CVeltOptionsDlg::IDC_DEFAULTS), Qt::LeftButton);
    });
    ASSERT_TRUE(SendFrameCommand(33170)) << "the frame offers the options";
    WaitFor(options);
    ASSERT_TRUE(options);
    CQNLApp* app = QnlGetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->m_VeltOptions.ScanWidth, 800);
    EXPECT_FLOAT_EQ(app->m_VeltOptions.MergeRadius, 0.24f);
    EXPECT_EQ(app->m_VeltOptions.FastMatching, 0);

    bool matched = false;
    AnswerThenOk(matched, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Match Scans");
        int mainLeft, mainTop, mainRight, mainBottom, viewLeft, viewTop, viewRight, viewBottom;
        ASSERT_TRUE(QnlMainWindowScreenRect(mainLeft, mainTop, mainRight, mainBottom));
        ASSERT_TRUE(QnlActiveViewScreenRect(viewLeft, viewTop, viewRight, viewBottom));
        int left, top, right, bottom;
        dlg.GetWindowRect(left, top, right, bottom);
        EXPECT_EQ(right, mainRight - 3) << "3 pixels inside the main window's right edge";
        EXPECT_EQ(top, viewTop - 1) << "1 pixel above the view";
        EXPECT_EQ(ControlOf<QPushButton>(dlg, CVeltMatchingDlg::IDC_MORE_LESS)->text(), "More >>");
        EXPECT_EQ(dlg.GetDlgItemText(CVeltMatchingDlg::IDC_SAMPLE_SIZE), "300");
        EXPECT_EQ(dlg.GetDlgItemText(CVeltMatchingDlg::IDC_PRECISION), "6");
    });
    ASSERT_TRUE(SendFrameCommand(33154)) << "the frame offers the matching";
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << "ten scans: the user chooses";
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
    WaitFor(matched);
    ASSERT_TRUE(matched) << "the matching dialog appeared";
    QApplication::processEvents();

    std::vector<CObjPtCloud*> results;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Matched")
            results.push_back(dynamic_cast<CObjPtCloud*>(o));
    ASSERT_EQ(results.size(), shots.size());
    // Every shot within 0.05 mm RMS of its true place as seen from the reference shot 0.
    const Pose gauge = written[0].After(shots[0].pose.Inverse());
    for (size_t i = 0; i < shots.size(); ++i) {
        const CObjPtCloud* result = ShotNamed(results, i);
        ASSERT_NE(result, nullptr) << i;
        ASSERT_EQ(result->GetNumPoints(), shots[i].local.GetNumPoints());
        EXPECT_LT(RmsFromTruth(*result, shots[i].local, gauge.After(shots[i].pose)), 0.05) << "shot " << i;
    }

    // The two convergence windows, then closed by the user.
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith("Table Matching Convergence Level")) {
            ++windows;
            w->close();
        }
    EXPECT_EQ(windows, 2);
    QApplication::processEvents();
}

// "Pre-Registrate" (33162) in the real program: the lone scan is taken at once, the file dialog
// "Import Trafo" is answered with the scan's "*.bin" transform, the moved scan replaces it in
// "Pre-Registrated" with its position in the scan id, and Edit > Undo brings the source back.
TEST(VeltMatchingInProgram, PreRegistrationOfAScanByItsTransformFile)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-velt-preregistration");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    const Shot shot = std::move(ShootSeries(mesh, {{40, 72}}).front());
    auto* scan = new CObjPtCloud(shot.local);
    scan->SetName("tilt_40_rot_072");
    run.Doc().AddObject(nullptr, scan, 0);
    // The transform file: the rotation column by column, then the translation.
    const std::filesystem::path dir = TestTempDir("qt-velt-trafo");
    const std::string trafo = (dir / "tilt_40_rot_072.bin").string();
    std::vector<float> values;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            values.push_back(shot.pose.R[3 * r + c]);
    values.insert(values.end(), shot.pose.t, shot.pose.t + 3);
    velt_files::WriteBinaryTrafo(trafo, values);

    bool chosen = false;
    AnswerFileDialog(trafo, chosen);
    ASSERT_TRUE(SendFrameCommand(33162)) << "the frame offers the pre-registration";
    WaitFor(chosen);
    ASSERT_TRUE(chosen) << "the file dialog appeared";
    QApplication::processEvents();

    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u);
    auto* moved = dynamic_cast<CObjPtCloud*>(objects[0]);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, scan);
    EXPECT_EQ(moved->GetGroupName(), "Pre-Registrated");
    EXPECT_EQ(moved->GetName(), "tilt_40_rot_072");
    int tilt = 0, rotation = 0;
    CVeltTools::UnpackPosition(moved->m_nScanId, tilt, rotation);
    EXPECT_EQ(rotation, 72);
    EXPECT_EQ(tilt, 33) << "the elevation atan(sin 40) of the direction of tilt 40";
    float expected[3];
    shot.pose.Apply(&shot.local.m_Points[0].x, expected);
    EXPECT_NEAR(moved->m_Points[0].x, expected[0], 1e-3f);
    EXPECT_NEAR(moved->m_Points[0].z, expected[2], 1e-3f);

    ASSERT_TRUE(run.Choose("Undo Pre-Registration", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), (std::vector<CQNLObject*>{scan}));
}
