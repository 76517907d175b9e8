// The dispatcher's contract: rows as data (direct, staged over two and three stages, tool
// dialog), the two endings, nested runs, the single-candidate rule, exclusions, cancelling,
// ids outside the table, and what an exception leaving a handler does.
#include "tests/app/AppFixture.h"

#include <optional>
#include <stdexcept>

#include "app/dispatch/CObjectSelectionSinDlg.h"
#include "app/dispatch/CQNLCommandTable.h"
#include "core/model/CCancelException.h"
#include "platform/CQNLEventGuard.h"

namespace {

// These ids lie above 33701, where the search for a command without a row ends, so the rows set up
// here never replace one that the search could meet. TearDown blanks them, so an id that a real
// command uses must not be added.
constexpr int kTwoStages = 39002;
constexpr int kThreeStages = 39003;
constexpr int kNeedsTwo = 39004;
constexpr int kThrows = 39005;

// Adds four rows of its own to the table that CQNLCommandRows::Get() shares with the whole test
// process, and blanks them again afterwards. The handlers hold the fixture's this pointer, so a
// row left behind would call into a destroyed fixture.
class DispatcherContract : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Copies the stage and the three selections at the moment of the run, so later changes to
        // the document don't alter what a test compares.
        auto record = [this](CQNLDoc& doc) {
            m_Runs.push_back({doc.m_nStage, doc.m_Selection1, doc.m_Selection2, doc.m_Selection3});
        };
        CQNLCommandRows& rows = CQNLCommandRows::Get();
        // The requests describe stage 2 onwards, as the stage-1 selection comes from the caller:
        // one request makes a two-stage command, two make a three-stage one. The number after the
        // type list is the dialog mode, where 1 opens the single-selection dialog.
        rows.Register(kTwoStages, CQNLCommandRowData{.shape = EQnlRowShape::kStaged,
                                                     .requests = {{"Select Subtrahend", {2}, 1, EQnlStageExclusion::kStage1}},
                                                     .run = record});
        rows.Register(kThreeStages,
                      CQNLCommandRowData{.shape = EQnlRowShape::kStaged,
                                         .requests = {{"Second", {2}, 0, EQnlStageExclusion::kStage1},
                                                      {"Third", {2}, 0, EQnlStageExclusion::kStages1And2}},
                                         .run = record});
        rows.Register(kNeedsTwo, CQNLCommandRowData{.needsTwo = true, .run = record});
        // Replaces the selected object inside an open undo step before it throws, so there is a
        // real change to take back. m_bCancel is read when the handler runs, which lets one
        // registered row serve both kinds of exception.
        rows.Register(kThrows, CQNLCommandRowData{.run = [this](CQNLDoc& doc) {
                          doc.m_Undo.Begin("Half Done");
                          doc.AddObject(doc.m_Selection1.front(), new CTestObject("Replacement"), 0);
                          if (m_bCancel)
                              throw CCancelException();
                          throw std::runtime_error("out of memory");
                      }});
    }
    void TearDown() override
    {
        for (int id : {kTwoStages, kThreeStages, kNeedsTwo, kThrows})
            CQNLCommandRows::Get().Register(id, CQNLCommandRow());
        AppFixture::TearDown();
    }
    // With 0 a lone candidate is taken without asking; with 1 the dialog opens even for one.
    void ForceSelection(int force) { QnlProfile().WriteProfileInt("Settings", "ForceObjSel", force); }

    bool m_bCancel = false;
};

} // namespace

TEST_F(DispatcherContract, IdsOutsideTheTableOnlyRedrawAndTableIdsWithoutARowAreReported)
{
    EXPECT_EQ(QnlCommandTableSize(), 352);
    EXPECT_EQ(QnlFindCommandTableEntry(32824), nullptr);
    EXPECT_STREQ(QnlFindCommandTableEntry(33665)->name, "Remove Penetration");
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    // Three ways to be outside: 32824 is a gap between table ids, 33702 comes just after the last
    // id searched below, and 40000 is far beyond.
    for (int id : {32824, 33702, 40000}) {
        doc.m_nPendingCommand = id;
        doc.m_nStage = 1;
        doc.SetStageSelection({a});
        doc.ExecutePendingCommand();
    }
    EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // A command of the table that this build has no row for says so by its name and does not
    // redraw; when every command has a row, one is taken away for the check.
    int missing = 32822;
    // Stops at the first id that has a table entry but no row; ids without an entry are passed
    // over. Ending at 33702 means that every entry has its row.
    while (missing <= 33701 && (!QnlFindCommandTableEntry(missing) || CQNLCommandRows::Get().Find(missing)))
        ++missing;
    // Both stay empty when the search found a command without a row, and then nothing is put back.
    // Otherwise they take copies before Register blanks the entry, and a row given as data is
    // restored as data.
    CQNLCommandRow removed;
    std::optional<CQNLCommandRowData> removedData;
    if (missing > 33701) {
        missing = 33472;
        removed = *CQNLCommandRows::Get().Find(missing);
        if (const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(missing))
            removedData = *data;
        CQNLCommandRows::Get().Register(missing, CQNLCommandRow());
    }
    doc.m_nPendingCommand = missing;
    doc.ExecutePendingCommand();
    // The row goes back before the first ASSERT below: a failing ASSERT leaves the test at once,
    // and later tests would find the shared table without this command.
    if (removedData)
        CQNLCommandRows::Get().Register(missing, *removedData);
    else if (removed)
        CQNLCommandRows::Get().Register(missing, removed);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], QnlCommandEntryText(missing) + " is not available in this version.");
    EXPECT_EQ(m_View.m_Hints.size(), 3u);
}

TEST_F(DispatcherContract, ASingleCandidateRunsTheNextStageNestedAndTheViewsRedrawOnce)
{
    ForceSelection(0);
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    // Stage 1 has only A and takes it. The request then looks among A and B, leaves out A as
    // chosen in stage 1, and finds B alone, so stage 2 also goes on without a dialog.
    doc.StartSelection("First", {a}, kTwoStages, 1, 0);
    ASSERT_EQ(m_Runs.size(), 1u) << "stage 2 ran inside stage 1 without a dialog";
    EXPECT_EQ(m_Runs[0].stage, 2);
    EXPECT_EQ(m_Runs[0].s1, std::vector<CQNLObject*>{a});
    EXPECT_EQ(m_Runs[0].s2, std::vector<CQNLObject*>{b}) << "the stage-1 object is not offered again";
    EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
}

TEST_F(DispatcherContract, ForcedSelectionOpensTheSingleDialogAndCancelRunsNothing)
{
    ForceSelection(1);
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    doc.StartSelection("First", {a}, kTwoStages, 1, 0);
    CObjectSelectionDlg* first = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(first, nullptr) << "one candidate, but the setting asks for the dialog";
    first->ChooseObjects({a});
    first->OnOK();
    CObjectSelectionDlg* second = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dynamic_cast<CObjectSelectionSinDlg*>(second), nullptr) << "mode 1: the single-selection dialog";
    EXPECT_EQ(second->GetTemplateId(), 398);
    EXPECT_EQ(second->GetPrompt(), "Select Subtrahend");
    EXPECT_EQ(second->GetListedObjects(), std::vector<CQNLObject*>{b});
    second->OnCancel();
    EXPECT_TRUE(m_Runs.empty());
    EXPECT_TRUE(m_View.m_Hints.empty());
    EXPECT_EQ(doc.m_Selection1, std::vector<CQNLObject*>{a});
}

TEST_F(DispatcherContract, TheThirdStageExcludesBothEarlierSelections)
{
    ForceSelection(0);
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    CTestObject* c = Add("C");
    Add("D");
    doc.StartSelection("First", {a}, kThreeStages, 1, 0);
    CObjectSelectionDlg* second = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(second, nullptr);
    // Three candidates open the dialog although the setting is 0, since only a lone candidate is
    // taken unasked. Choosing B and C here leaves the third request D out of four objects.
    EXPECT_EQ(ObjectNames(second->GetListedObjects()), (std::vector<std::string>{"B", "C", "D"}));
    second->ChooseObjects({b, c});
    second->OnOK();
    // Only D is left for the third input: it is taken at once.
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].stage, 3);
    EXPECT_EQ(ObjectNames(m_Runs[0].s3), std::vector<std::string>{"D"});
    EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});
}

TEST_F(DispatcherContract, NoCandidateIsToldAndTooFewObjectsEndSilentlyBothWithoutRedraw)
{
    ForceSelection(0);
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    // A is the only object and the second request excludes it, which leaves no candidates at all.
    doc.StartSelection("First", {a}, kTwoStages, 1, 0);
    EXPECT_TRUE(m_Runs.empty());
    EXPECT_EQ(doc.m_nPendingCommand, kTwoStages);
    EXPECT_EQ(doc.m_nStage, 1) << "(id, 1) kept";
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Nothing to choose for \"Select Subtrahend\": the command needs a mesh other "
                                       "than the ones chosen before and the document holds none, so it cannot go on"});
    // Clears the message of the first command, so the check below speaks for the second one alone.
    HeadlessUI().Reset();
    doc.StartSelection("Two", {a}, kNeedsTwo, 1, 0);
    EXPECT_TRUE(m_Runs.empty());
    EXPECT_TRUE(m_View.m_Hints.empty());
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    CTestObject* b = Add("B");
    // No new command is started: ExecutePendingCommand uses the id and stage that the silent
    // ending left pending, and this time the selection holds two objects.
    doc.SetStageSelection({a, b});
    doc.ExecutePendingCommand();
    EXPECT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});
}

TEST_F(DispatcherContract, AnExceptionEndsTheHandlerWithoutRedrawOrHalfDoneStep)
{
    ForceSelection(0);
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    doc.m_Undo.Begin("Earlier");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        m_bCancel = cancel;
        HeadlessUI().m_Messages.clear();
        // QnlRunGuarded returns false for both exceptions, but a cancel gives no message, while a
        // runtime_error is reported with its text.
        EXPECT_FALSE(QnlRunGuarded([&] { doc.StartSelection("Objects", {a}, kThrows, 1, 0); }));
        EXPECT_EQ(HeadlessUI().m_Messages.size(), cancel ? 0u : 1u);
        if (!cancel) {
            EXPECT_EQ(HeadlessUI().m_Messages[0], "Command failed: out of memory");
        }
        EXPECT_TRUE(m_View.m_Hints.empty());
        EXPECT_EQ(ObjectNames({doc.m_Objects.GetFirst()}), std::vector<std::string>{"A"});
        // One object named A means that the replacement is gone and the source is back in the
        // list. The second pass selects through the same pointer, so it depends on this too.
        EXPECT_EQ(doc.m_Objects.GetCount(), 1);
        std::string undo;
        EXPECT_FALSE(doc.OnUpdateUndo(undo)) << "the half-done step is taken back and emptied";
        EXPECT_EQ(doc.m_nPendingCommand, -1);
    }
}
