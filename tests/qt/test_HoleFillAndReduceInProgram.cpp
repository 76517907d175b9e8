// "Fill Holes" and "Reduce Mesh" in the real program with their Qt windows, on a real scan with
// holes punched into it: the filled scan replaces the original in group "Holes filled" with
// those holes closed, then the reduction's dialog is answered on its widgets and the reduced
// scan comes in group "Reduced" with the typed number of triangles.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/TestSupport.h"
#include "tools/reduction/CReduceMeshDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// Walks the whole document list, so `objects` ends up as the count of everything in it, not just
// of the group; callers use that to see that the source mesh has left. With several matches the
// last one wins, and a last match that is no triangle mesh gives null.
CObjTriMesh* InGroup(CQNLDoc& doc, const char* group, int& objects)
{
    CObjTriMesh* found = nullptr;
    objects = 0;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext(), ++objects)
        if (o->GetGroupName() == group)
            found = dynamic_cast<CObjTriMesh*>(o);
    return found;
}

} // namespace

TEST(HoleFillAndReduceInProgram, FillsThenReducesAScan)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-holefill-reduce");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    // The scan is open at its base, so the census starts above zero; this count is the baseline
    // the filled mesh must return to.
    const int openBefore = CountEdges(*scan).open;
    PunchHoles(*scan, VerticesAwayFromBorder(*scan, 3));
    scan->UpdateEdges();
    // Without this check the later comparison with openBefore would also pass if no hole had been
    // punched.
    ASSERT_GT(CountEdges(*scan).open, openBefore);

    bool answered = false;
    // The answer is set up before the command is sent, because the command runs the modal dialog
    // before it returns. A failed ASSERT in here leaves only the lambda; `answered` then stays
    // false and stops the test outside.
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Fill Holes Automated");
        auto* value = ControlOf<QLineEdit>(*dlg, CSingleParamInputDlg::IDC_VALUE);
        ASSERT_NE(value, nullptr);
        value->setFocus();
        // Selecting the old text first makes the typed digit replace the preset value instead of
        // being added to it.
        value->selectAll();
        QTest::keyClicks(value, "5");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, 33279, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    int objects = 0;
    CObjTriMesh* filled = InGroup(run.Doc(), "Holes filled", objects);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(objects, 1) << "the scan moved into the undo step";
    EXPECT_EQ(CountEdges(*filled).open, openBefore) << "the punched holes closed, the base stays open";

    // Reset, or the first dialog's true would hide a reduction dialog that never came up.
    answered = false;
    const int count = filled->GetNumTriangles();
    WhenModalShown([&answered, count](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Reduce Mesh");
        auto* of = ControlOf<QLabel>(*dlg, CReduceMeshDlg::IDC_OF_COUNT);
        ASSERT_NE(of, nullptr);
        EXPECT_EQ(of->text().toStdString(), "of " + std::to_string(count));
        auto* number = ControlOf<QLineEdit>(*dlg, CReduceMeshDlg::IDC_TRIANGLES);
        ASSERT_NE(number, nullptr);
        // The preset target is a quarter of the triangles in integer division: 30003 would show
        // 7500.
        EXPECT_EQ(number->text().toStdString(), std::to_string(count / 4));
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, "2000");
        QTest::mouseClick(ControlOf<QRadioButton>(*dlg, CReduceMeshDlg::IDC_OPTIMIZED_QEM), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, 33216, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    CObjTriMesh* reduced = InGroup(run.Doc(), "Reduced", objects);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(objects, 1);
    // The result may fall up to three triangles short of the typed 2000 but must not exceed it.
    EXPECT_LE(reduced->GetNumTriangles(), 2000);
    EXPECT_GE(reduced->GetNumTriangles(), 1997);
    const EdgeCensus e = CountEdges(*reduced);
    EXPECT_EQ(e.nonManifold, 0);
    EXPECT_EQ(e.inconsistent, 0);

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    // One undo takes back the reduction alone. The pointer comparison shows that the same filled
    // mesh object returns, not a copy.
    EXPECT_EQ(run.Doc().m_Objects.GetFirst(), filled);
}
