// Framework commands without a menu entry reach the document through the frame's command route:
// a row that names the kinds of object it works on offers them for stage 1 under the command's
// name, and the dispatcher runs the row on the choice; a row without them is left to the
// handlers that set it up.
#include "tests/app/AppFixture.h"

#include "app/CQNLCommandTable.h"

namespace {

constexpr int kOffered = 39020;
constexpr int kNotOffered = 39021;

class OfferedRowCommands : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        const auto record = [this](CQNLDoc& doc, const CQNLRowArgs& args) {
            m_Runs.push_back({doc.m_nStage, args.Objects(0), {}, {}});
        };
        CQNLCommandRows::Get().Register(
            kOffered, QnlOfferedOn({CQNLObject::kTriMesh}, QnlDirectRow({"Test::Offered", {EQnlRowArg::kStage1}, record})));
        CQNLCommandRows::Get().Register(kNotOffered, QnlDirectRow({"Test::NotOffered", {EQnlRowArg::kStage1}, record}));
    }
    void TearDown() override
    {
        for (int id : {kOffered, kNotOffered})
            CQNLCommandRows::Get().Register(id, CQNLCommandRow());
        AppFixture::TearDown();
    }
    bool Enabled(unsigned id)
    {
        CQNLCmdUI ui;
        ui.id = id;
        return Doc().OnUpdateCommand(ui) && ui.enabled;
    }
};

} // namespace

TEST_F(OfferedRowCommands, TheRowsKindsAreOfferedUnderTheCommandsNameAndTheChoiceRuns)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    Add("Line", "", CQNLObject::kPtCloud);
    Add("Locked")->m_nEditLock = 1;

    EXPECT_TRUE(Enabled(kOffered));
    ASSERT_TRUE(doc.OnCommand(kOffered));
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(dlg, nullptr) << "two meshes: the user chooses";
    EXPECT_EQ(dlg->GetPrompt(), "Command 39020") << "an id outside the table is named by its number";
    EXPECT_EQ(dlg->GetListedObjects(), (std::vector<CQNLObject*>{a, b})) << "meshes only, the locked one left out";
    dlg->ChooseObjects({b});
    dlg->OnOK();
    ASSERT_EQ(m_Runs.size(), 1u);
    EXPECT_EQ(m_Runs[0].stage, 1);
    EXPECT_EQ(m_Runs[0].s1, std::vector<CQNLObject*>{b});
    EXPECT_EQ(m_View.m_Hints, std::vector<int>{1});

    // While a tool is open the command cannot be chosen.
    doc.m_nToolActive = 1;
    EXPECT_FALSE(Enabled(kOffered));
    doc.m_nToolActive = 0;

    // A row that names no kinds is not started this way; the frame goes on looking.
    CQNLCmdUI ui;
    ui.id = kNotOffered;
    EXPECT_FALSE(doc.OnUpdateCommand(ui));
    EXPECT_FALSE(doc.OnCommand(kNotOffered));
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
}

TEST_F(OfferedRowCommands, RealCommandsOfferTheirKindsUnderTheirShortName)
{
    CQNLDoc& doc = Start();
    CTestObject* mesh = Add("Mesh");
    CTestObject* line = Add("Line", "", CQNLObject::kPtCloud);
    CTestObject* other = Add("Other");
    const struct {
        unsigned id;
        const char* prompt;
        std::vector<CQNLObject*> listed;
    } cases[] = {
        {32970, "Split", {mesh, other}},              // meshes
        {33565, "Command 33565", {mesh, line, other}}, // any object; the command has no short name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(doc.OnCommand(c.id));
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetPrompt(), c.prompt);
        EXPECT_EQ(dlg->GetListedObjects(), c.listed);
        dlg->OnCancel();
    }
    // The scan simulation is not in this build: chosen, it says so and changes nothing.
    ASSERT_TRUE(doc.OnCommand(33565));
    ASSERT_NE(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    CObjectSelectionDlg::GetOpenDialog()->ChooseObjects({line});
    CObjectSelectionDlg::GetOpenDialog()->OnOK();
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Command 33565 is not available in this version."});
    EXPECT_EQ(doc.m_Objects.GetCount(), 3);
    EXPECT_TRUE(m_View.m_Hints.empty());
}
