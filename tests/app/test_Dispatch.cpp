#include "tests/app/AppFixture.h"

#include <algorithm>

namespace {

using DispatchTest = AppFixture;

bool InDocument(const CQNLDoc& doc, const CQNLObject* object)
{
    for (const CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o == object)
            return true;
    return false;
}

} // namespace

TEST_F(DispatchTest, CommandOutsideTheTableOnlyRedraws)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    doc.SetupCommandByTypes("Select", {2}, 38999, 0); // an id no command of the table has
    EXPECT_EQ(doc.m_nPendingCommand, 38999);
    EXPECT_EQ(doc.m_Selection1, (std::vector<CQNLObject*>{a}));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1}));
}

TEST(CommandTable, EveryCommandFolderFillsTheOneTableOnce)
{
    const CQNLCommandRows& table = CQNLCommandRows::Get();
    EXPECT_TRUE(table.RegisteredTwice().empty()) << "first id filled twice: " << table.RegisteredTwice().front();
    // Dispatcher rows from command folders of several layers, none of which the table names.
    for (int id : {33436, 32905, 33314, 33321, 33114})
        EXPECT_NE(table.Find(id), nullptr) << id;
    // Menu commands of the document, of the casting orders and of Export Casting.
    for (unsigned id : {32900u, 33621u, 33645u})
        EXPECT_NE(table.FindMenuCommand(id), nullptr) << id;
    // A menu command is not a dispatcher row, and an unknown id is neither.
    EXPECT_EQ(table.Find(33621), nullptr);
    EXPECT_EQ(table.Find(38999), nullptr);
    EXPECT_EQ(table.FindMenuCommand(38999), nullptr);
}

TEST_F(DispatchTest, ShowAndHideTakeTheRetentionOffsetWithTheFixedModel)
{
    CQNLDoc& doc = Start();
    CTestObject* model = Add("FixedModel");
    CTestObject* other = Add("Other");
    CTestObject* offset = Add("RetentionOffset", "Calculated");
    CTestObject* shown = Add("Shown");
    for (CTestObject* o : {model, other, offset})
        o->SetVisible(0);

    doc.AskNextSelection("Show Objects", {-1}, 33042, 1, 2, nullptr);
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({model, other});
    dlg->OnOK();
    for (CTestObject* o : {model, other, offset, shown})
        EXPECT_EQ(o->IsVisible(), 1) << o->GetName();
    EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1}));

    doc.m_nPendingCommand = 33043;
    doc.m_nStage = 1;
    doc.SetStageSelection({model});
    doc.ExecutePendingCommand();
    EXPECT_EQ(model->IsVisible(), 0);
    EXPECT_EQ(offset->IsVisible(), 0);
    EXPECT_EQ(other->IsVisible(), 1);
}

TEST_F(DispatchTest, DisplayModeAndColourRows)
{
    CQNLDoc& doc = Start();
    CTestObject* mesh = Add("Mesh");
    const std::pair<int, int> rows[] = {{33050, 3}, {33051, 4}, {33054, 6}, {33055, 12}, {33056, 11}, {33215, 14}};
    for (const auto& [id, mode] : rows) {
        doc.SetupCommandByTypes("Select", {2, 15}, id, mode);
        EXPECT_EQ(mesh->GetDisplayMode(), mode) << id;
    }
    doc.SetupCommandByTypes("Select", {2, 15}, 33215, 14);
    EXPECT_EQ(m_View.m_Hints.size(), 6u) << "a mesh already in the mode is no candidate";

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& dlg) {
        dlg.UserChooseColor(CQNLColorDlg::IDC_COLOR, 0x0A0B0C);
        dlg.UserClick(IDOK);
    });
    doc.StartSelection("Object Colors", {mesh}, 33067, 1, 0);
    EXPECT_EQ(mesh->GetColor(), 0x0A0B0C);
}

TEST_F(DispatchTest, DeleteTakesCompanionsIntoOneUndoStep)
{
    CQNLDoc& doc = Start();
    CTestObject* area = Add("RetentionArea", "CastConst");
    CTestObject* areaOffset = Add("RetentionOffset", "Calculated");
    CTestObject* otherOffset = Add("RetentionOffset", "Calculated");
    CTestObject* crown = Add("Telescopic Crown", "CastConst");
    CTestObject* wall = Add("MinWallThicknessDone", "Calculated");
    CTestObject* gap = Add("GapNoGo", "Calculated");
    CTestObject* clasp = Add("Clasp", "CastConst");
    area->SetLinkTag("1_tag");
    areaOffset->SetLinkTag("1_tag");
    otherOffset->SetLinkTag("2_tag");
    for (CTestObject* o : {crown, wall, gap})
        o->SetLinkTag("3_tag");

    doc.SetupCommandByGroup("Delete Objects", "CastConst", 32827, 0);
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({area, crown});
    dlg->OnOK();

    std::vector<std::string> left;
    for (const CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        left.push_back(o->GetName() + "#" + o->GetLinkTag());
    EXPECT_EQ(left, (std::vector<std::string>{"RetentionOffset#2_tag", "Clasp#"}));
    EXPECT_EQ(doc.m_Undo.GetKeptObjects().size(), 5u);
    EXPECT_TRUE(doc.m_bOrderModified);
    EXPECT_TRUE(doc.m_Selection1.empty()) << "deleted objects leave the selection";
    std::string text;
    EXPECT_TRUE(doc.OnUpdateUndo(text));
    EXPECT_EQ(text, "Undo Delete Objects\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_WaitCursorDepth, 0);

    doc.OnUndo();
    EXPECT_EQ(doc.m_Objects.GetCount(), 7);
    EXPECT_TRUE(InDocument(doc, gap));
    (void)clasp;
}

TEST_F(DispatchTest, ObjectsDeletedWhileTheDialogIsOpenNeverReachTheCommand)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    Add("C");
    doc.SetupCommandByTypes("Select", {2}, kRecordCommand, 0);
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({a, b});

    // While the dialog is open (Undo stays enabled for a pending command), b is replaced and the
    // replacement undone and redone: b is in the undo step, then deleted for good by a new step.
    doc.m_Undo.Begin("Smooth");
    doc.AddObject(b, new CTestObject("B2"), 0);
    doc.m_Undo.Begin("Next");
    dlg->OnOK();

    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{a}));
    EXPECT_EQ(m_SeenNames, (std::vector<std::string>{"A"}));
}

TEST_F(DispatchTest, SelectionsForgetObjectsThatLeaveTheDocument)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    CTestObject* c = Add("C");
    doc.m_nPendingCommand = kRecordCommand;
    doc.m_nStage = 1;
    doc.SetStageSelection({a, b});
    doc.m_nStage = 2;
    doc.SetStageSelection({c});

    // Replaced and then undone: the replacement leaves; the source's pointer is taken out when it
    // moves into the undo step.
    doc.m_Undo.Begin("Smooth");
    CTestObject* c2 = new CTestObject("C2");
    doc.AddObject(c, c2, 0);
    EXPECT_TRUE(doc.m_Selection2.empty());
    doc.m_Selection2 = {c2};
    doc.OnUndo();
    EXPECT_TRUE(doc.m_Selection2.empty()) << "the undone replacement is no longer in the document";
    doc.m_Undo.Begin("Forget"); // deletes c2 for good

    // A foreign caller deletes an object behind the document's back: the dispatcher still only
    // hands over what is in the list.
    doc.m_Objects.DeleteById(b->GetId());
    doc.m_nStage = 1;
    doc.ExecutePendingCommand();
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{a}));
    EXPECT_TRUE(m_Runs[0].s2.empty());

    doc.DeleteAllObjects();
    doc.ExecutePendingCommand();
    ASSERT_EQ(m_Runs.size(), 2u);
    EXPECT_TRUE(m_Runs[1].s1.empty());
    EXPECT_EQ(m_SeenNames, (std::vector<std::string>{"A"}));
}
