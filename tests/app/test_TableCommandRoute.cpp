// Framework commands of the table that no menu sets up, started by their id through the
// document's command route: the objects are chosen among all unlocked ones under the command's
// name, nothing starts while a tool is open, a command this build lacks says so before anything
// is chosen; and the two rows that compute nothing still redraw.
#include "tests/app/CommandRowTable.h"

#include "app/dispatch/CQNLCommandTable.h"
#include "platform/CQNLCommandTarget.h"

namespace {

class TableCommandRoute : public AppFixture {
protected:
    void ForceSelection(int force) { QnlProfile().WriteProfileInt("Settings", "ForceObjSel", force); }
};

} // namespace

TEST_F(TableCommandRoute, TheObjectsAreChosenAmongAllUnlockedOnesUnderTheCommandsName)
{
    ForceSelection(0);
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A", "", CQNLObject::kTriMesh);
    CTestObject* b = Add("B", "", CQNLObject::kPtCloud);
    Add("Locked")->m_nEditLock = 1;
    CRowRecorder recorder;
    for (const auto& [id, title] : {std::pair{33345, "Polygons"}, std::pair{33524, "Command 33524"}}) {
        SCOPED_TRACE(id);
        recorder.Clear();
        ASSERT_TRUE(doc.OnCommand(id));
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetTemplateId(), 324);
        EXPECT_EQ(dlg->GetPrompt(), title);
        EXPECT_EQ(dlg->GetListedObjects(), (std::vector<CQNLObject*>{a, b}));
        dlg->ChooseObjects({a});
        dlg->OnOK();
        ASSERT_EQ(recorder.m_Asks.size(), 1u) << "stage 1 ran on the chosen object";
        EXPECT_EQ(doc.m_Selection1, std::vector<CQNLObject*>{a});
    }
    // One candidate: the command runs at once.
    b->m_nEditLock = 1;
    recorder.Clear();
    doc.OnCommand(33345);
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(recorder.m_Asks.size(), 1u);
    // None: the command cannot start, which is told.
    a->m_nEditLock = 1;
    recorder.Clear();
    HeadlessUI().Reset();
    doc.OnCommand(33345);
    EXPECT_TRUE(recorder.m_Asks.empty());
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"Nothing to choose for \"Polygons\": the command needs an unlocked object and the "
                                       "document holds none, so it cannot start"});
    a->m_nEditLock = 0;
    // While a tool is open the command neither starts nor can be chosen.
    doc.m_nToolActive = 1;
    recorder.Clear();
    EXPECT_TRUE(doc.OnCommand(33345));
    EXPECT_TRUE(recorder.m_Asks.empty());
    CQNLCmdUI ui;
    ui.id = 33345;
    EXPECT_TRUE(doc.OnUpdateCommand(ui));
    EXPECT_FALSE(ui.enabled);
    doc.m_nToolActive = 0;
    ui.enabled = false;
    doc.OnUpdateCommand(ui);
    EXPECT_TRUE(ui.enabled);
    // Ids outside the table stay with the other command targets.
    EXPECT_FALSE(doc.OnCommand(40000));
}

TEST_F(TableCommandRoute, ACommandThisBuildLacksSaysSoBeforeAnythingIsChosen)
{
    ForceSelection(1);
    CQNLDoc& doc = Start();
    Add("A");
    Add("B");
    int withoutRow = 32822;
    while (withoutRow <= 33701 && (!QnlFindCommandTableEntry(withoutRow) || CQNLCommandRows::Get().Find(withoutRow)))
        ++withoutRow;
    std::vector<std::pair<int, std::string>> cases;
    if (withoutRow <= 33701)
        cases.emplace_back(withoutRow, QnlCommandEntryText(withoutRow));
    for (const auto& [id, text] : cases) {
        SCOPED_TRACE(id);
        HeadlessUI().Reset();
        doc.OnCommand(id);
        EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{text + " is not available in this version."});
        EXPECT_TRUE(m_View.m_Hints.empty());
    }
}

TEST_F(TableCommandRoute, TheRowsThatComputeNothingChangeNothingButRedraw)
{
    ForceSelection(0);
    CQNLDoc& doc = Start();
    CTestObject* occlusal = Add("Occlusal");
    const unsigned step = doc.m_Undo.GetStepSerial();
    // 33579 at once; Align Additional Scan without another scan asks in vain and ends there.
    doc.StartSelection("Objects", {occlusal}, 33579, 1, 0);
    EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});
    m_View.m_Hints.clear();
    doc.StartSelection("Select Occlusal Scan", {occlusal}, 33416, 1, 0);
    EXPECT_TRUE(m_View.m_Hints.empty());
    EXPECT_EQ(doc.m_nStage, 1) << "no candidate for the additional scan";
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u) << "the missing scan is told";
    HeadlessUI().Reset();
    // With one additional scan the second stage runs inside the first and redraws once.
    Add("Additional");
    doc.StartSelection("Select Occlusal Scan", {occlusal}, 33416, 1, 0);
    EXPECT_EQ(doc.m_nStage, 2);
    EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});
    EXPECT_EQ(doc.m_Objects.GetCount(), 2);
    EXPECT_EQ(doc.m_Undo.GetStepSerial(), step);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}
