/*
 * Drives commands that choose their input objects in stages, from the request for candidates
 * through the selection dialog to the run of the command. A request filters the document's objects
 * by type, group, visibility or exclusion; with one candidate the command runs at once, with
 * several a dialog opens, and OnOK stores the choice and runs the command. The command may then
 * ask for its next stage, which opens another dialog. The tests follow this through the document's
 * pending command, stage number and three selections, the recorded runs and the view hints.
 */
#include "tests/app/AppFixture.h"

#include "app/dispatch/CObjectSelectionSinDlg.h"

namespace {

// Adds a three-stage command to the application fixture. Commands sit in a registry shared by the
// whole process, so the command is registered before a test and replaced after it.
class StageTest : public AppFixture {
protected:
    static constexpr int kThreeStageCommand = 39002;

    void SetUp() override
    {
        AppFixture::SetUp();
        // A command with three inputs: any number of meshes, then one other mesh, then any other
        // objects; the last stage records the three selections.
        CQNLCommandRows::Get().Register(kThreeStageCommand, [this](CQNLDoc& doc) {
            // The same handler runs once per stage and tells by m_nStage where it is. It returns
            // false after asking for a further stage, which holds back the view update, and true
            // when the command is done.
            if (doc.m_nStage == 1) {
                // Type 2 is a mesh and kind 1 takes a single object; the objects of stage 1 are
                // passed as the exclusion.
                doc.AskNextSelection("Select Subtrahend", {2}, kThreeStageCommand, 2, 1, &doc.m_Selection1);
                return false;
            }
            if (doc.m_nStage == 2) {
                // Stage 3 must leave out the choices of both stages before it, but a request takes
                // one exclusion list, so the two are joined. Type -1 then lets any other kind of
                // object through.
                std::vector<CQNLObject*> earlier = doc.m_Selection1;
                earlier.insert(earlier.end(), doc.m_Selection2.begin(), doc.m_Selection2.end());
                doc.AskNextSelection("Select Tool", {-1}, kThreeStageCommand, 3, 0, &earlier);
                return false;
            }
            m_Runs.push_back({doc.m_nStage, doc.m_Selection1, doc.m_Selection2, doc.m_Selection3});
            return true;
        });
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        // The registered handler captured this fixture, which is destroyed after the test; nullptr
        // takes its place so that the registry keeps no pointer to it.
        CQNLCommandRows::Get().Register(kThreeStageCommand, nullptr);
    }

    static void WriteForceObjSel(int value) { QnlProfile().WriteProfileInt("Settings", "ForceObjSel", value); }

    // Uses EXPECT_NE because a googletest ASSERT may only stand in a function returning void. Null
    // still comes back after a failure, so callers assert on the result before they use it.
    static CObjectSelectionDlg* OpenDialog()
    {
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        EXPECT_NE(dlg, nullptr) << "a selection dialog should be open";
        return dlg;
    }
};

} // namespace

TEST_F(StageTest, SingleCandidateRunsAtOnceUnlessForceObjSel)
{
    for (int force : {0, 1}) {
        SCOPED_TRACE(force);
        m_Runs.clear();
        // Written before the document is started and the command set up, so the whole pass runs
        // under this setting.
        WriteForceObjSel(force);
        CQNLDoc& doc = Start();
        // The cloud added next is not of type 2, so the mesh is the single candidate in both
        // passes.
        CTestObject* mesh = Add("Mesh");
        Add("Cloud", "", CQNLObject::kPtCloud);
        doc.SetupCommandByTypes("Select Mesh", {2}, kRecordCommand, CQNLObject::kWireframe);
        if (force == 0) {
            EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
        } else {
            CObjectSelectionDlg* dlg = OpenDialog();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(doc.m_nToolActive, 1);
            EXPECT_EQ(dlg->GetPrompt(), "Select Mesh");
            EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{mesh})) << "the one entry is preselected";
            EXPECT_TRUE(m_Runs.empty());
            // OK without a click is enough, because the one entry is already chosen; the run and
            // hint checks below therefore hold for both passes.
            dlg->OnOK();
            EXPECT_EQ(doc.m_nToolActive, 0);
        }
        ASSERT_EQ(m_Runs.size(), 1u);
        EXPECT_EQ(m_Runs[0].stage, 1);
        EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{mesh}));
        EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1}));
        // The view serves both passes, so its hint is removed before the second one counts.
        m_View.m_Hints.clear();
    }
}

TEST_F(StageTest, NoCandidateLeavesThePendingCommandAlone)
{
    CQNLDoc& doc = Start();
    CTestObject* mesh = Add("Mesh");
    // The last argument of the request below names a display mode whose objects are left out. The
    // only mesh is already in wireframe, so nothing is left to choose.
    mesh->SetDisplayMode(CQNLObject::kWireframe);
    // Stands for a command already waiting in its second stage; a request that finds nothing must
    // not overwrite either value.
    doc.m_nPendingCommand = 32827;
    doc.m_nStage = 2;
    doc.SetupCommandByTypes("Select Mesh", {2}, kRecordCommand, CQNLObject::kWireframe);
    // No object was added to the group "CastConst", so this request comes up empty as well.
    doc.SetupCommandByGroup("Select Element", "CastConst", kRecordCommand, 0);
    EXPECT_EQ(doc.m_nPendingCommand, 32827);
    EXPECT_EQ(doc.m_nStage, 2);
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "silent";
    EXPECT_TRUE(m_Runs.empty());
}

TEST_F(StageTest, DialogListsUnlockedCandidatesAndOkStoresTheChoiceInListOrder)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* locked = Add("Locked");
    CTestObject* hidden = Add("Hidden");
    CTestObject* c = Add("C");
    Add("Other", "", CQNLObject::kPtCloud);
    locked->m_nEditLock = 1;
    hidden->SetVisible(0);
    // An exact type code takes locked objects as candidates; the dialog does not list them.
    doc.SetupCommandByTypes("Select Meshes", {2}, kRecordCommand, 0);
    CObjectSelectionDlg* dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTemplateId(), 324);
    EXPECT_EQ(ObjectNames(dlg->GetListedObjects()), (std::vector<std::string>{"A", "C"}))
        << "locked and, in mode 0, hidden candidates are not listed";
    EXPECT_EQ(doc.m_nPendingCommand, kRecordCommand);
    EXPECT_EQ(doc.m_nStage, 1);

    // The hidden object is not in the list and is skipped, so three names give two chosen entries.
    // They are passed as c, a to show that the stored order does not follow the clicks.
    EXPECT_EQ(dlg->ChooseObjects({c, hidden, a}), 2);
    dlg->OnOK();
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{a, c})) << "list order, not click order";
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
}

TEST_F(StageTest, OkWithoutChoiceAndCancelRunNothing)
{
    CQNLDoc& doc = Start();
    Add("A");
    Add("B");
    // Both passes use the same document, so the second also shows that a dialog closed with
    // nothing chosen does not block the next request.
    for (bool ok : {true, false}) {
        doc.SetupCommandByTypes("Select", {2}, kRecordCommand, 0);
        CObjectSelectionDlg* dlg = OpenDialog();
        ASSERT_NE(dlg, nullptr);
        // Either call closes the dialog, so dlg is not used after this line.
        ok ? dlg->OnOK() : dlg->OnCancel();
        EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
        EXPECT_EQ(doc.m_nToolActive, 0);
    }
    EXPECT_TRUE(m_Runs.empty());
    EXPECT_TRUE(m_View.m_Hints.empty());
}

TEST_F(StageTest, JustOneObjectInModeOneKeepsTheDialogOpen)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    // The dialog is built by hand here, so the test sets the pending command and stage that a
    // request would have set; OK needs them to know what to run.
    doc.m_nPendingCommand = kRecordCommand;
    doc.m_nStage = 1;
    auto* dlg = new CObjectSelectionDlg(&doc);
    dlg->SetSelectionMode(1);
    dlg->SetCandidateObjects({a, b});
    dlg->Create();
    dlg->ChooseObjects({a, b});
    // With two objects chosen in mode 1, OK reports the mistake, clears the choice and keeps the
    // same dialog open. The second OK, with one object, goes through.
    dlg->OnOK();
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Please select just one object!"}));
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), dlg);
    EXPECT_TRUE(dlg->GetChosenObjects().empty());
    dlg->ChooseObjects({b});
    dlg->OnOK();
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{b}));
}

TEST_F(StageTest, ThreeStagesWithPromptsAndExclusions)
{
    CQNLDoc& doc = Start();
    CTestObject* m1 = Add("M1");
    CTestObject* m2 = Add("M2");
    CTestObject* m3 = Add("M3");
    // M4 is never chosen, but it leaves two candidates in stage 2 and again in stage 3. With a
    // single one the command would run on at once and no dialog would open to be checked.
    Add("M4");
    CTestObject* cloud = Add("Cloud", "", CQNLObject::kPtCloud);

    doc.SetupCommandByTypes("Select Minuend", {2}, kThreeStageCommand, 0);
    CObjectSelectionDlg* dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({m1, m2});
    // OK runs the command, which asks for stage 2 and opens a new dialog before this call returns.
    // The old pointer is done with, so the open dialog is fetched again after each OK.
    dlg->OnOK();

    dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetPrompt(), "Select Subtrahend");
    EXPECT_EQ(dlg->GetTemplateId(), 398) << "kind 1 takes the single-object dialog";
    EXPECT_EQ(ObjectNames(dlg->GetListedObjects()), (std::vector<std::string>{"M3", "M4"}))
        << "stage-1 objects are not offered";
    EXPECT_EQ(doc.m_nStage, 2);
    EXPECT_EQ(doc.m_nToolActive, 1);
    EXPECT_TRUE(m_View.m_Hints.empty()) << "a run that asks for a stage does not update the views";
    // M1 was taken in stage 1 and the cloud is no mesh, so neither is listed; M3 is the one entry
    // that can be chosen.
    EXPECT_EQ(dlg->ChooseObjects({m1, m3, cloud}), 1) << "one entry at most";
    dlg->OnOK();

    dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetPrompt(), "Select Tool");
    EXPECT_EQ(dlg->GetTemplateId(), 324);
    // Stage 3 takes any type but leaves out M1, M2 and M3, which leaves the fourth mesh and the
    // cloud.
    EXPECT_EQ(ObjectNames(dlg->GetListedObjects()), (std::vector<std::string>{"M4", "Cloud"}));
    EXPECT_EQ(doc.m_nStage, 3);
    dlg->ChooseObjects({cloud});
    dlg->OnOK();

    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].stage, 3);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{m1, m2}));
    EXPECT_EQ(m_Runs[0].s2, (std::vector<CQNLObject*>{m3}));
    EXPECT_EQ(m_Runs[0].s3, (std::vector<CQNLObject*>{cloud}));
    EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1})) << "only the last run updates";
}

TEST_F(StageTest, AStageWithoutCandidatesSaysWhatItNeedsAndChangesNothing)
{
    CQNLDoc& doc = Start();
    CTestObject* m1 = Add("M1");
    Add("Cloud", "", CQNLObject::kPtCloud);
    // M1 is the only mesh, so stage 1 runs without a dialog. Stage 2 then asks for a mesh other
    // than M1 and finds none.
    doc.SetupCommandByTypes("Select Minuend", {2}, kThreeStageCommand, 0);
    EXPECT_EQ(doc.m_Selection1, (std::vector<CQNLObject*>{m1}));
    EXPECT_EQ(doc.m_nPendingCommand, kThreeStageCommand);
    EXPECT_EQ(doc.m_nStage, 1) << "the stage-2 request found nothing and changed nothing";
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Nothing to choose for \"Select Subtrahend\": the command needs a mesh other than "
                                       "the ones chosen before and the document holds none, so it cannot go on"});
    EXPECT_TRUE(m_Runs.empty());

    // Every kind of request names what it asks for; a stage-1 request cannot start.
    struct Case {
        std::vector<int> types;
        int stage;
        int kind;
        bool excluding;
        const char* needs;
        const char* cannot;
    };
    // The document's two objects, M1 and the cloud behind it. Excluding both leaves even a request
    // for any type without a candidate.
    const std::vector<CQNLObject*> both = {m1, doc.m_Objects.GetFirst()->GetNext()};
    // The cases cover any type, two types joined by "or", and kinds 2 and 3, which add "hidden"
    // and "shown". The ending follows the stage: "start" in stage 1, "go on" later.
    for (const Case& c : {Case{{-1}, 3, 0, true, "an unlocked object other than the ones chosen before", "go on"},
                          Case{{7, 17}, 1, 0, false, "a sphere or indexed point cloud", "start"},
                          Case{{2}, 2, 2, true, "a hidden mesh", "go on"}, Case{{11}, 2, 3, false, "a shown cone", "go on"}}) {
        SCOPED_TRACE(c.needs);
        HeadlessUI().Reset();
        doc.AskNextSelection("Select", c.types, kThreeStageCommand, c.stage, c.kind, c.excluding ? &both : nullptr);
        EXPECT_EQ(HeadlessUI().m_Messages,
                  std::vector<std::string>{std::string("Nothing to choose for \"Select\": the command needs ") + c.needs +
                                           " and the document holds none, so it cannot " + c.cannot});
        // The requests named stages 1, 2 and 3, yet the document stays at stage 1, because a
        // request without candidates does not store its stage.
        EXPECT_EQ(doc.m_nStage, 1);
        EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    }
    EXPECT_TRUE(m_Runs.empty());
}

TEST_F(StageTest, CancelInStageTwoKeepsEarlierSelectionsAndTheStage)
{
    CQNLDoc& doc = Start();
    CTestObject* m1 = Add("M1");
    CTestObject* m2 = Add("M2");
    CTestObject* m3 = Add("M3");
    // Gives the second selection a known content. It must still be {m1} after the cancel, although
    // m3 was clicked in the dialog: clicks reach the document through OK alone.
    doc.m_Selection2 = {m1}; // left over from an earlier command
    doc.SetupCommandByTypes("Select Minuend", {2}, kThreeStageCommand, 0);
    CObjectSelectionDlg* dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({m2});
    dlg->OnOK();
    dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({m3});
    dlg->OnCancel();

    EXPECT_EQ(doc.m_Selection1, (std::vector<CQNLObject*>{m2}));
    EXPECT_EQ(doc.m_Selection2, (std::vector<CQNLObject*>{m1}));
    // The stage number stays at 2 after a cancel, so it does not tell whether a command is
    // waiting; the pending command, -1 here, does.
    EXPECT_EQ(doc.m_nStage, 2);
    EXPECT_EQ(doc.m_nPendingCommand, -1) << "the pending command is dropped";
    EXPECT_EQ(doc.m_nToolActive, 0);
    EXPECT_TRUE(m_Runs.empty());
    EXPECT_TRUE(m_View.m_Hints.empty());

    doc.SetupCommandByTypes("Select", {2}, kRecordCommand, 0);
    EXPECT_EQ(doc.m_nStage, 1) << "the next command starts at stage 1 again";
    ASSERT_NE(OpenDialog(), nullptr);
    OpenDialog()->OnCancel();
}

TEST_F(StageTest, CandidateFilters)
{
    CQNLDoc& doc = Start();
    CTestObject* el = Add("Clasp", "CastConst");
    // Setting an element type is what gives an object a construction record here. "Plain" gets
    // none and drops out for that reason; "FinalConstruction" has one, so it can drop out by its
    // name alone.
    el->m_ConstructionRecord.m_nElementType = 4;
    CTestObject* finished = Add("FinalConstruction", "CastConst");
    finished->m_ConstructionRecord.m_nElementType = 4;
    Add("Plain", "CastConst");
    CTestObject* offset = Add("RetentionOffset", "Calculated");
    CTestObject* hidden = Add("Hidden");
    // The retention offset is hidden too, so it would pass the test for hidden objects if it were
    // not left out by its name.
    offset->SetVisible(0);
    hidden->SetVisible(0);

    // Group elements: only objects with a construction record, never "FinalConstruction"; the one
    // left runs at once.
    doc.SetupCommandByGroupElements("Edit Element", "CastConst", kRecordCommand, 1);
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{el}));

    std::vector<CQNLObject*> out;
    EXPECT_EQ(doc.CollectCandidatesByVisibility({-1}, out, 0), 1);
    EXPECT_EQ(out, (std::vector<CQNLObject*>{hidden})) << "never the retention offset";

    out.clear();
    // Clasp now has the display mode passed to the next call and is left out. The other four
    // meshes stay, hidden ones included, since this filter does not look at visibility.
    el->SetDisplayMode(CQNLObject::kTransparent);
    doc.CollectCandidatesByTypes({2}, out, CQNLObject::kTransparent);
    EXPECT_EQ(ObjectNames(out), (std::vector<std::string>{"FinalConstruction", "Plain", "RetentionOffset", "Hidden"}));

    out.clear();
    const std::vector<CQNLObject*> exclusion = {el, hidden};
    doc.CollectCandidatesExcluding({2}, out, &exclusion);
    EXPECT_EQ(ObjectNames(out), (std::vector<std::string>{"FinalConstruction", "Plain", "RetentionOffset"}));
    out.clear();
    // Without an exclusion list all five meshes come back, hidden or not.
    EXPECT_EQ(doc.CollectCandidatesExcluding({2}, out, nullptr), 5);

    // Kinds 2 and 3 offer hidden or shown objects.
    doc.AskNextSelection("Show Objects", {-1}, kRecordCommand, 1, 2, nullptr);
    ASSERT_EQ(m_Runs.size(), 2u) << "only one hidden candidate: runs at once";
    EXPECT_EQ(m_Runs[1].s1, (std::vector<CQNLObject*>{hidden}));
    // Three objects are shown, so a dialog opens this time; the hidden mesh and the hidden
    // retention offset are missing from its list.
    doc.AskNextSelection("Hide Objects", {-1}, kRecordCommand, 1, 3, nullptr);
    CObjectSelectionDlg* dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetSelectionMode(), 3);
    EXPECT_EQ(ObjectNames(dlg->GetListedObjects()), (std::vector<std::string>{"Clasp", "FinalConstruction", "Plain"}));
    dlg->OnCancel();
}

TEST_F(StageTest, ClosingTheDocumentClosesItsDialogsWithoutRunning)
{
    CQNLDoc& doc = Start();
    Add("A");
    Add("B");
    doc.SetupCommandByTypes("Select", {2}, kRecordCommand, 0);
    ASSERT_NE(OpenDialog(), nullptr);
    // Destroys the document, so doc must not be used from here on; the checks go through the
    // static dialog lookup and the fixture's own records.
    m_pSession.reset();
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_TRUE(m_Runs.empty());
}
