// The object-selection dialogs driven by control id, as the user drives them: the filter part
// and the dialog's height, the type-filter categories, hidden and locked objects, picks in the
// views, "Select All", the list's horizontal extent, double click, and every way the dialog
// ends leaving no pending command and no open tool behind.
#include "tests/app/AppFixture.h"

#include <stdexcept>

#include "app/dispatch/CObjectSelectionSinDlg.h"
#include "platform/QnlVirtualKeys.h"

namespace {

constexpr unsigned kShift = 4, kControl = 8; // MK_SHIFT, MK_CONTROL

class SelectionDlgTest : public AppFixture {
protected:
    static constexpr int kThrowingCommand = 39003;

    void SetUp() override
    {
        AppFixture::SetUp();
        CQNLCommandRows::Get().Register(kThrowingCommand, [](CQNLDoc&) -> bool { throw std::runtime_error("out of memory"); });
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        CQNLCommandRows::Get().Register(kThrowingCommand, nullptr);
    }

    // Opens the selection road of the command on the candidates of the types in mode 0.
    CObjectSelectionDlg* Open(const std::vector<int>& types, int command = kRecordCommand, int mode = 0)
    {
        Doc().AskNextSelection("Select Objects", types, command, 1, mode, nullptr);
        return CObjectSelectionDlg::GetOpenDialog();
    }
    static std::vector<std::string> Entries(const CQNLDialog& dlg, int id)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < dlg.GetCount(id); ++i)
            texts.push_back(dlg.GetLBText(id, i));
        return texts;
    }
    static int Height(const CQNLDialog& dlg)
    {
        int left, top, right, bottom;
        dlg.GetWindowRect(left, top, right, bottom);
        return bottom - top;
    }
    // The tool is gone and the commands' enable rules are back; a command that did not run
    // is no longer pending.
    void ExpectToolGone(bool ran)
    {
        EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
        EXPECT_EQ(Doc().m_nToolActive, 0);
        if (!ran) {
            EXPECT_EQ(Doc().m_nPendingCommand, -1);
        }
        EXPECT_TRUE(Doc().OnUpdateWhenNoTool()) << "New Order and the imports are enabled again";
    }
};

} // namespace

TEST_F(SelectionDlgTest, OpensCollapsedAndTheFilterButtonChangesTheHeight)
{
    Start();
    Add("A");
    Add("B");
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        // Show Objects lists the hidden objects.
        if (mode == 2)
            for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
                o->SetVisible(0);
        Doc().AskNextSelection(mode == 2 ? "Show Objects" : "Select Objects", {-1}, kRecordCommand, 1, mode, nullptr);
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), mode == 2 ? "Show Objects" : "Select Objects") << "the prompt is the caption";
        EXPECT_FALSE(dlg->IsFilterShown());
        EXPECT_EQ(dlg->GetDlgItemText(IDC_SEL_FILTER_BUTTON), "Filter >>");
        const int collapsed = Height(*dlg);
        EXPECT_EQ(collapsed, dlg->GetCollapsedHeight());
        for (int id : {IDC_SEL_FILTER_GROUP, IDC_SEL_SHOW_LABEL, IDC_SEL_IGNORE_HIDDEN, IDC_SEL_TYPE_FILTER})
            EXPECT_FALSE(dlg->IsDlgItemEnabled(id)) << id;
        EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_SEL_IGNORE_HIDDEN), mode == 2 ? 0 : 1);

        ASSERT_TRUE(dlg->UserClick(IDC_SEL_FILTER_BUTTON));
        EXPECT_TRUE(dlg->IsFilterShown());
        EXPECT_EQ(dlg->GetDlgItemText(IDC_SEL_FILTER_BUTTON), "<< Filter");
        EXPECT_GT(Height(*dlg), collapsed) << "the filter part shows below the buttons";
        EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_SEL_TYPE_FILTER));
        EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_SEL_FILTER_GROUP));
        EXPECT_EQ(dlg->IsDlgItemEnabled(IDC_SEL_IGNORE_HIDDEN), mode == 0) << "Show Objects keeps it disabled";

        ASSERT_TRUE(dlg->UserClick(IDC_SEL_FILTER_BUTTON));
        EXPECT_EQ(Height(*dlg), collapsed);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_SEL_FILTER_BUTTON), "Filter >>");
        dlg->UserClick(IDCANCEL);
        ExpectToolGone(false);
    }
}

TEST_F(SelectionDlgTest, CategoriesFollowTheCandidatesAndFilterTheList)
{
    Start();
    Add("Jaw");
    CTestObject* line = Add("Axis", "Defined", 5);
    CTestObject* plane = Add("Occlusal", "", 4);
    CTestObject* cloud = Add("Scan", "", CQNLObject::kPtCloud);
    plane->SetVisible(0);  // hidden candidates count for the categories
    cloud->m_nEditLock = 1; // and so do locked ones
    CObjectSelectionDlg* dlg = Open({-1, 1});
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Entries(*dlg, IDC_SEL_TYPE_FILTER),
              (std::vector<std::string>{"All Objects", "Pointclouds", "Triangle Meshes", "Geometric Primitives",
                                        "Curves", "Surfaces"}));
    EXPECT_EQ(Entries(*dlg, IDC_SEL_LIST), (std::vector<std::string>{"Jaw ()", "Axis (Defined)"}));
    dlg->UserClick(IDC_SEL_FILTER_BUTTON);

    struct Case {
        const char* category;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"Curves", {"Axis (Defined)"}},               // a line is a curve
        {"Geometric Primitives", {"Axis (Defined)"}}, // and a primitive; the plane is hidden
        {"Surfaces", {}},                             // the hidden plane only
        {"Pointclouds", {}},                          // the locked cloud is never listed
        {"Triangle Meshes", {"Jaw ()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_TRUE(dlg->UserSelect(IDC_SEL_TYPE_FILTER, dlg->FindStringExact(IDC_SEL_TYPE_FILTER, c.category)));
        EXPECT_EQ(Entries(*dlg, IDC_SEL_LIST), c.listed);
    }
    // Clearing "Ignore Hidden Objects" lists the hidden plane; it can be chosen in the list but
    // not picked in a view (only visible entries are the element's pick list).
    dlg->UserSelect(IDC_SEL_TYPE_FILTER, dlg->FindStringExact(IDC_SEL_TYPE_FILTER, "Geometric Primitives"));
    ASSERT_TRUE(dlg->UserClick(IDC_SEL_IGNORE_HIDDEN));
    EXPECT_EQ(ObjectNames(dlg->GetListedObjects()), (std::vector<std::string>{"Axis", "Occlusal"}));
    EXPECT_EQ(dlg->GetObjects(), (std::vector<CQNLObject*>{line}));
    dlg->ChooseObjects({plane});
    dlg->UserClick(IDOK);
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{plane}));
    ExpectToolGone(true);
}

TEST_F(SelectionDlgTest, PicksReplaceOrToggleSelectAllAndTheHorizontalExtent)
{
    Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("Lower jaw", "Imported");
    CTestObject* c = Add("C");
    CTestObject* outside = Add("Cloud", "", CQNLObject::kPtCloud);
    CObjectSelectionDlg* dlg = Open({2});
    ASSERT_NE(dlg, nullptr);
    // The headless dialog font measures 6 pixels a character.
    EXPECT_EQ(dlg->GetHorizontalExtent(IDC_SEL_LIST), 6 * static_cast<int>(std::string("Lower jaw (Imported)").size()) + 6);

    dlg->OnPick(a, 0, 0, nullptr, kShift);
    dlg->OnPick(c, 0, 0, nullptr, kShift | kControl);
    EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{a, c})) << "CTRL adds";
    dlg->OnPick(a, 0, 0, nullptr, kShift | kControl);
    EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{c})) << "CTRL toggles";
    dlg->OnPick(b, 0, 0, nullptr, kShift);
    EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{b})) << "without CTRL the pick replaces";
    dlg->OnPick(outside, 0, 0, nullptr, kShift);
    EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{b})) << "an unlisted object changes nothing";

    ASSERT_TRUE(dlg->UserClick(IDC_SEL_SELECT_ALL));
    EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{a, b, c}));
    // A double click in the list is OK (its first click chose the entry alone).
    dlg->OnPick(a, 0, 0, nullptr, kShift);
    ASSERT_TRUE(dlg->UserDoubleClick(IDC_SEL_LIST, 2));
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{c}));
    ExpectToolGone(true);
}

TEST_F(SelectionDlgTest, SingleDialogPreselectsALoneEntryAndHasNoSelectAll)
{
    QnlProfile().WriteProfileInt("Settings", "ForceObjSel", 1);
    Start();
    CTestObject* a = Add("A");
    Add("Hidden")->SetVisible(0);
    CObjectSelectionDlg* dlg = Open({2}, kRecordCommand, 1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTemplateId(), 398);
    EXPECT_FALSE(dlg->HasControl(IDC_SEL_SELECT_ALL));
    EXPECT_EQ(dlg->GetChosenObjects(), (std::vector<CQNLObject*>{a})) << "the lone entry is chosen";
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_SEL_IGNORE_HIDDEN), 1);
    dlg->OnDoubleClickPick(kShift, 10, 10);
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].s1, (std::vector<CQNLObject*>{a}));
    ExpectToolGone(true);
}

// However the dialog ends without a confirmed choice, nothing runs, the pending command is
// dropped and the tool is closed.
TEST_F(SelectionDlgTest, EveryEndWithoutAChoiceDropsThePendingCommand)
{
    Start();
    Add("A");
    Add("B");
    struct End {
        const char* how;
        void (*end)(CObjectSelectionDlg&);
    };
    const End ends[] = {
        {"Cancel button", [](CObjectSelectionDlg& d) { d.UserClick(IDCANCEL); }},
        {"Esc key", [](CObjectSelectionDlg& d) { d.UserKey(VK_ESCAPE); }},
        {"close box", [](CObjectSelectionDlg& d) { d.UserClose(); }},
        {"ESC in a view", [](CObjectSelectionDlg& d) { d.OnKeyDown(VK_ESCAPE, 1, 0); }},
        {"tool closed", [](CObjectSelectionDlg& d) { d.CloseTool(); }},
        {"OK without choice", [](CObjectSelectionDlg& d) { d.UserClick(IDOK); }},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.how);
        CObjectSelectionDlg* dlg = Open({2});
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(Doc().m_nToolActive, 1);
        EXPECT_FALSE(Doc().OnUpdateWhenNoTool());
        e.end(*dlg);
        ExpectToolGone(false);
    }
    EXPECT_TRUE(m_Runs.empty());
}

TEST_F(SelectionDlgTest, ACommandThatThrowsLeavesNoPendingCommand)
{
    Start();
    CTestObject* a = Add("A");
    Add("B");
    CObjectSelectionDlg* dlg = Open({2}, kThrowingCommand);
    ASSERT_NE(dlg, nullptr);
    dlg->ChooseObjects({a});
    dlg->UserClick(IDOK);
    ExpectToolGone(false);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("out of memory"), std::string::npos);
}
