// 3D Modelling in the real program on a real scan: the command sent through the frame's command
// route on "lower_full_16k", the parameter dialog's OK, a SHIFT pick on the top of the scan, two
// wheel notches over the view, OK; the patch moved outward, and Undo brings the scan back.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>

#include "app/document/CQNLDocCommandSupport.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/modelling/C3DModelParamsDlg.h"
#include "tools/modelling/C3DModellingDlg.h"

TEST(FreeFormModellingInProgram, ThreeDModellingPushesAPatchOutAndUndoRestoresTheScan)
{
    const std::string lower = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-3d-modelling", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* scan = OpenScanMesh(run, lower, "lower_full_16k");
    ASSERT_NE(scan, nullptr);
    const int id = scan->GetId();
    const CObjTriMesh before(*scan);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kAbove);
    ASSERT_NE(view, nullptr);

    // 3D Modelling has no menu entry: it is sent as a command; the lone mesh is taken.
    ASSERT_TRUE(SendFrameCommand(33119));
    auto* params = dynamic_cast<C3DModelParamsDlg*>(QnlActiveElement());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetWindowText(), "3D Modeling");
    QTest::mouseClick(ControlOf<QPushButton>(*params, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    auto* tool = dynamic_cast<C3DModellingDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    ASSERT_FALSE(tool->GetObjects().empty());
    EXPECT_EQ(view->GetExcludedLabelId(), tool->GetObjects().front()->GetId()) << "the modelled mesh's label is hidden";

    // A SHIFT pick on the scan where the view looks straight down on it.
    float x0, x1, y0, y1, z0, z1;
    scan->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    float hit[3];
    CObjTriMesh probe(before);
    ASSERT_TRUE(SurfacePoint(probe, (x0 + x1) / 2, y0 + 0.2f * (y1 - y0), false, hit));
    const qreal ratio = pane->devicePixelRatioF();
    const QPoint at = PixelOf(*view, hit) * ratio;
    ShiftClick(pane, at);
    QApplication::processEvents();
    ASSERT_EQ(tool->m_nState, C3DModellingDlg::kModelling) << "the pick reached the tool";
    EXPECT_EQ(tool->m_fAmount, 0.0f);

    // Two notches forward: four positions up, + 0.08 of the maximum material.
    WheelInPane(pane, at, 120);
    WheelInPane(pane, at, 120);
    EXPECT_EQ(tool->GetPos(IDC_M3_MATERIAL_SLIDER), 46);
    EXPECT_NEAR(tool->m_fAmount, 0.08f * tool->m_fMaxMaterial, 1e-3f);
    const float amount = tool->m_fAmount;
    const float direction[3] = {tool->m_Direction[0], tool->m_Direction[1], tool->m_Direction[2]};
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(view->GetExcludedLabelId(), -1) << "OK shows the label again";

    auto* modeled = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByNameAndGroup("lower_full_16k", "Modeled"));
    ASSERT_NE(modeled, nullptr);
    ASSERT_EQ(modeled->GetNumPoints(), before.GetNumPoints());
    int moved = 0;
    float largest = 0.0f;
    for (int i = 0; i < modeled->GetNumPoints(); ++i) {
        const CQNLPt& a = before.m_Points[i];
        const CQNLPt& b = modeled->m_Points[i];
        const float along = (b.x - a.x) * direction[0] + (b.y - a.y) * direction[1] + (b.z - a.z) * direction[2];
        if (std::fabs(along) > 1e-6f) {
            ++moved;
            EXPECT_GT(along, 0.0f) << "vertex " << i << " moved outward";
            largest = std::max(largest, along);
        }
    }
    EXPECT_GT(moved, 10);
    EXPECT_NEAR(largest, amount, 0.01f * amount) << "the patch's core moved by the amount";
    EXPECT_EQ(doc.m_Objects.FindById(id), nullptr);
    std::string undo;
    EXPECT_TRUE(doc.OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo 3D Modelling\tCtrl+Z");

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    auto* back = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindById(id));
    ASSERT_NE(back, nullptr) << "the scan is back with its id";
    EXPECT_EQ(doc.m_Objects.FindByNameAndGroup("lower_full_16k", "Modeled"), nullptr);
    for (int i = 0; i < back->GetNumPoints(); i += 97)
        EXPECT_EQ(back->m_Points[i].z, before.m_Points[i].z);
}
