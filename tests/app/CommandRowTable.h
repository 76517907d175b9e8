#pragma once
// The command rows as a table of cases: each case gives what the row of one command id must do
// (its requests for later stages, "needs two", the calls of its last stage with their arguments,
// and the ending), and test_CommandRowTable.cpp runs the registered row on a document whose rows
// report to a recorder instead of asking and calling. Each group of rows keeps its cases in a
// file of its own (test_CommandRowTable_<group>.cpp) that adds them with AddRowCases and
// instantiates the table test over them:
//
//   const std::vector<CRowCase>& kRows = AddRowCases({
//       Direct(32823, "Thin", "CQNLEditFunc::Thin([A1 A2])"),
//       Staged(32936, "Plane Cross Sections", {{"Select Planes", {4}, 0, kNothingExcluded}},
//              "CQNLEditFunc::PlaneCrossSections([A1 A2], [B1 B2])"),
//   });
//   INSTANTIATE_TEST_SUITE_P(Editing, CommandRowTable, ::testing::ValuesIn(kRows), RowCaseName);

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "tests/app/AppFixture.h"

// Stage 1 holds the objects A1 and A2, stage 2 B1 and B2, stage 3 C1 and C2. A call is written
// "<operation>(<arguments>)": a whole selection as its objects in brackets ("[A1 A2]"), one
// object by its name ("B1"), a null object as "-". A row called per object makes one call each.
struct CRowCase {
    int id = 0;
    // The short name of the command table ("" for a command without one).
    std::string name;
    EQnlRowShape shape = EQnlRowShape::kDirect;
    // The requests of stages 1 and 2, for stages 2 and 3.
    std::vector<CQNLStageRequest> requests;
    bool needsTwo = false;
    // The calls of the last stage, in order.
    std::vector<std::string> calls;
    // The ending of the last stage (a row that reads its result is run with the result 0).
    EQnlRowEnding ending = EQnlRowEnding::kUpdateViews;
};

constexpr EQnlRowEnding kViewsUpdated = EQnlRowEnding::kUpdateViews;
constexpr EQnlRowEnding kNoUpdate = EQnlRowEnding::kNoUpdate;
constexpr EQnlStageExclusion kNothingExcluded = EQnlStageExclusion::kNone;
constexpr EQnlStageExclusion kStage1Excluded = EQnlStageExclusion::kStage1;
constexpr EQnlStageExclusion kStage2Excluded = EQnlStageExclusion::kStage2;
constexpr EQnlStageExclusion kStages1And2Excluded = EQnlStageExclusion::kStages1And2;
constexpr int kMultiple = 0;
constexpr int kSingle = 1;

// A row with one stage that runs an operation (views updated unless said otherwise).
CRowCase Direct(int id, std::string name, std::vector<std::string> calls, EQnlRowEnding ending = kViewsUpdated);
// The same for a row that needs two objects in stage 1.
CRowCase NeedsTwo(int id, std::string name, std::vector<std::string> calls);
// A row with one stage that opens a tool dialog (returns without updating unless said otherwise).
CRowCase Tool(int id, std::string name, std::string call, EQnlRowEnding ending = kNoUpdate);
// A row that asks for further stages and then calls its operation or opens its dialog.
CRowCase Staged(int id, std::string name, std::vector<CQNLStageRequest> requests, std::vector<std::string> calls,
                EQnlRowEnding ending = kViewsUpdated);

// Keeps a file's cases for the checks over the whole table and returns them.
const std::vector<CRowCase>& AddRowCases(std::vector<CRowCase> cases);
// Every case added so far.
std::vector<CRowCase> AllRowCases();

std::string RowCaseName(const ::testing::TestParamInfo<CRowCase>& info);

inline std::string RecordedNames(const std::vector<CQNLObject*>& objects)
{
    std::string text;
    for (const CQNLObject* o : objects)
        text += (text.empty() ? "" : " ") + o->GetName();
    return text;
}

// Stands in for every operation and selection request of the rows given as data while it lives.
class CRowRecorder : public CQNLRowObserver {
public:
    struct Ask {
        CQNLStageRequest request;
        int command;
        int stage;
        std::string exclusion;
    };

    CRowRecorder() { CQNLCommandRows::Get().SetObserver(this); }
    ~CRowRecorder() override { CQNLCommandRows::Get().SetObserver(nullptr); }

    void Asked(const CQNLStageRequest& request, int command, int stage,
               const std::vector<CQNLObject*>& exclusion) override
    {
        m_Asks.push_back({request, command, stage, RecordedNames(exclusion)});
    }
    void Called(const std::string& operation, const CQNLRowArgs& args) override
    {
        std::string text = operation + "(";
        for (size_t i = 0; i < args.Size(); ++i) {
            text += i ? ", " : "";
            if (args.IsObject(i))
                text += args.Object(i) ? args.Object(i)->GetName() : "-";
            else
                text += "[" + RecordedNames(args.Objects(i)) + "]";
        }
        m_Calls.push_back(text + ")");
    }
    int Result(const std::string&) override { return m_nResult; }
    void Clear()
    {
        m_Asks.clear();
        m_Calls.clear();
    }

    std::vector<Ask> m_Asks;
    std::vector<std::string> m_Calls;
    // What the operations of rows that read their result return.
    int m_nResult = 0;
};

// Runs one case's row stage by stage; defined in test_CommandRowTable.cpp.
class CommandRowTable : public AppFixture, public ::testing::WithParamInterface<CRowCase> {};
