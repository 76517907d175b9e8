// The command rows checked against their table of cases: each row runs stage after stage on a
// document whose rows report their requests and calls to a recorder instead of asking and
// calling; over all cases, every id has exactly one row, given as data, and a row whose
// operation this build lacks says so once and changes nothing.
#include "tests/app/CommandRowTable.h"

#include <set>

#include "app/dispatch/CQNLCommandTable.h"

namespace {

// Spells out the excluded objects as the recorder is expected to report them: object names in
// stage order, parted by one space. The names are those the test below gives its objects, so
// renaming A1 to B2 there means changing these strings too.
std::string ExpectedExclusion(EQnlStageExclusion exclusion)
{
    switch (exclusion) {
    case EQnlStageExclusion::kNone: return "";
    case EQnlStageExclusion::kStage1: return "A1 A2";
    case EQnlStageExclusion::kStage2: return "B1 B2";
    case EQnlStageExclusion::kStages1And2: return "A1 A2 B1 B2";
    }
    // Reached only by a value outside the listed enumerators; no object is called "?", so the
    // comparison then fails instead of passing as no exclusion.
    return "?";
}

// A fixture without a parameter: its tests walk all the cases themselves, while a TEST_P would
// repeat that walk for each case.
class CommandRowTableWhole : public AppFixture {};

} // namespace

TEST_P(CommandRowTable, AsksCallsAndEndsAsItsRowSays)
{
    const CRowCase& c = GetParam();
    const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(c.id);
    ASSERT_NE(data, nullptr) << "the row is given as data";
    EXPECT_EQ(data->shape, c.shape);
    CQNLDoc& doc = Start();
    // One pair of objects per stage. Three stages leave room for two requests at most; a case with
    // a third would index past the end.
    const std::vector<std::vector<CQNLObject*>> stages = {
        {Add("A1"), Add("A2")}, {Add("B1"), Add("B2")}, {Add("C1"), Add("C2")}};
    CRowRecorder recorder;
    // Each request takes one stage and the call takes the one after. With two requests last is 3:
    // stages 1 and 2 ask, stage 3 calls; with none, stage 1 calls at once.
    const int last = static_cast<int>(c.requests.size()) + 1;
    doc.m_nPendingCommand = c.id;
    for (int stage = 1; stage <= last; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        // The recorder opens no selection, so the test itself moves the stage on and supplies the
        // objects chosen for it.
        doc.m_nStage = stage;
        doc.SetStageSelection(stages[stage - 1]);
        recorder.Clear();
        m_View.m_Hints.clear();
        doc.ExecutePendingCommand();
        if (stage < last) {
            const CQNLStageRequest& want = c.requests[stage - 1];
            // An ASSERT, because the next line reads the first element.
            ASSERT_EQ(recorder.m_Asks.size(), 1u);
            const CRowRecorder::Ask& ask = recorder.m_Asks[0];
            EXPECT_EQ(ask.request.prompt, want.prompt);
            EXPECT_EQ(ask.request.types, want.types) << "the allowed types in their order";
            EXPECT_EQ(ask.request.mode, want.mode);
            EXPECT_EQ(ask.command, c.id);
            // The request names the stage its answer is for: asked in stage 1, it carries 2.
            EXPECT_EQ(ask.stage, stage + 1);
            EXPECT_EQ(ask.exclusion, ExpectedExclusion(want.exclusion));
            EXPECT_TRUE(recorder.m_Calls.empty());
            EXPECT_TRUE(m_View.m_Hints.empty()) << "a request ends without updating the views";
        } else {
            EXPECT_TRUE(recorder.m_Asks.empty());
            EXPECT_EQ(recorder.m_Calls, c.calls);
            // A finished row sends hint 1 exactly once, or no hint at all when its ending is
            // kNoUpdate.
            EXPECT_EQ(m_View.m_Hints, c.ending == kNoUpdate ? std::vector<int>{} : std::vector<int>{1});
        }
    }
    // With only A1 selected, such a row neither calls its operation nor updates the views.
    if (c.needsTwo) {
        SCOPED_TRACE("one object where two are needed");
        doc.m_nStage = 1;
        doc.SetStageSelection({stages[0][0]});
        recorder.Clear();
        m_View.m_Hints.clear();
        doc.ExecutePendingCommand();
        EXPECT_TRUE(recorder.m_Calls.empty());
        EXPECT_TRUE(m_View.m_Hints.empty());
    }
    // One stage past the last, for example stage 4 of a row with two requests: nothing is called
    // or asked, yet the views still get their one update.
    if (c.shape == EQnlRowShape::kStaged) {
        SCOPED_TRACE("a stage the row does not ask for");
        doc.m_nStage = last + 1;
        recorder.Clear();
        m_View.m_Hints.clear();
        doc.ExecutePendingCommand();
        EXPECT_TRUE(recorder.m_Calls.empty());
        EXPECT_TRUE(recorder.m_Asks.empty());
        EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});
    }
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

TEST_F(CommandRowTableWhole, EveryIdHasExactlyOneRowGivenAsData)
{
    const std::vector<CRowCase> all = AllRowCases();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(all.empty());
    std::set<int> ids;
    for (const CRowCase& c : all) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second) << "two cases for one id";
        const CQNLCommandTableEntry* entry = QnlFindCommandTableEntry(c.id);
        ASSERT_NE(entry, nullptr) << "an id of the command table";
        EXPECT_EQ(entry->name, c.name);
        EXPECT_NE(CQNLCommandRows::Get().FindData(c.id), nullptr);
    }
    // The set above catches an id repeated among the cases; this catches one registered twice
    // among the rows.
    EXPECT_TRUE(CQNLCommandRows::Get().RegisteredTwice().empty());
}

TEST_F(CommandRowTableWhole, ARowWhoseOperationIsMissingSaysSoOnceAndChangesNothing)
{
    // A row of this test stands for the missing operations even when every row of the table is
    // built; it has an id outside the table, so it is named by its number.
    constexpr int kMissing = 39010;
    CQNLCommandRows::Get().Register(kMissing, QnlDirectRow({"CMissing::Run", {EQnlRowArg::kStage1}}));
    std::vector<std::pair<int, std::string>> missing = {{kMissing, "Command 39010"}};
    for (const CRowCase& c : AllRowCases()) {
        const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(c.id);
        // A row lacks its operation when its data is there but the call is empty. One without a
        // name is expected under its number, like the planted row.
        if (data && !data->operation.call)
            missing.emplace_back(c.id, c.name.empty() ? "Command " + std::to_string(c.id) : c.name);
    }
    CQNLDoc& doc = Start();
    const std::vector<CQNLObject*> chosen = {Add("A1"), Add("A2")};
    // Both baselines are taken after the two objects are added, so only what the rows do can shift
    // them.
    const int objects = doc.m_Objects.GetCount();
    const unsigned step = doc.m_Undo.GetStepSerial();
    for (const auto& [id, text] : missing) {
        SCOPED_TRACE(id);
        // Clears the messages of the row before, so that the comparison below proves this row gave
        // exactly one.
        HeadlessUI().Reset();
        m_View.m_Hints.clear();
        doc.m_nPendingCommand = id;
        doc.m_nStage = 1;
        doc.SetStageSelection(chosen);
        doc.ExecutePendingCommand();
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{text + " is not available in this version."});
        EXPECT_TRUE(m_View.m_Hints.empty());
        EXPECT_EQ(doc.m_Objects.GetCount(), objects);
        EXPECT_EQ(doc.m_Undo.GetStepSerial(), step);
    }
    // The registry is shared through Get(), so the planted row is overwritten before other tests
    // run. The checks in the loop are EXPECTs, which carry on after a failure; an ASSERT there
    // would return early and skip this.
    CQNLCommandRows::Get().Register(kMissing, CQNLCommandRow());
}
