// The manual hole filling tool on a square hole of a sheet: bridge picks refused (the same
// point twice, too close along the boundary, also across its start) and accepted, then the
// triangulation, refinement and fairing with their buttons, stepping back, and OK merging the
// last computed patch under "Fill Hole"; stepping back to the boundary and OK, or Cancel, leave
// the document unchanged. A saved patch file starts with its stage and loads at that stage; a
// damaged one is reported and changes nothing.
#include "tests/app/ViewTestSupport.h"

#include <fstream>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/meshops/fillhole/HoleFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/meshing/CFillHolesManualDlg.h"

namespace {

using Dlg = CFillHolesManualDlg;

// Both tests start from the same scene: a flat sheet with one square hole, and the boundary loop
// of that hole as a separate object. Tests open the tool through Open, click its buttons by
// control id and pick boundary points through Pick. They then compare stage, enabled buttons and
// document contents.
class FillHolesManualDlg : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HeadlessDialogs().Reset();
        m_pMesh = new CObjTriMesh;
        // The sheet has 10 x 10 squares of side 1. The cut takes triangles whose centre lies
        // between 3 and 7 in x and y, which is a block of 4 x 4 squares, so the hole's rim has 4 *
        // 4 = 16 points. The tests rely on that 16.
        MakeSheet(*m_pMesh, 10, 10, 1.0f);
        CutTriangles(*m_pMesh, [](const float* c) { return c[0] > 3 && c[0] < 7 && c[1] > 3 && c[1] < 7; });
        m_pMesh->UpdateEdges();
        m_pMesh->SetName("Sheet");
        Doc().AddObject(nullptr, m_pMesh, 0);
        // The loops come back as heap objects that the caller must dispose of. The first one with
        // 16 points goes into the document and the others, such as the sheet's outer border, are
        // deleted. If none matches, m_pHole stays null and the tests stop at their first
        // assertion.
        std::vector<CObjPtCloud*> loops;
        CQNLMeshFunc().GetBorders(m_pMesh, loops);
        for (CObjPtCloud* loop : loops)
            if (loop->GetNumPoints() == 16 && !m_pHole) {
                m_pHole = loop;
                m_pHole->SetName("Hole");
                Doc().AddObject(nullptr, m_pHole, 0);
            } else {
                delete loop;
            }
    }
    // Meshes and boundaries must be set before Create, because the tests expect the stage, the
    // pickable objects and the display mode to be right as soon as the window is open. After a
    // failed Create the dialog is deleted here and null is returned.
    Dlg* Open()
    {
        auto* tool = new Dlg;
        tool->m_Meshes = {m_pMesh};
        tool->m_Boundaries = {m_pHole};
        if (!tool->Create(Dlg::IDD)) {
            delete tool;
            return nullptr;
        }
        tool->ShowWindow(SW_SHOW);
        return tool;
    }
    // Bypasses the mouse and hands the tool a boundary point by index, with -1 for the triangle
    // and a zero hit position. Results therefore have to follow from the index alone.
    void Pick(Dlg& tool, int index)
    {
        float hit[3] = {0, 0, 0};
        tool.OnPick(m_pHole, index, -1, hit, 4);
    }
    std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }
    CObjTriMesh* m_pMesh = nullptr;
    CObjPtCloud* m_pHole = nullptr;
};

TEST_F(FillHolesManualDlg, BridgePicksAreCheckedAndTheStepsLeadToAMergedPatch)
{
    ASSERT_NE(m_pHole, nullptr);
    // Object count and display mode are read before Open, since opening switches the sheet to flat
    // wireframe. They are compared again after OK and after Undo.
    const int before = Doc().m_Objects.GetCount();
    const int mode = m_pMesh->GetDisplayMode();
    Dlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWindowText(), "Fill Hole");
    EXPECT_EQ(tool->m_nStage, 1);
    EXPECT_EQ(m_pMesh->GetDisplayMode(), CQNLObject::kFlatWireframe);
    EXPECT_EQ(tool->GetObjects(), std::vector<CQNLObject*>{m_pHole}) << "picks hit the boundaries";
    for (int id : {Dlg::IDC_BRIDGE, Dlg::IDC_TRIANGULATE, Dlg::IDC_SAVE_LOAD})
        EXPECT_TRUE(tool->IsDlgItemEnabled(id)) << id;
    for (int id : {Dlg::IDC_REFINE, Dlg::IDC_FAIR, Dlg::IDC_BACK, Dlg::IDC_FORWARD})
        EXPECT_FALSE(tool->IsDlgItemEnabled(id)) << id;

    ASSERT_TRUE(tool->UserClick(Dlg::IDC_BRIDGE));
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_BRIDGE));
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStatePicking);
    Pick(*tool, 0);
    Pick(*tool, 0);
    EXPECT_TRUE(tool->m_BridgePoints.empty()) << "the first point picked twice is taken back";

    // Two apart along the boundary, also across its start (15 and 1 of 16), are too close.
    const std::pair<int, int> tooClose[] = {{4, 6}, {15, 1}, {14, 0}};
    // Distance counts the shorter way round the 16 points: 15 and 1 differ by 14, which leaves 16
    // - 14 = 2.
    for (const auto& [a, b] : tooClose) {
        Messages().clear();
        Pick(*tool, a);
        Pick(*tool, b);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Too close, please try again!"}) << a << " " << b;
        EXPECT_EQ(tool->m_BridgePoints.size(), 1u) << "the refused point is removed";
        // The refused pick leaves point a waiting for its partner. Picking a again takes it back,
        // so the next pair starts with no open point.
        Pick(*tool, a);
    }
    Pick(*tool, 0);
    Pick(*tool, 8);
    EXPECT_EQ(tool->m_BridgePoints.size(), 2u) << "a bridge across the middle";
    EXPECT_EQ(tool->m_BridgeMeshes.size(), 1u);
    Messages().clear();
    // Point 8 is now the end of a finished bridge, so a repeated pick is refused with a message
    // and the bridge stays. Only an open first point is taken back by a second pick.
    Pick(*tool, 8);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Point already used!  8"});
    EXPECT_EQ(tool->m_BridgePoints.size(), 2u);

    ASSERT_TRUE(tool->UserClick(Dlg::IDC_TRIANGULATE));
    EXPECT_EQ(tool->m_nStage, 2);
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_TRIANGULATE));
    EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_REFINE));
    EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_BACK));
    ASSERT_GT(tool->m_pTriangulated->GetNumTriangles(), 0);

    // The refinement dialog is modal and runs inside the click below, so its script has to be
    // queued first. It accepts the values the dialog offers.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Refinement");
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_REFINE));
    EXPECT_EQ(tool->m_nStage, 3);
    EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_FAIR));
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_REFINE));
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_FAIR));
    EXPECT_EQ(tool->m_nStage, 4);
    EXPECT_EQ(tool->m_nFurthestStage, 4);
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_SAVE_LOAD));
    // Kept for the sum after OK, when the tool has closed and its patches can no longer be asked.
    const int faired = tool->m_pFaired->GetNumTriangles();

    // Back to the triangulation and forward again.
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_BACK));
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_BACK));
    EXPECT_EQ(tool->m_nStage, 2);
    EXPECT_EQ(tool->m_pShownPatch, tool->m_pTriangulated.get());
    EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_FORWARD));
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_FAIR));

    // OK merges the faired patch, whatever stage is shown.
    const int triangles = m_pMesh->GetNumTriangles();
    ASSERT_TRUE(tool->UserClick(IDOK));
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    CObjTriMesh* result = nullptr;
    // The tool gives no pointer to its result, so the merged mesh is found by its group name.
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "Filled")
            result = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNumTriangles(), triangles + faired);
    // The outer border has 4 * 10 = 40 edges. An unfilled or badly joined hole would add open
    // edges of its own, up to 16 for an untouched rim.
    EXPECT_EQ(CountEdges(*result).open, 40) << "only the sheet's outer border stays open";
    EXPECT_EQ(result->GetDisplayMode(), mode);
    std::string step;
    ASSERT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "Fill Hole");
    Doc().m_Undo.Undo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_EQ(m_pMesh->GetDisplayMode(), mode);
}

TEST_F(FillHolesManualDlg, BackToTheBoundaryOrCancelChangesNothingAndSaveWritesTheStage)
{
    ASSERT_NE(m_pHole, nullptr);
    const int before = Doc().m_Objects.GetCount();
    Dlg* tool = Open();
    ASSERT_NE(tool, nullptr);
    // No bridge is picked here: triangulation also works on the bare boundary.
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_TRIANGULATE));
    ASSERT_EQ(tool->m_nStage, 2);
    const std::string path = (TestTempDir("manual-fill") / "hole.pat").string();
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_SAVE_LOAD));
    // The file begins with the stage as a 32-bit integer in the machine's byte order. The variable
    // starts at 0, so an unreadable file cannot pass for stage 2.
    std::ifstream in(path, std::ios::binary);
    int32_t stage = 0;
    in.read(reinterpret_cast<char*>(&stage), sizeof stage);
    EXPECT_EQ(stage, 2);
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_BACK));
    EXPECT_EQ(tool->m_nStage, 1);
    ASSERT_TRUE(tool->UserClick(IDOK));
    EXPECT_EQ(Doc().m_Objects.GetCount(), before) << "below stage 2 OK discards the patch";
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1);

    // Loading the saved patch before triangulating takes its stage; Cancel adds nothing.
    tool = Open();
    ASSERT_NE(tool, nullptr);
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    // The same button that saved at stage 2 loads here, because a newly opened tool stands at
    // stage 1 with nothing to save.
    ASSERT_TRUE(tool->UserClick(Dlg::IDC_SAVE_LOAD));
    EXPECT_EQ(tool->m_nStage, 2);
    EXPECT_EQ(tool->m_nLoadedStage, 2);
    EXPECT_FALSE(tool->IsDlgItemEnabled(Dlg::IDC_TRIANGULATE));
    EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_REFINE));
    tool->OnCancel();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1);

    // A damaged file is reported and changes nothing; a cancelled file dialog says nothing.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "broken";
    tool = Open();
    ASSERT_NE(tool, nullptr);
    // Each answer's length doubles as the expected number of messages: one path gives 1, and the
    // empty list, a cancelled file dialog, gives 0. Both rounds use the same open tool, so the
    // failed load must leave it fully usable for the second.
    for (const std::vector<std::string>& answer : {std::vector<std::string>{path}, std::vector<std::string>{}}) {
        Messages().clear();
        HeadlessUI().m_FileDialogAnswers.push_back(answer);
        ASSERT_TRUE(tool->UserClick(Dlg::IDC_SAVE_LOAD));
        EXPECT_EQ(Messages().size(), answer.size()) << "a message for the damaged file only";
        EXPECT_EQ(tool->m_nStage, 1);
        EXPECT_EQ(tool->m_pShownPatch, nullptr);
        EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_TRIANGULATE));
        EXPECT_TRUE(tool->IsDlgItemEnabled(Dlg::IDC_BRIDGE));
    }
    tool->OnCancel();
}

} // namespace
