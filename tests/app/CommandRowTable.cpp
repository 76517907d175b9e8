// The cases of the command row table: constructors for each row shape, and the case lists that
// every test_CommandRowTable_<group>.cpp adds while the executable starts.
#include "tests/app/CommandRowTable.h"

#include <deque>

// The other constructors start from this one and change only what differs, so a field they leave
// alone keeps its default from CRowCase.
CRowCase Direct(int id, std::string name, std::vector<std::string> calls, EQnlRowEnding ending)
{
    CRowCase c;
    c.id = id;
    c.name = std::move(name);
    c.calls = std::move(calls);
    c.ending = ending;
    return c;
}

CRowCase NeedsTwo(int id, std::string name, std::vector<std::string> calls)
{
    CRowCase c = Direct(id, std::move(name), std::move(calls));
    c.needsTwo = true;
    return c;
}

CRowCase Tool(int id, std::string name, std::string call, EQnlRowEnding ending)
{
    CRowCase c = Direct(id, std::move(name), {std::move(call)}, ending);
    c.shape = EQnlRowShape::kToolDialog;
    return c;
}

CRowCase Staged(int id, std::string name, std::vector<CQNLStageRequest> requests, std::vector<std::string> calls,
                EQnlRowEnding ending)
{
    CRowCase c = Direct(id, std::move(name), std::move(calls), ending);
    c.shape = EQnlRowShape::kStaged;
    c.requests = std::move(requests);
    return c;
}

namespace {

std::deque<std::vector<CRowCase>>& CaseFiles()
{
    // Built on first use, so it is ready whichever file's static initialiser runs first. A deque
    // keeps references to its elements valid when more are appended; the groups hold on to such
    // references as their kRows.
    static std::deque<std::vector<CRowCase>> files;
    return files;
}

} // namespace

const std::vector<CRowCase>& AddRowCases(std::vector<CRowCase> cases)
{
    return CaseFiles().emplace_back(std::move(cases));
}

std::vector<CRowCase> AllRowCases()
{
    std::vector<CRowCase> all;
    for (const std::vector<CRowCase>& file : CaseFiles())
        all.insert(all.end(), file.begin(), file.end());
    return all;
}

std::string RowCaseName(const ::testing::TestParamInfo<CRowCase>& info)
{
    // The id stands in for the name, which may be empty or contain spaces that a test name cannot
    // have. Ids must therefore differ within a group.
    return "Id" + std::to_string(info.param.id);
}
