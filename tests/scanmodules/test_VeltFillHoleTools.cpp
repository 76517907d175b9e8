// The Velt fill-hole tools on a sphere cloud with a cap hole and an open base, opened through
// the dispatcher as the menu opens them: the automatic tool (362) by the area limit, the manual
// tool (360) through its list, its "Fill Hole" button and picks of the borders, the meshing
// failure that leaves only Cancel, and what OK and Cancel leave in the document.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tests/scanmodules/SphereCloud.h"
#include "tests/support/MeshBorders.h"
#include "tools/scanmodules/CVeltFillHoleAutoDlg.h"
#include "tools/scanmodules/CVeltFillHoleDlg.h"

namespace {

class VeltFillHoleTools : public ViewFixture {
protected:
    void TearDown() override
    {
        if (auto* tool = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            tool->DestroyWindow();
        ViewFixture::TearDown();
    }
    // A sphere of radius 5 without its cap above z = 4.3 and open below z = -3: two borders,
    // the cap hole the smaller one.
    CObjPtCloud* AddCappedSphere(int count = 8000)
    {
        auto* cloud = new CObjPtCloud;
        fixtures::MakeSphereCloud(cloud[0], 5.0f, count, [](const CQNLPt& p) { return p.z < 4.3f && p.z > -3.0f; });
        cloud->SetName("Scan");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    template <class Tool>
    Tool* Open(unsigned command, CQNLObject* cloud)
    {
        Doc().m_nPendingCommand = command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection({cloud});
        Doc().ExecutePendingCommand();
        return dynamic_cast<Tool*>(View().GetActiveElement());
    }
    std::vector<CQNLObject*> Objects()
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o);
        return out;
    }
    // The single mesh the document holds after OK, checked to be the stored result.
    CObjTriMesh* StoredMesh(CQNLObject* cloud)
    {
        const std::vector<CQNLObject*> objects = Objects();
        EXPECT_EQ(objects.size(), 1u) << "the mesh replaced the cloud";
        auto* mesh = objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(objects.front());
        if (!mesh)
            return nullptr;
        EXPECT_EQ(mesh->GetGroupName(), "Meshed");
        EXPECT_EQ(mesh->GetDisplayMode(), CQNLObject::kGouraud);
        std::string step;
        EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
        EXPECT_EQ(step, "Meshing");
        EXPECT_EQ(cloud->IsVisible(), 1) << "the cloud in the undo step is visible again";
        return mesh;
    }
};

} // namespace

TEST_F(VeltFillHoleTools, AutomaticToolFillsTheHolesBelowTheLimit)
{
    struct Case {
        float limit;
        int tried, filled;
    };
    // Limit 0 (options never confirmed) fills nothing; a limit far above every hole still
    // leaves the open base alone.
    for (const Case c : {Case{0.0f, 0, 0}, Case{1e6f, 1, 1}}) {
        SCOPED_TRACE(c.limit);
        Doc().m_Undo.Clear();
        App().m_VeltOptions.FillHoleLimit = c.limit;
        CObjPtCloud* cloud = AddCappedSphere();
        auto* tool = Open<CVeltFillHoleAutoDlg>(33174, cloud);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetWindowText(), "Meshing + Fill Holes");
        ASSERT_EQ(tool->m_nActive, 1);
        EXPECT_EQ(cloud->IsVisible(), 0) << "hidden while the tool shows the mesh";
        EXPECT_EQ(tool->GetDlgItemText(CVeltFillHoleAutoDlg::IDC_REPORT),
                  StrFormat("Number Of Holes: 2\nHoles to be filled: %d\nHoles filled: %d", c.tried, c.filled));
        ASSERT_EQ(static_cast<int>(tool->m_Patches.size()), c.filled);
        const int meshed = tool->m_pMeshed->GetNumTriangles();
        const int patched = c.filled ? tool->m_Patches[0]->GetNumTriangles() : 0;
        ASSERT_TRUE(tool->UserClick(IDOK));
        EXPECT_EQ(View().GetActiveElement(), nullptr);

        CObjTriMesh* mesh = StoredMesh(cloud);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetNumTriangles(), meshed + patched);
        // The patched mesh keeps only the base open; the patch triangles carry the hole index 0.
        EXPECT_EQ(CountBorders(*mesh), c.filled ? 1 : 2);
        Doc().DeleteAllObjects();
    }
}

TEST_F(VeltFillHoleTools, MeshingFailureLeavesOnlyCancel)
{
    for (const unsigned command : {33174u, 33148u}) {
        SCOPED_TRACE(command);
        HeadlessUI().m_Messages.clear();
        // One point: no average distance, nothing to mesh.
        auto* cloud = new CObjPtCloud;
        CQNLPt p;
        p.nz = 1.0f;
        cloud->AddPoint(p);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        auto* tool = Open<CVeltFillHoleTool>(command, cloud);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->m_nActive, 0);
        EXPECT_FALSE(tool->IsDlgItemEnabled(IDOK));
        EXPECT_TRUE(tool->IsDlgItemEnabled(IDCANCEL));
        if (command == 33174u) {
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Meshing failed!\n"});
        } else {
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Meshing failed!"});
            EXPECT_FALSE(tool->IsDlgItemEnabled(CVeltFillHoleDlg::IDC_FILL_HOLE));
            EXPECT_EQ(HeadlessUI().m_StatusText[0], "Cancel fill hole");
        }
        EXPECT_FALSE(tool->UserClick(IDOK));
        ASSERT_TRUE(tool->UserClick(IDCANCEL));
        EXPECT_EQ(View().GetActiveElement(), nullptr);
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{cloud});
        Doc().DeleteAllObjects();
    }
}

TEST_F(VeltFillHoleTools, ManualToolFillsFromTheListAndByPicks)
{
    CObjPtCloud* cloud = AddCappedSphere();
    auto* tool = Open<CVeltFillHoleDlg>(33148, cloud);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Fill Holes");
    ASSERT_EQ(tool->m_nActive, 1);
    using D = CVeltFillHoleDlg;
    ASSERT_EQ(tool->GetCount(D::IDC_HOLE_LIST), 2);
    EXPECT_EQ(tool->GetLBText(D::IDC_HOLE_LIST, 0), "Hole0");
    EXPECT_EQ(tool->GetLBText(D::IDC_HOLE_LIST, 1), "Hole1");
    // The first entry is selected with its area.
    EXPECT_EQ(tool->GetCurSel(D::IDC_HOLE_LIST), 0);
    EXPECT_EQ(tool->GetDlgItemText(D::IDC_HOLE_INFO),
              StrFormat("Hole0, area = %5.3f mm^2", static_cast<double>(tool->m_FillHoles.GetArea(0))));
    ASSERT_EQ(tool->GetObjects().size(), 2u) << "the borders can be picked";
    CObjPtCloud* cap = tool->m_FillHoles.GetBorder(0);
    CObjPtCloud* base = tool->m_FillHoles.GetBorder(1);
    EXPECT_EQ(tool->m_pBottomBorder, base);
    EXPECT_EQ(cap->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(cap->m_DisplayFlags & 2, 2);

    // The cap from the list and the button.
    ASSERT_TRUE(tool->UserClick(D::IDC_FILL_HOLE));
    ASSERT_EQ(tool->GetCount(D::IDC_HOLE_LIST), 1);
    EXPECT_EQ(tool->GetLBText(D::IDC_HOLE_LIST, 0), "Hole1");
    EXPECT_EQ(tool->GetObjects(), std::vector<CQNLObject*>{base});
    EXPECT_EQ(tool->GetDlgItemText(D::IDC_HOLE_INFO), "");
    EXPECT_EQ(tool->m_nSelectedPosition, -1);
    ASSERT_EQ(tool->m_Patches.size(), 1u);
    EXPECT_EQ(tool->m_Patches[0]->GetDisplayMode(), CQNLObject::kGouraud);
    // Without a selection the button does nothing; a pick of the filled border neither.
    ASSERT_TRUE(tool->UserClick(D::IDC_FILL_HOLE));
    float hit[3] = {0, 0, 0};
    tool->OnPick(cap, 0, -1, hit, 0);
    EXPECT_EQ(tool->m_Patches.size(), 1u);

    // A pick on the base fills it as a skirt; its lower rim is the bottom border now.
    tool->OnPick(base, 0, -1, hit, 0);
    ASSERT_EQ(tool->m_Patches.size(), 2u);
    EXPECT_EQ(tool->GetCount(D::IDC_HOLE_LIST), 0);
    EXPECT_EQ(tool->m_pBottomBorder, base);
    ASSERT_GT(base->GetNumPoints(), 10);
    for (const CQNLPt& p : base->m_Points)
        ASSERT_LT(p.z, -3.0f) << "the rim lies below the base";

    const int expected = tool->m_pMeshed->GetNumTriangles() + tool->m_Patches[0]->GetNumTriangles() +
                         tool->m_Patches[1]->GetNumTriangles();
    ASSERT_TRUE(tool->UserClick(IDOK));
    CObjTriMesh* mesh = StoredMesh(cloud);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNumTriangles(), expected);

    // Undo gives the cloud back.
    Doc().m_Undo.Undo();
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{cloud});
}

TEST_F(VeltFillHoleTools, ManualToolWithOneBorderSelectsNothingAndCancelKeepsTheCloud)
{
    // A dome: its open base is the only border.
    auto* cloud = new CObjPtCloud;
    fixtures::MakeSphereCloud(*cloud, 5.0f, 6000, [](const CQNLPt& p) { return p.z > -1.0f; });
    Doc().AddObject(nullptr, cloud, 0);
    Doc().m_Undo.Clear();
    auto* tool = Open<CVeltFillHoleDlg>(33148, cloud);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->GetCount(CVeltFillHoleDlg::IDC_HOLE_LIST), 1);
    EXPECT_EQ(tool->GetLBText(CVeltFillHoleDlg::IDC_HOLE_LIST, 0), "Hole0");
    EXPECT_EQ(tool->GetCurSel(CVeltFillHoleDlg::IDC_HOLE_LIST), -1);
    EXPECT_EQ(tool->GetDlgItemText(CVeltFillHoleDlg::IDC_HOLE_INFO), "");
    EXPECT_EQ(cloud->IsVisible(), 0);

    ASSERT_TRUE(tool->UserClick(IDCANCEL));
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{cloud});
    EXPECT_EQ(cloud->IsVisible(), 1);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "Cancel commits nothing";
}

namespace {

class VeltFillHoleToolDrawing : public VeltFillHoleTools {
protected:
    int Width() const override { return 160; }
    int Height() const override { return 160; }
    // Pixels of the view's middle (clear of the axes in the corner) of the kind.
    int CountPixels(bool (*kind)(const std::vector<int>&))
    {
        int n = 0;
        for (int y = Height() / 4; y < 3 * Height() / 4; ++y)
            for (int x = Width() / 4; x < 3 * Width() / 4; ++x)
                n += kind(Host().Pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool Green(const std::vector<int>& c) { return c[1] > 60 && c[0] < c[1] / 3 && c[2] < c[1] / 3; }
    static bool Pink(const std::vector<int>& c) { return c[0] > 180 && c[2] > 120 && c[1] < 80; }
};

} // namespace

TEST_F(VeltFillHoleToolDrawing, SelectedBorderIsPinkAndAFilledPatchGreen)
{
    QNL_REQUIRE_VIEW_GL();
    CObjPtCloud* cloud = AddCappedSphere();
    auto* tool = Open<CVeltFillHoleDlg>(33148, cloud);
    ASSERT_NE(tool, nullptr);
    // Looking down onto the cap hole (the view axis points to the viewer).
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, view[3] = {0, 0, 1};
    Doc().UpdateAllViews(0);
    View().SetCameraAxes(right, up, view);
    Paint();
    EXPECT_GT(CountPixels(Pink), 20) << "the selected cap border";
    EXPECT_EQ(CountPixels(Green), 0) << "no patch yet";

    ASSERT_TRUE(tool->UserClick(CVeltFillHoleDlg::IDC_FILL_HOLE));
    Paint();
    EXPECT_EQ(CountPixels(Pink), 0) << "nothing selected after the fill";
    EXPECT_GT(CountPixels(Green), 200) << "the cap patch";
}
