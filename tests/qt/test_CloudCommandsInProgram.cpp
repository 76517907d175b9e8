// The point-cloud toolbox commands in the real program with its Qt windows, on a real scan: the
// command starts the way a menu entry starts it (the object-selection dialog asks for the
// objects), the user picks the scan in the list and presses OK, answers the command's own
// parameter dialog by its controls, and Edit > Undo brings the source back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/filters/CEditRemoveOutliersDlg.h"
#include "tools/reduction/CEditSpaceSamplingDlg.h"

namespace {

class CloudCommandsInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path folder =
            TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetQnlProfilePath(folder / "Casting.ini");
        QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
        QnlProfile().WriteProfileString("Settings", "ArchivePath", (folder / "orders").string());
        std::filesystem::create_directories(folder / "orders");
    }

    // Starts the command on objects of the types as its menu entry does: with one candidate the
    // command runs on it at once, otherwise the selection dialog asks, the user picks the entry
    // in its list and presses OK. answer runs on the command's parameter dialog (title).
    void RunOn(CProgramRun& run, int command, const std::vector<int>& types, const std::string& entry,
               const char* title, std::function<void(CQNLDialog&)> answer)
    {
        // The selection dialog is itself modal while it is open: wait for the command's own.
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (answered || !modal || !modal->isVisible() || modal->windowTitle() != title)
                return;
            answered = true;
            CQNLDialog* dialog = QnlQtDialogOfWindow(modal);
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            if (QApplication::activeModalWidget() == modal) {
                ADD_FAILURE() << "the parameter dialog stayed open";
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        poll.start(20);
        std::vector<CQNLObject*> candidates;
        run.Doc().CollectByTypeList(types, candidates);
        run.Doc().StartSelection("Select objects", candidates, command, 1, 0);
        if (CObjectSelectionDlg* selection = CObjectSelectionDlg::GetOpenDialog()) {
            m_bListed = true;
            auto* list = ControlOf<QListWidget>(*selection, IDC_SEL_LIST);
            ASSERT_NE(list, nullptr);
            const auto found = list->findItems(QString::fromStdString(entry), Qt::MatchStartsWith);
            ASSERT_EQ(found.size(), 1) << entry;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(found[0]).center());
            QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
        }
        for (int i = 0; i < 200 && !answered; ++i)
            QTest::qWait(20);
        QApplication::processEvents();
        ASSERT_TRUE(answered) << "the parameter dialog appeared";
    }

    bool m_bListed = false;

    // Types the value into the edit the way the user does: select all, type.
    static void Type(CQNLDialog& dialog, int id, const char* text)
    {
        auto* edit = ControlOf<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

TEST_F(CloudCommandsInProgram, RemoveOutliersAndSpaceSamplingOnARealScan)
{
    const std::string scanPath = SharedDataPath("dental/upper_ios_100k.ply");
    if (!std::filesystem::exists(scanPath))
        GTEST_SKIP() << "shared scan folder absent";
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.program->OpenFileByPath(scanPath));
    auto* scan = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("upper_ios_100k"));
    ASSERT_NE(scan, nullptr);
    const int triangles = scan->GetNumTriangles();

    // Remove Outliers on the scan: the largest part only (a negative minimum).
    CMonitorLogCapture log;
    RunOn(run, 33097, {15, 2}, "upper_ios_100k (Imported)", "Remove Outliers", [&](CQNLDialog& dlg) {
        Type(dlg, CEditRemoveOutliersDlg::IDC_MIN_SIZE, "-1");
        QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    });
    EXPECT_TRUE(log.Has("\n*** Removing outliers\n"));
    CQNLObject* cleaned = run.Doc().m_Objects.FindByName("upper_ios_100k");
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->GetGroupName(), "Outliers removed");
    auto* cleanedMesh = dynamic_cast<CObjTriMesh*>(cleaned);
    ASSERT_NE(cleanedMesh, nullptr);
    EXPECT_GT(cleanedMesh->GetNumTriangles(), triangles / 2) << "the arch is the largest part";
    EXPECT_LE(cleanedMesh->GetNumTriangles(), triangles);
    EXPECT_EQ(run.Doc().m_Objects.GetCount(), 1) << "the source went into the undo step";
    ASSERT_TRUE(run.Choose("Undo Remove Outliers", "&Edit")) << "the entry names the step";
    QApplication::processEvents();
    EXPECT_EQ(run.Doc().m_Objects.GetFirst(), scan) << "Undo brings the scan back";
    EXPECT_EQ(run.Doc().m_Objects.GetCount(), 1);

    // The scan's vertices as a cloud (as the mesh sampling commands leave them), thinned to
    // three average point distances with smoothing.
    CObjPtCloud* cloud = AddVertexCloud(run, *scan, "Scan points");
    const int points = cloud->GetNumPoints();
    // Clouds and meshes are offered: the selection dialog lists the scan and its points.
    m_bListed = false;
    RunOn(run, 33124, {17, 1, 15, 2}, "Scan points", "Space Sampling", [&](CQNLDialog& dlg) {
        Type(dlg, CEditSpaceSamplingDlg::IDC_SAMPLE_RADIUS, "3.0");
        auto* smoothing = ControlOf<QCheckBox>(dlg, CEditSpaceSamplingDlg::IDC_SMOOTHING);
        ASSERT_NE(smoothing, nullptr);
        EXPECT_TRUE(smoothing->isChecked());
        QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    });
    EXPECT_TRUE(m_bListed) << "two candidates: the user chose in the list";
    auto* sampled = dynamic_cast<CObjPtCloud*>(run.Doc().m_Objects.FindByName("Scan points"));
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(sampled->GetGroupName(), "Space sampled");
    EXPECT_GT(sampled->GetNumPoints(), points / 30);
    EXPECT_LT(sampled->GetNumPoints(), points / 4);
    EXPECT_TRUE(log.Has("Sample factor = 3.000000, sampling " + std::to_string(points) + " -> " +
                        std::to_string(sampled->GetNumPoints()) + " pts"))
        << log.Text();
    ASSERT_TRUE(run.Choose("Undo Space Sampling", "&Edit"));
    QApplication::processEvents();
    EXPECT_NE(run.Doc().m_Objects.FindByName("Scan points"), nullptr);
    EXPECT_EQ(dynamic_cast<CObjPtCloud*>(run.Doc().m_Objects.FindByName("Scan points"))->GetNumPoints(), points);
}
