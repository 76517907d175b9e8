// The preparation-line and curve-drawing commands of the toolbox run through the dispatcher:
// which dialog each opens on which stump, in which mode, whether it shows, and how the run ends.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/CSemiAutoPLDlg.h"
#include "tools/framework/CPLInlayCorrectionDlg.h"
#include "tools/prepline/CPLDebugDlg.h"
#include "tools/prepline/CPLUndercutDlg.h"

namespace {

// Records the hints of the document's view updates.
struct CHintView : CQNLDocView {
    void OnUpdate(int hint) override { m_Hints.push_back(hint); }
    std::vector<int> m_Hints;
};

class PreplineCommandRows : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Doc().AddView(&m_Hints);
    }
    void TearDown() override
    {
        if (CQNLInteractionElement* tool = View().GetActiveElement())
            if (auto* dlg = dynamic_cast<CInteractionDlg*>(tool))
                dlg->DestroyWindow();
        Doc().RemoveView(&m_Hints);
        ViewFixture::TearDown();
    }
    CObjTriMesh* AddStump(const char* name)
    {
        auto* stump = new CObjTriMesh;
        MakeSheet(*stump, 20, 20, 0.5f, 0.0f, -5.0f, -5.0f);
        stump->SetName(name);
        Doc().AddObject(nullptr, stump, 0);
        return stump;
    }
    CObjPtCloud* AddStumpCloud(const char* name)
    {
        auto* cloud = new CObjPtCloud;
        CObjTriMesh sheet;
        MakeSheet(sheet, 20, 20, 0.5f, 0.0f, -5.0f, -5.0f);
        cloud->m_Points = sheet.m_Points;
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    void RunOn(int command, const std::vector<CQNLObject*>& selection)
    {
        Doc().m_nPendingCommand = command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
    }
    template <class Tool> Tool* ActiveTool() { return dynamic_cast<Tool*>(View().GetActiveElement()); }

    CHintView m_Hints;
};

} // namespace

TEST_F(PreplineCommandRows, PreplineOpensTheStumpsOwnDialogOrSaysTheBatchDetectionIsMissing)
{
    // One mesh: the curve-definition dialog detects, then the user corrects.
    CObjTriMesh* mesh = AddStump("Stump");
    RunOn(33120, {mesh});
    auto* prepline = ActiveTool<CPreplineDlg>();
    ASSERT_NE(prepline, nullptr);
    EXPECT_EQ(prepline->m_nMode, 0);
    EXPECT_TRUE(prepline->IsWindowVisible());
    prepline->DestroyWindow();

    // One point list: the correction dialog on the stump cloud.
    CObjPtCloud* cloud = AddStumpCloud("Stump cloud");
    RunOn(33120, {cloud});
    auto* correction = ActiveTool<CPLInlayCorrectionDlg>();
    ASSERT_NE(correction, nullptr);
    EXPECT_EQ(correction->m_nDetectionMode, 0);
    correction->DestroyWindow();

    // Two stumps: the batch detection; neither flat sheet has a line, so each is named in a
    // message, no dialog opens, nothing changes and the views are still updated once.
    const int objects = Doc().m_Objects.GetCount();
    HeadlessUI().m_Messages.clear();
    m_Hints.m_Hints.clear();
    RunOn(33120, {mesh, cloud});
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Could not find prepline in object Stump",
                                                                 "Could not find prepline in object Stump cloud"}));
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_EQ(m_Hints.m_Hints, std::vector<int>{1});
}

TEST_F(PreplineCommandRows, DetectPreplineReplacesEachFoundStumpByJawCapAndLineInOneUndoStep)
{
    auto addRealStump = [&](const char* name) {
        auto* stump = new CObjTriMesh;
        stump_fixtures::MakeStumpMesh(*stump, 120, 0.1f);
        stump->SetName(name);
        Doc().AddObject(nullptr, stump, 0);
        return stump;
    };
    CObjTriMesh* first = addRealStump("Stump 14");
    CObjTriMesh* flat = AddStump("Flat");
    // The third stump is a scanned point list: its jaw and cap are point lists too.
    auto* third = new CObjPtCloud;
    stump_fixtures::MakeStumpCloud(*third, 0.01f);
    third->SetName("Stump 15");
    Doc().AddObject(nullptr, third, 0);
    const int objects = Doc().m_Objects.GetCount();
    HeadlessUI().m_Messages.clear();
    RunOn(33120, {first, flat, third});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find prepline in object Flat"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects - 2 + 6);
    for (const char* group : {"Jaw", "Cap", "Prepline"}) {
        std::vector<CQNLObject*> found;
        Doc().m_Objects.CollectByGroup(group, found);
        ASSERT_EQ(found.size(), 2u) << group;
        EXPECT_EQ(found[0]->GetName(), "Stump 14") << group;
        EXPECT_EQ(found[1]->GetName(), "Stump 15") << group;
    }
    std::vector<CQNLObject*> lines, caps, jaws;
    Doc().m_Objects.CollectByGroup("Prepline", lines);
    Doc().m_Objects.CollectByGroup("Cap", caps);
    Doc().m_Objects.CollectByGroup("Jaw", jaws);
    auto* line = dynamic_cast<CObjPtCloud*>(lines[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetColor(), 0xFFFF);
    EXPECT_EQ(line->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(line->GetPointSize(), 2.0f);
    EXPECT_EQ(line->m_DisplayFlags & 6, 6);
    EXPECT_EQ(caps[0]->GetColor(), 255);
    // The line runs around the shoulder; the cap lies above it, the jaw reaches below.
    for (const CQNLPt& p : line->m_Points)
        EXPECT_NEAR(p.z, stump_fixtures::kShoulderHeight, 0.1f);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    caps[0]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_GT(zmin, stump_fixtures::kShoulderHeight - 0.2f);
    jaws[0]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_LT(zmin, 0.1f);
    EXPECT_LT(zmax, stump_fixtures::kShoulderHeight + 0.2f);
    EXPECT_NE(dynamic_cast<CObjPtCloud*>(caps[1]), nullptr);
    EXPECT_NE(dynamic_cast<CObjPtCloud*>(jaws[1]), nullptr);

    // One undo step gives back the two stumps and takes the six results.
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    std::vector<CQNLObject*> left;
    Doc().m_Objects.CollectByGroup("Prepline", left);
    EXPECT_TRUE(left.empty());
}

TEST_F(PreplineCommandRows, ToolRowsOpenTheirDialogInTheirModeOnTheirKindOfStump)
{
    CObjTriMesh* mesh = AddStump("Model");
    CObjPtCloud* cloud = AddStumpCloud("Inlay cloud");
    const struct {
        int id;
        CQNLObject* stump;
        bool curveDefinition; // else the correction dialog
        int mode;
        bool openLine;
    } cases[] = {
        {33210, mesh, true, -1, false},   // Interactive Prepline, drawn freehand
        {33210, cloud, false, -1, false}, // the same on a scan that is not a mesh
        {33569, mesh, true, -2, true},    // 3D Curve Drawing
        {33570, mesh, true, -3, true},    // 2D Curve Drawing
        {33131, cloud, false, 1, false},  // inlay detection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " on " << c.stump->GetName());
        RunOn(c.id, {c.stump});
        CInteractionDlg* opened = nullptr;
        if (c.curveDefinition) {
            auto* dlg = ActiveTool<CPreplineDlg>();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->m_nMode, c.mode);
            EXPECT_EQ(dlg->m_bOpenLine, c.openLine);
            opened = dlg;
        } else {
            auto* dlg = ActiveTool<CPLInlayCorrectionDlg>();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->m_nDetectionMode, c.mode);
            opened = dlg;
        }
        EXPECT_TRUE(opened->IsWindowVisible());
        opened->DestroyWindow();
    }
}

TEST_F(PreplineCommandRows, SemiautomatedPreplineIsAMouseToolThatNeverShows)
{
    CObjTriMesh* mesh = AddStump("Stump");
    RunOn(33370, {mesh});
    auto* tool = ActiveTool<CSemiAutoPLDlg>();
    ASSERT_NE(tool, nullptr) << "the views' active interaction element";
    EXPECT_EQ(tool->GetTemplateId(), 357);
    EXPECT_FALSE(tool->IsWindowVisible());
}

TEST_F(PreplineCommandRows, PreplineViewerRowsOpenTheStumpViewerOnTheDetection)
{
    auto* stump = new CObjTriMesh;
    stump_fixtures::MakeStumpMesh(*stump, 120, 0.1f);
    stump->SetName("Stump 21");
    Doc().AddObject(nullptr, stump, 0);
    CObjTriMesh* flat = AddStump("Flat");
    const int objects = Doc().m_Objects.GetCount();
    // The extended tracking of 33243 tries the black-coloured tracking first; it belongs to that
    // run's detector alone, so a later 33127 tracks as before.
    for (const int id : {33127, 33243, 33127}) {
        SCOPED_TRACE(id);
        HeadlessUI().m_Messages.clear();
        CMonitorLogCapture log;
        RunOn(id, {stump});
        EXPECT_EQ(log.Has("*** New black colored tracking ***"), id == 33243);
        EXPECT_TRUE(log.Has("*** Original tracking ***"));
        auto* viewer = ActiveTool<CPLDebugDlg>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->GetSlices().size(), 80u);
        EXPECT_EQ(viewer->GetFoundLine().GetNumPoints(), 81); // closed by repeating its first point
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        viewer->DestroyWindow();
        EXPECT_EQ(Doc().m_Objects.GetCount(), objects) << "the viewer mode adds nothing";
    }
    // A flat sheet has no stump axis to slice around: no viewer opens and nothing is added.
    RunOn(33127, {flat});
    EXPECT_EQ(ActiveTool<CPLDebugDlg>(), nullptr);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}

TEST_F(PreplineCommandRows, UndercutsRowOpensTheUndercutViewerOnTheDetection)
{
    auto* stump = new CObjTriMesh;
    stump_fixtures::MakeStumpMesh(*stump, 120, 0.1f);
    stump->SetName("Stump 41");
    Doc().AddObject(nullptr, stump, 0);
    const int objects = Doc().m_Objects.GetCount();
    RunOn(33142, {stump});
    auto* viewer = ActiveTool<CPLUndercutDlg>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsWindowVisible());
    EXPECT_EQ(viewer->GetLine().GetNumPoints(), 80);
    // The root narrowing under the shoulder is the undercut, about 0.2 mm deep; it lies below
    // the line, so it counts once the points below the line are no longer ignored.
    EXPECT_EQ(viewer->GetMaximum(), 0.0f);
    viewer->CheckDlgButton(CPLUndercutDlg::IDC_IGNORE_BELOW, 0);
    viewer->OnButtonClicked(CPLUndercutDlg::IDC_IGNORE_BELOW);
    EXPECT_GT(viewer->GetMaximum(), 0.1f);
    EXPECT_LT(viewer->GetMaximum(), 0.25f);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    viewer->DestroyWindow();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects) << "the viewer mode adds nothing";
    EXPECT_NE(stump->IsVisible(), 0) << "shown again when the viewer closes";
}

TEST_F(PreplineCommandRows, ExtendedPreplineOnTwoStumpsRunsTheBatchDetection)
{
    std::vector<CQNLObject*> stumps;
    for (const char* name : {"Stump 31", "Stump 32"}) {
        auto* stump = new CObjTriMesh;
        stump_fixtures::MakeStumpMesh(*stump, 120, 0.1f);
        stump->SetName(name);
        Doc().AddObject(nullptr, stump, 0);
        stumps.push_back(stump);
    }
    RunOn(33244, stumps);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    std::vector<CQNLObject*> lines;
    Doc().m_Objects.CollectByGroup("Prepline", lines);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(PreplineCommandRows, EscDuringTheDetectionClosesThePreplineToolAndChangesNothing)
{
    auto* stump = new CObjTriMesh;
    stump_fixtures::MakeStumpMesh(*stump);
    stump->SetName("Stump");
    Doc().AddObject(nullptr, stump, 0);
    const int objects = Doc().m_Objects.GetCount();
    // ESC at the third plane of the slicing: no tool, no message, the bar emptied.
    CEscOnceUI ui;
    ui.m_CancelAfterPumps = 3;
    {
        CInstalledUI installed(ui);
        RunOn(33120, {stump});
    }
    EXPECT_EQ(ui.m_CancelAfterPumps, -1) << "ESC was seen";
    EXPECT_EQ(View().GetActiveElement(), nullptr) << "the tool closed";
    EXPECT_TRUE(ui.m_Messages.empty());
    ASSERT_FALSE(ui.m_Progress.empty());
    EXPECT_EQ(ui.m_Progress.back(), 0);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    // Without ESC the tool opens with the line found on the shoulder.
    RunOn(33120, {stump});
    auto* prepline = ActiveTool<CPreplineDlg>();
    ASSERT_NE(prepline, nullptr);
    ASSERT_NE(prepline->m_pLine, nullptr);
    EXPECT_FALSE(prepline->m_pLine->m_Points.empty());
    prepline->DestroyWindow();
}
