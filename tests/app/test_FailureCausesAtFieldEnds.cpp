// The meshing rows and Create Model at the ends of their fields, on every shared scan through the
// dispatcher: each number field of the row's first dialog set to its lowest and its highest
// value in turn, every other value as the dialog opens. A run ends in a result or in a message;
// a failure names its cause after the error text ("Error meshing cloud: ..."), never the bare
// error text alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/SectionContours.h"

namespace {

struct CEndsRow {
    int command;
    // The row starts on a stump cut from the scan (the model creations), else on the point list.
    bool onStump;
};

const CEndsRow kRows[] = {
    {32885, false}, {33196, false}, {33233, false}, {33204, false}, {33276, false},
    {33147, false}, {33168, false}, {33561, false}, {33371, true},  {33461, true},
};

// The bare error texts a failure once ended with.
bool BareError(const std::string& message)
{
    for (const char* bare : {"Error meshing cloud", "Error creating model", "Error meshing Object", "Error meshing "})
        if (message.rfind(bare, 0) == 0 && message.find(": ") == std::string::npos)
            return true;
    return false;
}

// One row on one scan.
struct CEndsRun {
    CEndsRow row;
    const char* scan;
};

// The runs of the meshing rows or of the model creations (a ctest entry each, the model
// creations taking several seconds a run).
std::vector<CEndsRun> EndsRuns(bool modelCreation)
{
    std::vector<CEndsRun> runs;
    for (const char* scan : sections::kDentalScans)
        for (const CEndsRow& row : kRows)
            if (row.onStump == modelCreation)
                runs.push_back({row, scan});
    return runs;
}

std::string EndsRunName(const ::testing::TestParamInfo<CEndsRun>& info)
{
    return sections::TestNameOf(info.param.scan) + "_" + std::to_string(info.param.row.command);
}

class FailureCausesAtFieldEnds : public MeshCommandFixture, public ::testing::WithParamInterface<CEndsRun> {
protected:
    // One run of the row: the field (0: none) of its first dialog set to the value, OK in every
    // dialog, each later selection taking the first object offered. The number fields of the
    // first dialog go to fields; the message the run ended with, if any, is returned.
    std::string RunWith(const CEndsRow& row, int field, bool highest, std::vector<int>* fields)
    {
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        HeadlessDialogs().m_ModalScript.clear();
        CObjTriMesh* scan = AddScan(GetParam().scan, "Scan");
        CQNLObject* first = row.onStump ? static_cast<CQNLObject*>(AddPiece(*scan, "Stump", 4.0f))
                                        : AddVertices(*scan, "Points", std::max<size_t>(1, scan->m_Points.size() / 3000));
        int dialog = 0;
        for (int i = 0; i < 4; ++i)
            HeadlessDialogs().m_ModalScript.push_back([&, field, highest](CQNLDialog& d) {
                if (dialog++ == 0) {
                    for (const CQNLControlState& c : d.GetControls()) {
                        const CQNLNumberField* f = c.tmpl.kind == CQNLControlKind::kEdit && c.enabled
                                                       ? d.NumberField(c.tmpl.id)
                                                       : nullptr;
                        if (!f)
                            continue;
                        if (fields)
                            fields->push_back(c.tmpl.id);
                        if (c.tmpl.id == field)
                            d.UserSetText(field, StrFormat("%.15g", highest ? f->hi : f->lo));
                    }
                }
                d.UserClick(IDOK);
            });
        const size_t messages = HeadlessUI().m_Messages.size();
        RunOn(row.command, {first});
        TakeFirstOfferedInLaterStages();
        HeadlessDialogs().m_ModalScript.clear();
        QnlDestroyModelessDialogs();
        return HeadlessUI().m_Messages.size() > messages ? HeadlessUI().m_Messages.back() : "";
    }
};

} // namespace

TEST_P(FailureCausesAtFieldEnds, AFailureAtAFieldsEndNamesItsCause)
{
    QNL_REQUIRE_SHARED_DATA();
    const CEndsRow& row = GetParam().row;
    std::vector<int> fields;
    const std::string opening = RunWith(row, 0, false, &fields);
    EXPECT_FALSE(BareError(opening)) << "the failure at the opening values names no cause: " << opening;
    for (int field : fields)
        for (bool highest : {false, true}) {
            SCOPED_TRACE(::testing::Message() << row.command << " field " << field << (highest ? " highest" : " lowest"));
            const std::string message = RunWith(row, field, highest, nullptr);
            if (!message.empty())
                std::cout << "[ message  ] " << row.command << " " << field << (highest ? " hi " : " lo ")
                          << GetParam().scan << ": " << message << "\n";
            EXPECT_FALSE(BareError(message)) << "the failure names no cause: " << message;
        }
}

INSTANTIATE_TEST_SUITE_P(Meshing, FailureCausesAtFieldEnds, ::testing::ValuesIn(EndsRuns(false)), EndsRunName);
INSTANTIATE_TEST_SUITE_P(ModelCreation, FailureCausesAtFieldEnds, ::testing::ValuesIn(EndsRuns(true)), EndsRunName);
