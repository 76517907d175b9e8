// "Detect Lines" and "Cylinder Detection" in the real program with its Qt windows: each runs on
// the only candidate cloud at once, its dialog is answered on its controls, the results appear
// beside the cloud in their groups, and Edit > Undo takes them away.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <filesystem>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjLine.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/detection/CFitDetectCylinderDlg.h"
#include "tools/detection/CFitDetectLineDlg.h"

// Checks the detection commands from start to Undo, including cancelling and failing. Each test
// puts a cloud into the document, notes the object list, queues answers for the coming modal
// dialogs and then calls SetupCommandByTypes, which returns after those dialogs are closed.
// Results are found by numbered group names counted from 1. The noted list is the measure for
// Undo, for Cancel and for failures alike: the same pointers in the same order.
TEST(DetectionCommandsInProgram, DetectLinesOnRowsOfPoints)
{
    UseFreshSettings("qt-detect-lines");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    // Three parallel rows of 40 points 0.5 apart, 5 mm from each other.
    auto* rows = new CObjPtCloud;
    // The rows lie at y = 0, 5 and 10, and each runs from x = 0 to 19.5.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 40; ++i) {
            CQNLPt p;
            // The ripple in z is at most 0.01, well below the preset deviation of 0.3, so a row
            // still counts as a line, while the 5 mm gaps keep the rows apart.
            p.x = 0.5f * i, p.y = 5.0f * r, p.z = 0.01f * std::sin(1.3f * i);
            rows->AddPoint(p);
        }
    // Computed after the last point, so that the box covers all 120 points.
    rows->CalcBoundingBox();
    rows->SetName("Rows");
    run.Doc().AddObject(nullptr, rows, 0);
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Detect Line");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* points = ControlOf<QLineEdit>(*dlg, CFitDetectLineDlg::IDC_MIN_POINTS);
        auto* deviation = ControlOf<QLineEdit>(*dlg, CFitDetectLineDlg::IDC_MAX_DEVIATION);
        auto* keep = ControlOf<QCheckBox>(*dlg, CFitDetectLineDlg::IDC_KEEP_OLD_DATA);
        ASSERT_TRUE(points && deviation && keep);
        // The presets are read before anything is typed; the deviation and the keep box then stay
        // as they are.
        EXPECT_EQ(points->text().toInt(), 10);
        EXPECT_FLOAT_EQ(deviation->text().toFloat(), 0.3f);
        EXPECT_TRUE(keep->isChecked());
        points->setFocus();
        // Without the selection the typed digits would join the preset 10 instead of replacing it.
        points->selectAll();
        // 20 is still below the 40 points of a row, so all three rows qualify.
        QTest::keyClicks(points, "20");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    // The handler has to be waiting by now: the dialog opens and closes within this call, and the
    // flag is checked directly after it.
    run.Doc().SetupCommandByTypes("Select Point Cloud", {1}, 33337, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    for (int m = 1; m <= 3; ++m) {
        const auto regions = ObjectsInGroup(run.Doc(), "Region cloud " + std::to_string(m));
        const auto lines = ObjectsInGroup(run.Doc(), "Detected line " + std::to_string(m));
        // The region cloud and the line of one detection share the number m. The sizes are
        // asserted because the first entry is used below.
        ASSERT_EQ(regions.size(), 1u) << m;
        ASSERT_EQ(lines.size(), 1u) << m;
        EXPECT_EQ(lines[0]->GetDisplayMode(), CQNLObject::kPolyline);
        float s[3], e[3];
        auto* line = dynamic_cast<CObjLine*>(lines[0]);
        ASSERT_NE(line, nullptr);
        line->GetStartPoint(s[0], s[1], s[2]);
        line->GetEndPoint(e[0], e[1], e[2]);
        // 40 points have 39 gaps of 0.5, which gives 19.5. The absolute value is taken because the
        // line may run in either direction along x.
        EXPECT_NEAR(std::fabs(e[0] - s[0]), 19.5f, 0.05f);
    }
    EXPECT_NE(run.Doc().m_Objects.FindByName("Rows"), nullptr) << "kept";
    ASSERT_TRUE(run.Choose("Undo Detect Lines", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
}

// The first run is cancelled and the second accepted on the same cloud, so the second also shows
// that cancelling left the command usable.
TEST(DetectionCommandsInProgram, CylinderDetectionOnAScanCloud)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-detect-cylinder");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);
    CObjPtCloud* cloud = AddVertexCloud(run, *scan, "Scan points");
    // Noted after both the scan and its vertex cloud are in, so both belong to the state that
    // Cancel and Undo must return to.
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    // Each call opens a new dialog and needs its own handler queued just before it.
    auto start = [&run] { run.Doc().SetupCommandByTypes("Select Point Cloud", {17, 1}, 32962, -1); };

    // Cancel changes nothing and starts no undo step.
    bool cancelled = false;
    WhenModalShown([&cancelled](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDCANCEL), Qt::LeftButton);
        cancelled = true;
    });
    start();
    ASSERT_TRUE(cancelled);
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
    // Choose must fail here, because a cancelled run may not leave an entry of this name in the
    // menu.
    EXPECT_FALSE(run.Choose("Undo Detect Cylinder", "&Edit"));

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Automated Cylinder Detection");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        auto* radius = ControlOf<QLineEdit>(*dlg, CFitDetectCylinderDlg::IDC_SEARCH_RADIUS);
        ASSERT_NE(radius, nullptr);
        EXPECT_FLOAT_EQ(radius->text().toFloat(), 3.5f);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    start();
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    // Every curvature peak leaves its hidden band cloud, as a point list for a point list; any
    // cylinder found is red and has a hidden fit cloud.
    const auto bands = ObjectsInGroup(run.Doc(), "Maximum 1");
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NE(dynamic_cast<CObjPtCloud*>(bands[0]), nullptr);
    EXPECT_EQ(bands[0]->IsVisible(), 0);
    // Stops at the first missing number: with two cylinders it checks 1 and 2 and ends at 3. A
    // scan without any cylinder passes as well, since the test does not fix how many are found.
    for (int k = 1; !ObjectsInGroup(run.Doc(), "Detected cylinder " + std::to_string(k)).empty(); ++k) {
        EXPECT_EQ(ObjectsInGroup(run.Doc(), "Detected cylinder " + std::to_string(k))[0]->GetColor(), 255);
        EXPECT_EQ(ObjectsInGroup(run.Doc(), "FitCloud " + std::to_string(k)).size(), 1u);
    }
    // The source cloud stays shown, unlike the helper clouds made from it.
    EXPECT_EQ(cloud->IsVisible(), 1);
    ASSERT_TRUE(run.Choose("Undo Detect Cylinder", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentObjects(run.Doc()), before);
}

TEST(DetectionCommandsInProgram, FailuresAreToldAndChangeNothing)
{
    UseFreshSettings("qt-detection-failures");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    // One row of points: no triangle for a border (every one too obtuse) and a single line.
    auto* row = new CObjPtCloud;
    for (int i = 0; i < 40; ++i) {
        CQNLPt p;
        p.x = 0.5f * i;
        row->AddPoint(p);
    }
    row->CalcBoundingBox();
    row->SetName("Row");
    run.Doc().AddObject(nullptr, row, 0);
    const std::vector<CQNLObject*> before = DocumentObjects(run.Doc());
    struct Case {
        int command;
        const char* message;
    };
    // Both commands run on the same row, so the second case relies on the first having left the
    // document unchanged.
    for (const Case& c : {Case{33223, "Error finding border"}, Case{33337, "Cloud 0: detection failed"}}) {
        SCOPED_TRACE(c.command);
        std::string told;
        // Two dialogs follow each other, so the handlers are nested. The inner one is queued
        // before OK is clicked, because that click can bring up the message box at once.
        WhenModalShown([&told](QWidget* dialog) {
            // The parameter dialog with its presets, then the message about the cloud.
            WhenModalShown([&told](QWidget* modal) {
                // The cast gives null for any other kind of dialog, so a second parameter dialog
                // would not pass for the message.
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                told = box->text().toStdString();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            });
            CQNLDialog* dlg = QnlQtDialogOfWindow(dialog);
            ASSERT_NE(dlg, nullptr);
            QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        });
        run.Doc().SetupCommandByTypes("Select Point Cloud", {1}, c.command, -1);
        QApplication::processEvents();
        // If no message box came up, the text is still empty and the comparison fails.
        EXPECT_EQ(told, c.message);
        EXPECT_EQ(DocumentObjects(run.Doc()), before);
    }
}
