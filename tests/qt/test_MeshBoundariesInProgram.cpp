// "Get Mesh Boundaries" and "Collapse Mesh Edges" in the real program with its Qt windows, on
// a real scan: the scan is the only candidate, so each command runs on it at once; the loops
// appear beside the scan as closed coloured polylines, the collapse dialog is answered on its
// widgets, and Edit > Undo takes each result away.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "app/view/CQNLView.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

// Runs both commands on one scan in one document, so the collapse half relies on the first Undo
// having taken the loops out again. The reference loops come from calling CQNLMeshBoundaries
// directly and are matched with the command's loops by index, so the order must agree as well as
// the point counts.
TEST(MeshBoundariesInProgram, LoopsOfAScanAndTheEdgeCollapseWithUndo)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-mesh-boundaries");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    auto* scan = OpenScanMesh(run, file, "upper_ios_100k");
    ASSERT_NE(scan, nullptr);
    const int triangles = scan->GetNumTriangles();
    auto start = [&](int command) { run.Doc().SetupCommandByTypes("Select Mesh", {15, 2}, command, -1); };

    // The reference is computed on a copy, which leaves the document's scan untouched until the
    // command runs. The clouds it returns belong to the test and are deleted after the comparison.
    CObjTriMesh copy(*scan);
    std::vector<CObjPtCloud*> expected;
    CQNLMeshBoundaries().GetBoundaries(&copy, expected, true);
    start(33070);
    QApplication::processEvents();
    std::vector<CObjPtCloud*> loops;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (auto* loop = dynamic_cast<CObjPtCloud*>(o))
            loops.push_back(loop);
    // Must stop the test on a mismatch: the loop below uses the same index for both vectors.
    ASSERT_EQ(loops.size(), expected.size());
    size_t most = 0;
    for (size_t j = 0; j < loops.size(); ++j) {
        EXPECT_EQ(loops[j]->GetName(), "upper_ios_100k");
        EXPECT_EQ(loops[j]->GetGroupName(), "Boundary " + std::to_string(j));
        EXPECT_EQ(loops[j]->GetColor(), CQNLView::ColorFromIndex(static_cast<int>(j)));
        EXPECT_EQ(loops[j]->GetDisplayMode(), CQNLObject::kPolyline);
        EXPECT_TRUE(loops[j]->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
        EXPECT_EQ(loops[j]->m_Points.size(), expected[j]->m_Points.size());
        most = std::max(most, loops[j]->m_Points.size());
    }
    EXPECT_GT(most, 1000u) << "the scan's open base is one loop";
    for (CObjPtCloud* c : expected)
        delete c;
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    // Compares pointers, so the very same scan object has to remain, not an equal copy.
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan}) << "Undo takes the loops away";

    // "Collapse Mesh Edges": factor 0.8 on the border only, the scan replaced.
    bool answered = false;
    // Registered before the command starts, because the modal dialog holds up start() until it is
    // closed. A failed ASSERT in here leaves only the lambda; answered then stays false and stops
    // the test after start().
    WhenModalShown([&answered](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Collapse Mesh Edges");
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QLineEdit* length = ControlOf<QLineEdit>(*dlg, 1452);
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->text().toFloat(), 0.5f);
        length->setFocus();
        // With the old text selected, the typed keys replace 0.5 instead of being inserted into
        // it.
        length->selectAll();
        QTest::keyClicks(length, "0.8");
        QCheckBox* border = ControlOf<QCheckBox>(*dlg, 1453);
        ASSERT_NE(border, nullptr);
        // Clicks near the left end, on the indicator, since the middle of a wide check box can lie
        // beyond its label and do nothing.
        QTest::mouseClick(border, Qt::LeftButton, Qt::NoModifier, QPoint(6, border->height() / 2));
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    start(33251);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    const std::vector<CQNLObject*> after = DocumentObjects(run.Doc());
    ASSERT_EQ(after.size(), 1u) << "keep old data off: the scan is replaced";
    auto* collapsed = dynamic_cast<CObjTriMesh*>(after[0]);
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(collapsed->GetGroupName(), "Collapsed");
    EXPECT_LT(collapsed->GetNumTriangles(), triangles);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(DocumentObjects(run.Doc()), std::vector<CQNLObject*>{scan});
    // The pointer comparison alone would not notice a scan altered in place, so the triangle count
    // is compared too.
    EXPECT_EQ(scan->GetNumTriangles(), triangles);
}
