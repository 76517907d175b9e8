// The hole list tool in the real program on a real scan: "Fill Holes" sent through the frame's
// command route on the imported bunny scan, two holes filled from the tool's list widget and
// its "Fill Hole" button, OK, the open edges of the filled copy counted, then Undo.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "objects/CObjTriMesh.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tools/meshing/FillHoleDlg.h"

TEST(FillHoleListInProgram, FillsTwoHolesOfTheBunnyFromTheList)
{
    const std::string file = SharedDataPath("general/bunny_lowres.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-fillhole-list");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "bunny_lowres");
    ASSERT_NE(scan, nullptr);
    // The baseline is counted before the tool runs; the edge counts of the filled copy and of the
    // scan after Undo are both measured against it.
    const int openBefore = CountEdges(*scan).open;
    ASSERT_GT(openBefore, 0);

    ASSERT_TRUE(SendFrameCommand(33240));
    auto* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);
    auto* tool = dynamic_cast<FillHoleDlg*>(view->GetActiveElement());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*tool)->Window()->windowTitle(), "Fill Holes");
    auto* list = ControlOf<QListWidget>(*tool, FillHoleDlg::IDC_HOLE_LIST);
    auto* fill = ControlOf<QPushButton>(*tool, FillHoleDlg::IDC_FILL_HOLE);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(fill, nullptr);
    const int holes = list->count();
    // Row 1 is picked in both rounds and each fill takes one row away: with 3 holes the second
    // round still has 2 rows, so row 1 exists, and one hole is left open at the end.
    ASSERT_GE(holes, 3);

    int borderEdges = 0;
    for (int fills = 0; fills < 2; ++fills) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
        QApplication::processEvents();
        ASSERT_EQ(tool->GetCurSel(FillHoleDlg::IDC_HOLE_LIST), 1);
        // A closed border has as many edges as points, so its point count is the number of open
        // edges the fill should close. It is read before the button is pressed, while the selected
        // hole is still unfilled.
        borderEdges += dynamic_cast<CObjPtCloud*>(tool->GetObjects()[1])->GetNumPoints();
        QTest::mouseClick(fill, Qt::LeftButton);
        QApplication::processEvents();
        // With 5 holes the list must hold 4 rows after the first fill and 3 after the second.
        ASSERT_EQ(list->count(), holes - 1 - fills);
    }
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view->GetActiveElement(), nullptr);

    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u) << "the scan moved into the undo step";
    auto* filled = dynamic_cast<CObjTriMesh*>(objects.front());
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->GetGroupName(), "Filled");
    // Borders of 12 and 20 points, for example, must lower the open edge count by exactly 32.
    EXPECT_EQ(CountEdges(*filled).open, openBefore - borderEdges) << "the two holes closed, the others stay open";

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    // The comparison is by address: Undo has to return the same scan object, visible again and
    // with its holes open, not an equal copy.
    EXPECT_EQ(run.Doc().m_Objects.GetFirst(), scan);
    EXPECT_EQ(scan->IsVisible(), 1);
    EXPECT_EQ(CountEdges(*scan).open, openBefore);
}
