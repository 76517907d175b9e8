// Move Points opened through its dispatcher row and driven by left-button presses and drags in
// the view: a press grabs the nearest point of an indexed point cloud or a triangulated cloud
// (meshes and point lists are passed over), the drag moves it in the screen plane through the
// grab, the box follows, and one undo step brings the session's clouds back. ESC ends it.
#include "tests/app/ViewTestSupport.h"

#include <array>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLUndo.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CEditMovePointDlg.h"

namespace {

constexpr unsigned kLeft = 1;

class MovePointsTool : public ViewFixture {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 200; }

    CEditMovePointDlg* Open()
    {
        Doc().m_Selection1 = {Doc().m_Objects.GetFirst()};
        Doc().m_nPendingCommand = 32908;
        Doc().ExecutePendingCommand();
        return dynamic_cast<CEditMovePointDlg*>(View().GetActiveElement());
    }
    CObjPointCloud* AddCloud(const char* name, std::initializer_list<std::array<float, 3>> points)
    {
        auto* cloud = new CObjPointCloud(0, true);
        for (const auto& p : points)
            cloud->AddPoint(p[0], p[1], p[2]);
        cloud->CalcBoundingBox();
        cloud->SetName(name);
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // A unit square mesh at z = 0.
    CObjTriMesh* AddSheet()
    {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, 1, 1);
        mesh->SetName("Mesh");
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    void Pixel(float x, float y, float z, int& wx, int& wy)
    {
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(x, y, z, wx, wy);
    }
    // Press at (x0, y0), drag in two moves to (x1, y1), release there.
    void Drag(int x0, int y0, int x1, int y1)
    {
        View().OnLButtonDown(x0, y0, kLeft);
        View().OnMouseMove((x0 + x1) / 2, (y0 + y1) / 2, kLeft);
        View().OnMouseMove(x1, y1, kLeft);
        View().OnLButtonUp(x1, y1, 0);
    }
    std::string Status() { return HeadlessUI().m_StatusText[0]; }
    CQNLObject* Named(const std::string& name)
    {
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetName() == name)
                return o;
        return nullptr;
    }
};

TEST_F(MovePointsTool, DragMovesTheNearestCloudPointInTheScreenPlaneUnderOneUndoStep)
{
    if (!HasGL())
        GTEST_SKIP() << "no OpenGL context";
    CObjPointCloud* cloud = AddCloud("Cloud", {{0, 0, 0}, {1, 0, 0}, {0, 4, 0}, {4, 4, 2}});
    Fit();
    CEditMovePointDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 357);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateRectangle);
    EXPECT_EQ(Status(), CEditMovePointDlg::kHint);
    EXPECT_EQ(Doc().m_nToolActive, 1);

    int x0, y0, x1, y1;
    Pixel(4, 4, 2, x0, y0);
    Pixel(2, 4, 2, x1, y1);
    View().OnLButtonDown(x0 + 2, y0 + 1, kLeft);
    EXPECT_EQ(tool->m_pGrabbed, cloud);
    EXPECT_EQ(tool->m_nGrabbed, 3);
    EXPECT_EQ(Status(), "(4.000000 / 4.000000 / 2.000000)");
    View().OnMouseMove(x0, y0, kLeft);
    View().OnMouseMove(x1, y1, kLeft);
    EXPECT_EQ(Status().rfind("(2.0", 0), 0u) << Status();
    View().OnLButtonUp(x1, y1, 0);
    EXPECT_EQ(Status(), CEditMovePointDlg::kHint) << "the release puts the hint back";

    // The cloud in the document is now a copy with the point moved in the plane z = 2; the
    // original (untouched) waits in the undo step.
    auto* moved = dynamic_cast<CObjPointCloud*>(Named("Cloud"));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, cloud);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_NEAR(moved->GetPoint(3)->x, 2.0f, 0.1f);
    EXPECT_NEAR(moved->GetPoint(3)->y, 4.0f, 0.1f);
    EXPECT_NEAR(moved->GetPoint(3)->z, 2.0f, 1e-4f);
    EXPECT_EQ(cloud->GetPoint(3)->x, 4.0f);
    float box[6];
    moved->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[1], 2.0f, 0.1f) << "the box follows the moved point";
    std::string step;
    ASSERT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "Move Points");

    // A second drag of the same session moves the copy in place: still one step.
    Pixel(0, 4, 0, x0, y0);
    Pixel(0, 3, 0, x1, y1);
    Drag(x0, y0, x1, y1);
    EXPECT_EQ(Named("Cloud"), moved);
    EXPECT_NEAR(moved->GetPoint(2)->y, 3.0f, 0.1f);

    View().OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateNone);
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(Doc().m_nToolActive, 0);

    Doc().m_Undo.Undo();
    EXPECT_EQ(Named("Cloud"), cloud) << "Undo brings the cloud back as it was";
    EXPECT_EQ(cloud->GetPoint(2)->y, 4.0f);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
}

TEST_F(MovePointsTool, OnlyIndexedAndTriangulatedCloudsAreGrabbed)
{
    if (!HasGL())
        GTEST_SKIP() << "no OpenGL context";
    // A mesh and a point list lie right under the cursor; the triangulated cloud's vertex is
    // farther from the ray but the only one that can be grabbed.
    CObjTriMesh* mesh = AddSheet();
    auto* list = new CObjPtCloud;
    list->AddPoint(CQNLPt{0.5f, 0.5f, 0.0f});
    list->CalcBoundingBox();
    list->SetName("List");
    Doc().AddObject(nullptr, list, 0);
    auto* triang = new CObjTriangCloud(0, true);
    triang->AddNewPoint(3, 3, 0);
    triang->AddNewPoint(3, 2, 0);
    triang->CalcBoundingBox();
    triang->SetName("Triang");
    Doc().AddObject(nullptr, triang, 0);
    Fit();
    CEditMovePointDlg* tool = Open();
    ASSERT_NE(tool, nullptr);

    int x0, y0, x1, y1;
    Pixel(0.5f, 0.5f, 0, x0, y0);
    Pixel(3, 3, 0, x1, y1);
    View().OnLButtonDown(x0, y0, kLeft);
    EXPECT_EQ(tool->m_pGrabbed, triang);
    EXPECT_EQ(tool->m_nGrabbed, 1);
    View().OnMouseMove(x0 + 1, y0, kLeft);
    View().OnMouseMove(x1, y1, kLeft);
    View().OnLButtonUp(x1, y1, 0);
    auto* moved = dynamic_cast<CObjTriangCloud*>(Named("Triang"));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, triang);
    EXPECT_NEAR(moved->GetPoint(1)->x, 3.0f, 0.05f);
    EXPECT_NEAR(moved->GetPoint(1)->y, 3.0f, 0.05f);
    EXPECT_EQ(moved->GetPoint(0)->y, 3.0f);
    EXPECT_EQ(mesh->m_Points[0].x, 0.0f);
    EXPECT_EQ(list->m_Points[0].x, 0.5f);
    tool->OnCancel();
}

TEST_F(MovePointsTool, APressThatFindsNoCloudPointGrabsNothing)
{
    if (!HasGL())
        GTEST_SKIP() << "no OpenGL context";
    AddSheet();
    CObjPointCloud* hidden = AddCloud("Hidden", {{0.5f, 0.5f, 0}});
    hidden->SetVisible(0);
    Fit();
    CEditMovePointDlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    int x0, y0;
    Pixel(0.5f, 0.5f, 0, x0, y0);
    Drag(x0, y0, x0 + 20, y0 + 20);
    EXPECT_EQ(tool->m_pGrabbed, nullptr);
    EXPECT_EQ(hidden->GetPoint(0)->x, 0.5f) << "hidden clouds are not searched";
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "no undo step without a move";
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    tool->OnCancel();
}

} // namespace
