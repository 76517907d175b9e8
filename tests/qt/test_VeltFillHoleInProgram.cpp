// The Velt manual fill-hole tool in the real program under Xvfb: the points of a real arch scan
// with a disc of them taken away, "Fill Hole1" (33148) sent through the frame's command route,
// the hole's border picked in the view with SHIFT and the left button, OK; the meshed scan then
// stands in the cloud's place in "Meshed" with that hole closed, and Undo brings the cloud back.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/qt/CQtDialogPeer.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/MeshBorders.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/TestSupport.h"
#include "tools/scanmodules/CVeltFillHoleDlg.h"

namespace {

float Distance2(const CQNLPt& a, const CQNLPt& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

} // namespace

TEST(VeltFillHoleInProgram, PickedBorderOfARealScanIsFilled)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-velt-fill-hole");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CObjTriMesh* scan = OpenScanMesh(run, file, "upper_gap_16k");
    ASSERT_NE(scan, nullptr);
    scan->CalcNormals();

    // The scan's points without a disc of 2 mm about a vertex well inside the scan, with the
    // scan's outward normals, as a merged Velt cloud is.
    const std::vector<int> centres = VerticesAwayFromBorder(*scan, 1, 12);
    ASSERT_EQ(centres.size(), 1u);
    const CQNLPt centre = scan->m_Points[static_cast<size_t>(centres[0])];
    auto* cloud = new CObjPtCloud;
    for (const CQNLPt& p : scan->m_Points)
        if (Distance2(p, centre) > 4.0f) {
            CQNLPt q = p;
            q.state = 100;
            cloud->AddPoint(q);
        }
    cloud->m_bHasNormals = true;
    cloud->CalcBoundingBox();
    cloud->SetName("Cloud");
    cloud->SetDisplayMode(CQNLObject::kPoints);
    run.Doc().AddObject(nullptr, cloud, 0);
    scan->SetVisible(0);
    QnlGetApp()->m_VeltOptions.EnlHoles = 0.0f;

    // The cloud is the only point list: the command takes it at once.
    ASSERT_TRUE(SendFrameCommand(33148));
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto& view = *dynamic_cast<CQNLView*>(pane->Client());
    auto* tool = dynamic_cast<CVeltFillHoleDlg*>(view.GetActiveElement());
    ASSERT_NE(tool, nullptr);
    QWidget* window = QnlQtDialogPeer(*tool)->Window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Fill Holes");
    ASSERT_EQ(tool->m_nActive, 1) << "the cloud was meshed";
    EXPECT_EQ(cloud->IsVisible(), 0);
    auto* list = ControlOf<QListWidget>(*tool, CVeltFillHoleDlg::IDC_HOLE_LIST);
    ASSERT_NE(list, nullptr);
    const int holes = list->count();
    ASSERT_GE(holes, 2);

    // The listed hole whose border comes nearest to the disc's centre.
    int hole = -1;
    float nearest = 1e30f;
    for (int h = 0; h + 1 < tool->m_FillHoles.GetNumHoles(); ++h)
        for (const CQNLPt& p : tool->m_FillHoles.GetBorder(h)->m_Points)
            if (Distance2(p, centre) < nearest)
                nearest = Distance2(p, centre), hole = h;
    ASSERT_GE(hole, 0);
    ASSERT_LT(nearest, 9.0f) << "the disc left a hole";
    CObjPtCloud* border = tool->m_FillHoles.GetBorder(hole);
    const int meshBorders = CountBorders(*tool->m_pMeshed);

    // The user looks at the mesh and picks the hole's border.
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
    ShiftClick(pane, PixelOf(view, border->m_Points.front()));
    QApplication::processEvents();
    ASSERT_NE(tool->m_FillHoles.GetPatch(hole), nullptr) << "the picked hole was filled";
    EXPECT_EQ(list->count(), holes - 1);
    ASSERT_EQ(tool->m_Patches.size(), 1u);
    for (int entry = 0; entry < list->count(); ++entry)
        EXPECT_NE(tool->GetItemData(CVeltFillHoleDlg::IDC_HOLE_LIST, entry), hole);

    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view.GetActiveElement(), nullptr) << "OK ends the tool";
    CObjTriMesh* meshed = nullptr;
    for (CQNLObject* o : DocumentObjects(run.Doc()))
        if (o->GetGroupName() == "Meshed")
            meshed = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(meshed, nullptr);
    EXPECT_EQ(meshed->GetName(), "Cloud");
    EXPECT_EQ(CountBorders(*meshed), meshBorders - 1) << "the picked hole closed, the others stay";

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    EXPECT_NE(std::find(objects.begin(), objects.end(), cloud), objects.end());
    EXPECT_EQ(cloud->IsVisible(), 1);
}
