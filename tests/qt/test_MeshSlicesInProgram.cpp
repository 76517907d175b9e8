// "Mesh Slices" in the real program: a stump's point cloud is meshed slice by slice from its
// line; in the move-point tool the user picks a line point with SHIFT and a click and drags it
// with SHIFT and the right button up its slice, the two strips at that slice are meshed again at once, and
// Edit > Undo brings the meshing back as it was.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/document/CQNLDocCommandSupport.h"
#include "app/view/CQNLView.h"
#include "meshing/CStructuredTriangulation.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "tests/meshing/tesk/StumpFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/framework/CMovePLPointDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// The triangles the strips of the indices have: pA + pB + 1 per slice pair.
int StripTriangles(const std::vector<int>& indices)
{
    int count = 0;
    for (size_t i = 0; i < indices.size(); ++i)
        count += indices[i] + indices[(i + 1) % indices.size()] + 1;
    return count;
}

} // namespace

TEST(MeshSlicesInProgram, StumpSlicesAreMeshedAndADraggedLinePointRemeshesItsStrips)
{
    UseFreshSettings("qt-mesh-slices", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    const StumpShape shape{0.0f, 0.0f, {0, 0, 0}, 0.01f, 0.1f};
    CTesk_PointCloud points(true);
    BuildStump(shape, points);
    auto* stump = new CObjPointCloud(0, true);
    for (const CTesk_Point* p : points.GetPoints())
        stump->AddPoint(p->x, p->y, p->z);
    stump->SetName("stump");
    stump->CalcBoundingBox();
    run.Doc().AddObject(nullptr, stump, 0);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kAbove);
    ASSERT_NE(view, nullptr);

    bool answered = false;
    WhenModalShown([&answered](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Mesh Slices (Vusk)");
        auto* value = ControlOf<QLineEdit>(*dlg, CSingleParamInputDlg::IDC_VALUE);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text().toStdString().rfind("200", 0), 0u) << value->text().toStdString();
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, "60");
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
        answered = true;
    });
    run.Doc().SetupCommandByTypes("Select Point Cloud", {CQNLObject::kPointCloud}, 32935, -1);
    ASSERT_TRUE(answered);
    QApplication::processEvents();
    auto* tool = dynamic_cast<CMovePLPointDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr) << "the move-point tool follows the meshing";
    CObjTriangCloud* meshed = tool->m_pResult;
    ASSERT_NE(meshed, nullptr);
    EXPECT_EQ(meshed->GetGroupName(), "Meshed");
    const CStructuredTriangulation& t = *tool->m_pTriangulation;
    ASSERT_EQ(t.m_Slices.size(), 60u);
    const std::vector<int> found = t.m_PLIndices;
    const int before = meshed->GetNumTriangles();
    EXPECT_EQ(before, StripTriangles(found));

    // Seen from above the line is the stump's outline; slice 0's line point is picked and
    // dragged half way towards the axis, up the slice.
    view->Redraw();
    QApplication::processEvents();
    const CQNLPoint* linePoint = t.m_Slices[0]->GetPoint(found[0]);
    const QPoint at = PixelOf(*view, linePoint->x, linePoint->y, linePoint->z);
    const QPoint axis = PixelOf(*view, t.m_vAxisPoint);
    ShiftClick(pane, at);
    ASSERT_EQ(tool->m_nPickedSlice, 0);
    DragInPane(pane, at, at + (axis - at) / 4, Qt::RightButton, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_LT(t.m_PLIndices[0], found[0]) << "the line point moved up its slice";
    EXPECT_EQ(t.m_MeshedPLIndices, t.m_PLIndices);
    EXPECT_EQ(meshed->GetNumTriangles(), StripTriangles(t.m_PLIndices));
    EXPECT_NE(meshed->GetNumTriangles(), before);

    QTest::keyClick(pane, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    CObjTriangCloud* restored = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (auto* cloud = dynamic_cast<CObjTriangCloud*>(o))
            restored = cloud;
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetNumTriangles(), before) << "Undo brings back the meshing before the drag";
}
