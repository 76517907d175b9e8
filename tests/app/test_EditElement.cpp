// Edit Element: the tool that built an element is reopened with its objects and the element.
#include "tests/app/DocCommandFixture.h"

#include "app/dispatch/CQNLCommandRows.h"

namespace {

using EditElement = DocCommandFixture;

// The code ends up as the element type in the construction record, the value that decides which
// tool reopens.
ObjEntry Element(std::string name, int code, int locked = 0)
{
    return {std::move(name), "CastConst", CQNLObject::kTriMesh, 1, CQNLObject::kGouraud, code, locked};
}

} // namespace

TEST_F(EditElement, EachCodeReopensItsToolWithItsObjects)
{
    Start();
    RecordTools();
    RegisterEditElementTool();
    CTestObject* fixed = AddEntry({"FixedModel"});
    CTestObject* gingiva = AddEntry({"GingivaModel"});
    CTestObject* element = AddEntry(Element("Clasp", 4));
    CTestObject* crown = AddEntry(Element("Telescopic Crown", 10));
    AddEntry(Element("Locked", 2, 1));
    (void)fixed;
    // The locked element appears in neither list, so no tool may be handed it.
    const std::vector<CQNLObject*> all = {element, crown};
    const std::vector<CQNLObject*> crowns = {crown};
    struct Case {
        int code;
        EQnlTool tool;
        std::vector<CQNLObject*> objects;
    };
    // The first list comes in by value, so appending leaves all and crowns unchanged for the other
    // rows.
    auto with = [&](std::vector<CQNLObject*> a, const std::vector<CQNLObject*>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Order counts in the object lists: code 0 expects the elements before the gingiva model,
    // codes 1, 2 and 11 the reverse. Code 9 expects only the crown, whose own record holds 10.
    const Case cases[] = {
        {0, EQnlTool::kStabilizer, with(all, {gingiva})},
        {1, EQnlTool::kLibraryTooth, with({gingiva}, all)},
        {2, EQnlTool::kRetention, with({gingiva}, all)},
        {3, EQnlTool::kFinishLine, {gingiva}},
        {4, EQnlTool::kClasp, {gingiva}},
        {5, EQnlTool::kOcclusalRest, {}},
        {6, EQnlTool::kRetentionAreaLJ, {}},
        {7, EQnlTool::kUpperBase, {}},
        {8, EQnlTool::kRetentionArea, {}},
        {9, EQnlTool::kConnectorCrowns, with(crowns, {gingiva})},
        {10, EQnlTool::kTelCrownWizard, {}},
        {11, EQnlTool::kImportGeometry, with({gingiva}, all)},
    };
    for (const Case& c : cases) {
        m_Requests.clear();
        // Only the code changes between passes; name and group stay, so the code alone selects the
        // tool.
        element->m_ConstructionRecord.m_nElementType = c.code;
        Doc().EditConstructionElement(element);
        // Stops the test on a missing request, as the lines below index the first one.
        ASSERT_EQ(m_Requests.size(), 1u) << c.code;
        EXPECT_EQ(m_Requests[0].tool, c.tool) << c.code;
        EXPECT_EQ(m_Requests[0].edited, element) << c.code;
        EXPECT_EQ(m_Requests[0].objects, c.objects) << c.code;
    }
    // Codes outside the table open nothing.
    for (int code : {-1, 12, 99}) {
        m_Requests.clear();
        element->m_ConstructionRecord.m_nElementType = code;
        Doc().EditConstructionElement(element);
        EXPECT_TRUE(m_Requests.empty()) << code;
    }
}

TEST_F(EditElement, CommandReopensTheOnlyElementAtOnce)
{
    WriteForceObjSel0();
    Start();
    RecordTools();
    RegisterEditElementTool();
    CTestObject* fixed = AddEntry({"FixedModel"});
    // This and the next element must not count as candidates, or the lower base would not be the
    // only one. FinalConstruction carries the same code 4 as the base, so the code cannot be what
    // rules it out.
    AddEntry(Element("FinalConstruction", 4));
    AddEntry(Element("Line", -1));
    CTestObject* base = AddEntry(Element("Lower Base", 4));
    Run(33701);
    // The lower base goes back to the clasp dialog, which takes its mode from the record.
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].tool, EQnlTool::kClasp);
    EXPECT_EQ(m_Requests[0].edited, base);
    // With code 4 the test above expects the gingiva model although a fixed model exists; here
    // there is no gingiva model and the fixed one is passed.
    EXPECT_EQ(m_Requests[0].objects, std::vector<CQNLObject*>{fixed});
    EXPECT_EQ(base->GetGroupName(), "CastConst"); // unchanged until the tool finishes
}
