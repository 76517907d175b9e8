// The inlay preparation-line commands through the dispatcher on synthetic cavities: the batch
// detection of "Prepline inlay" with its results and one undo step, the viewer modes that add
// nothing, and "Calculate Estimation".
#include "tests/app/ViewTestSupport.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "tests/prepline/InlayCavityFixtures.h"
#include "tools/prepline/CPLEstInlayDebugDlg.h"
#include "tools/prepline/CPLInlayDebugDlg.h"

namespace {

// The tests fill the document with synthetic cavities, start a command and read the outcome from
// three places: the object groups, the view's active element and the collected messages. Objects
// are created raw and handed to the document, and the tests keep the pointers to check identity by
// id afterwards. Object counts are taken once the fixtures are in and before the command runs, so
// that they serve as the baseline for both the additions and the undo. One test calls the
// detection directly instead of going through RunOn.
class InlayPreplineCommands : public ViewFixture {
protected:
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its tool open, so tools are closed before
        // the base fixture goes. The loop relies on DestroyWindow giving up the active element; if
        // it stayed active, the loop would not end.
        while (auto* dlg = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            dlg->DestroyWindow();
        ViewFixture::TearDown();
    }
    template <class T> T* Add(T* object, const char* name)
    {
        object->SetName(name);
        object->CalcBoundingBox();
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    CObjTriMesh* AddCavityMesh(const char* name)
    {
        auto* mesh = new CObjTriMesh;
        inlay_fixtures::MakeInlayMesh(*mesh);
        return Add(mesh, name);
    }
    CObjPtCloud* AddCavityCloud(const char* name, bool flat = false)
    {
        auto* cloud = new CObjPtCloud;
        inlay_fixtures::MakeInlayCloud(*cloud);
        // With every z at 0 the cavity has no depth left to detect, while x and y stay as they
        // were. This must come before Add, which computes the bounding box from the points as they
        // are then.
        if (flat)
            for (CQNLPt& p : cloud->m_Points)
                p.z = 0.0f;
        return Add(cloud, name);
    }
    void RunOn(int command, const std::vector<CQNLObject*>& selection)
    {
        // SetStageSelection takes no stage argument, so the stage has to be set before it; the
        // command runs last, when both are in place.
        Doc().m_nPendingCommand = command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
    }
    std::vector<CQNLObject*> Group(const char* group)
    {
        std::vector<CQNLObject*> found;
        Doc().m_Objects.CollectByGroup(group, found);
        return found;
    }
    // Gives null both when nothing is active and when another kind of element is, so it serves to
    // check that a tool is closed as well as that it is open.
    template <class Tool> Tool* ActiveTool() { return dynamic_cast<Tool*>(View().GetActiveElement()); }
};

} // namespace

TEST_F(InlayPreplineCommands, PreplineInlayOnSeveralCavitiesReplacesTheFoundOnesInOneUndoStep)
{
    CObjTriMesh* mesh = AddCavityMesh("Inlay mesh");
    // The cavity that fails stands between two that succeed, which shows that the batch goes on
    // after a failure.
    CObjPtCloud* flat = AddCavityCloud("Flat", true);
    CObjPtCloud* cloud = AddCavityCloud("Inlay cloud");
    const int objects = Doc().m_Objects.GetCount();
    RunOn(33208, {mesh, flat, cloud});

    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find prepline in object Flat"});
    const std::vector<CQNLObject*> jaws = Group("Jaw"), caps = Group("Cap"), lines = Group("Prepline");
    ASSERT_EQ(jaws.size(), 2u);
    ASSERT_EQ(caps.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Results come in the order of the selection with the failed object left out: index 0 is
        // from the mesh, index 1 from the cloud.
        EXPECT_EQ(caps[i]->GetName(), i == 0 ? "Inlay mesh" : "Inlay cloud");
        EXPECT_EQ(caps[i]->GetColor(), 255);
        EXPECT_EQ(lines[i]->GetColor(), 0xFFFF);
        EXPECT_EQ(lines[i]->GetDisplayMode(), CQNLObject::kPolyline);
        EXPECT_EQ(lines[i]->m_DisplayFlags & (2 | 4), 2 | 4);
        // The cap is the cavity inside the rim, the jaw the block around it.
        float xmin, xmax, ymin, ymax, zmin, zmax;
        caps[i]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
        EXPECT_LT(zmax, inlay_fixtures::kRimHeight + 0.05f);
        EXPECT_LT(xmax, inlay_fixtures::kHalfX + 0.3f);
        jaws[i]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
        EXPECT_GT(zmin, inlay_fixtures::kRimHeight - 0.2f);
        EXPECT_GT(xmax, inlay_fixtures::kHalfX + 2.0f);
    }
    // The cut neither loses nor doubles points. Reading the replaced cloud here needs the undo
    // step to keep it alive.
    EXPECT_EQ(dynamic_cast<CObjPtCloud*>(caps[1])->GetNumPoints() + dynamic_cast<CObjPtCloud*>(jaws[1])->GetNumPoints(),
              cloud->GetNumPoints());
    EXPECT_EQ(Doc().m_Objects.FindById(mesh->GetId()), nullptr) << "the found ones went into the undo step";
    EXPECT_EQ(Doc().m_Objects.FindById(flat->GetId()), flat);
    // Of 3 objects the two found ones leave and each brings a jaw, a cap and a line: 3 - 2 + 6 =
    // 7.
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects - 2 + 6);

    // A single undo has to take back the results of both cavities; with one step per cavity, some
    // of the groups would still hold objects.
    Doc().OnEditUndo();
    EXPECT_TRUE(Group("Jaw").empty());
    EXPECT_TRUE(Group("Prepline").empty());
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(Doc().m_Objects.FindById(mesh->GetId()), mesh);
}

TEST_F(InlayPreplineCommands, ViewerModesOpenTheInlayViewerAndAddNothing)
{
    CObjTriMesh* mesh = AddCavityMesh("Inlay mesh");
    CObjPtCloud* cloud = AddCavityCloud("Inlay cloud");
    const int objects = Doc().m_Objects.GetCount();
    // The expected kind also chooses the checks below: kinds 0 and 2 need a tracked line, and kind
    // 2 needs level slices as well.
    const struct {
        int id;
        CQNLObject* object;
        int kind;
    } cases[] = {{33209, mesh, 2}, {33202, cloud, 2}, {33132, cloud, 0}, {33200, mesh, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RunOn(c.id, {c.object});
        auto* viewer = ActiveTool<CPLInlayDebugDlg>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->IsWindowVisible());
        EXPECT_EQ(viewer->GetDataKind(), c.kind);
        EXPECT_EQ(viewer->GetSlices().size(), 200u);
        if (c.kind != 1)
            EXPECT_GT(viewer->GetFoundLine().GetNumPoints(), 50) << "the tracked line is shown";
        if (c.kind == 2)
            EXPECT_FALSE(viewer->GetPlanes().empty()) << "with the level slices";
        // Closed in each round, so that the next round cannot find the old viewer and the check
        // for no viewer after the loop means something.
        viewer->DestroyWindow();
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    }
    // The radial sections without their viewer build no line: nothing is added or moved, and the
    // user is told so.
    RunOn(33201, {cloud});
    EXPECT_EQ(ActiveTool<CPLInlayDebugDlg>(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Radial sections of Inlay cloud analysed: this step builds no preparation line"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    // The count alone would not notice a cloud replaced by another object, so its identity is
    // checked too.
    EXPECT_EQ(Doc().m_Objects.FindById(cloud->GetId()), cloud);
}

TEST_F(InlayPreplineCommands, DetectionAlongTheEstimatedLineCutsAMeshByTheLineOfItsVertices)
{
    CObjTriMesh* mesh = AddCavityMesh("Inlay mesh");
    const int objects = Doc().m_Objects.GetCount();
    // No pending command or stage is involved here, yet the call must still record an undo step,
    // as the undo below relies on it.
    CQNLPLDetectionInlay().DetectPLCommand({mesh}, 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const std::vector<CQNLObject*> caps = Group("Cap"), lines = Group("Prepline");
    ASSERT_EQ(caps.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_NE(dynamic_cast<CObjTriMesh*>(caps[0]), nullptr) << "a mesh is cut into meshes";
    EXPECT_FLOAT_EQ(lines[0]->GetPointSize(), 2.0f);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    caps[0]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_LT(zmax, inlay_fixtures::kRimHeight + 0.05f);
    EXPECT_EQ(Doc().m_Objects.FindById(mesh->GetId()), nullptr);
    Doc().OnEditUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}

TEST_F(InlayPreplineCommands, CalculateEstimationAddsTheEstimatedLineBesideTheCloud)
{
    CObjPtCloud* cloud = AddCavityCloud("Inlay cloud");
    // A short row of points gives no axis and no radial slices.
    auto* row = new CObjPtCloud;
    for (int i = 0; i < 20; ++i) {
        CQNLPt p;
        p.x = 0.1f * static_cast<float>(i);
        row->AddPoint(p);
    }
    Add(row, "Row");
    const int objects = Doc().m_Objects.GetCount();
    // The row comes second, so its failure must not take back the line already found for the
    // cloud.
    RunOn(33198, {cloud, row});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find estimation in object Row"});
    const std::vector<CQNLObject*> lines = Group("Estimation");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetName(), "Inlay cloud");
    EXPECT_EQ(lines[0]->GetColor(), 0xFFFF);
    EXPECT_EQ(lines[0]->m_DisplayFlags & (2 | 4), 2 | 4);
    EXPECT_EQ(dynamic_cast<CObjPtCloud*>(lines[0])->GetNumPoints(), 200);
    EXPECT_EQ(Doc().m_Objects.FindById(cloud->GetId()), cloud) << "the cloud stays";
    Doc().OnEditUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);

    // The message about the row is still in the list and would fail the check below that the
    // viewer reports nothing.
    HeadlessUI().m_Messages.clear();
    RunOn(33199, {cloud});
    auto* viewer = ActiveTool<CPLEstInlayDebugDlg>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetSlices().size(), 200u);
    viewer->DestroyWindow();
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}
