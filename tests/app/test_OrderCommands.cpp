#include <filesystem>

#include "casting/archive/CCastIO.h"
#include "casting/orders/CCastOrderCommands.h"
#include "casting/orders/CCastOrderDialogs.h"
#include "tests/app/AppFixture.h"

namespace {

class OrderCommandTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Folder = TestTempDir("ordercmd-" + name);
        QnlCastOrderDialogs() = CCastOrderDialogs();
        QnlCastOrderDialogs().m_CreateOrder = [this](CQNLDoc&) { ++m_CreateOrderShown; };
        Start();
        App().m_ArchivePath = m_Folder.string();
    }
    void TearDown() override
    {
        QnlCastOrderDialogs() = CCastOrderDialogs();
        AppFixture::TearDown();
    }
    // An order with a Job-ID and one object, modified.
    void MakeModifiedOrder(const std::string& patient)
    {
        Add("WorkModel");
        Doc().m_Order.m_JobId = "00001";
        Doc().m_Order.m_Patient = patient;
        Doc().m_bOrderModified = true;
    }
    size_t ArchiveCount() const
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_Folder))
            n += e.path().extension() == ".zvc";
        return n;
    }

    std::filesystem::path m_Folder;
    int m_CreateOrderShown = 0;
};

} // namespace

TEST_F(OrderCommandTest, SaveQuestionAnswers)
{
    struct Case {
        const char* what;
        bool modified;
        int answer;
        bool folderMissing;
        bool result;
        bool modifiedAfter;
        size_t archives;
        std::vector<std::string> messages;
    };
    const std::string question = "Do you want to save your changes to Untitled?";
    const Case cases[] = {
        {"unmodified: no question", false, IDYES, false, true, false, 0, {}},
        {"cancel", true, IDCANCEL, false, false, true, 0, {question}},
        {"no: discard, flag stays", true, IDNO, false, true, true, 0, {question}},
        {"yes: saved", true, IDYES, false, true, false, 1, {question}},
        {"yes, save fails", true, IDYES, true, false, true, 0, {question, "Error saving changes!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUI().Reset();
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        Doc().DeleteAllObjects();
        MakeModifiedOrder("");
        Doc().m_bOrderModified = c.modified;
        App().m_ArchivePath = c.folderMissing ? (m_Folder / "missing").string() : m_Folder.string();
        HeadlessUI().m_Answers = {c.answer};
        EXPECT_EQ(Doc().AskSaveOrder(), c.result);
        EXPECT_EQ(Doc().m_bOrderModified, c.modifiedAfter);
        EXPECT_EQ(HeadlessUI().m_Messages, c.messages);
        if (!c.folderMissing) {
            EXPECT_EQ(ArchiveCount(), c.archives);
        }
    }
}

TEST_F(OrderCommandTest, NewOrderDiscardsTheOrderAndOpensTheCreateDialog)
{
    MakeModifiedOrder("Ann");
    HeadlessUI().m_Answers = {IDNO};
    CCastOrderCommands().NewOrder(Doc());
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Do you want to save your changes to Ann?"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    EXPECT_TRUE(Doc().m_Order.m_JobId.empty());
    EXPECT_FALSE(Doc().m_bOrderModified);
    EXPECT_EQ(m_CreateOrderShown, 1);

    // Cancel in the question keeps everything.
    MakeModifiedOrder("Ann");
    HeadlessUI().m_Answers = {IDCANCEL};
    CCastOrderCommands().NewOrder(Doc());
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_EQ(m_CreateOrderShown, 1);

    // Without an order folder the user chooses one; choosing none stops the command.
    Doc().m_bOrderModified = false;
    App().m_ArchivePath.clear();
    HeadlessUI().Reset();
    HeadlessUI().m_FolderDialogAnswers = {""};
    CCastOrderCommands().NewOrder(Doc());
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"You did not select a database folder! The application won't run correctly!"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    HeadlessUI().m_FolderDialogAnswers = {m_Folder.string()};
    CCastOrderCommands().NewOrder(Doc());
    EXPECT_EQ(App().m_ArchivePath, m_Folder.string());
    EXPECT_EQ(m_CreateOrderShown, 2);
}

TEST_F(OrderCommandTest, SaveOrderWritesOnlyModifiedOrdersAndOpenOrderReadsThemBack)
{
    MakeModifiedOrder("Ann");
    Doc().m_bOrderModified = false;
    CCastOrderCommands().SaveOrder(Doc());
    EXPECT_EQ(ArchiveCount(), 0u) << "nothing to save";
    Doc().m_bOrderModified = true;
    CCastOrderCommands().SaveOrder(Doc());
    EXPECT_EQ(ArchiveCount(), 1u);
    EXPECT_FALSE(Doc().m_bOrderModified);
    const std::string name = Doc().m_Order.m_ArchiveFileName;

    // Open Order: the chosen archive becomes the current order.
    std::string offered = name;
    QnlCastOrderDialogs().m_ChooseOrder = [&](std::string& chosen) {
        chosen = offered;
        return !chosen.empty();
    };
    CCastOrderCommands().OpenOrder(Doc());
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_EQ(Doc().m_Order.m_Patient, "Ann");
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, name);
    EXPECT_FALSE(Doc().m_bOrderModified);

    // A chosen archive that cannot be read, and a cancelled list, leave an empty document.
    for (const std::string& choice : {std::string("nothere.zvc"), std::string()}) {
        SCOPED_TRACE(choice);
        HeadlessUI().Reset();
        offered = choice;
        CCastOrderCommands().OpenOrder(Doc());
        EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
        EXPECT_TRUE(Doc().m_Order.m_Patient.empty());
        ASSERT_EQ(HeadlessUI().m_Messages.size(), choice.empty() ? 0u : 1u);
        if (!choice.empty())
            EXPECT_EQ(HeadlessUI().m_Messages[0], "Error reading order!\nThe order archive \"nothere.zvc\" cannot be "
                                                  "opened: the archive is missing or no zip archive.");
    }
}

TEST_F(OrderCommandTest, FailingAutosaveReportsEachTimeAndKeepsTheWork)
{
    MakeModifiedOrder("Ann");
    App().m_ArchivePath = (m_Folder / "missing").string();
    Doc().AutoSave();
    Doc().AutoSave();
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Error saving data!", "Error saving data!"}));
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_TRUE(Doc().m_bOrderModified);

    App().m_ArchivePath = m_Folder.string();
    Doc().AutoSave();
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "autosave.tmp"));
    EXPECT_TRUE(Doc().m_bOrderModified) << "the autosave does not touch the modified flag";
}

TEST_F(OrderCommandTest, CommandsAreEnabledByTheirRules)
{
    struct Case {
        int toolActive;
        const char* jobId;
        bool newOpen;
        bool save;
    };
    for (const Case c : {Case{0, "", true, false}, Case{0, "00001", true, true}, Case{1, "00001", false, false}}) {
        SCOPED_TRACE(c.toolActive);
        Doc().m_nToolActive = c.toolActive;
        Doc().m_Order.m_JobId = c.jobId;
        for (unsigned id : {33621u, 33615u, 33625u}) {
            CQNLCmdUI ui;
            ui.id = id;
            EXPECT_TRUE(Doc().OnUpdateCommand(ui));
            EXPECT_EQ(ui.enabled, id == 33625u ? c.save : c.newOpen) << id;
        }
    }

    // The Save Order command id runs the save.
    Doc().m_nToolActive = 0;
    MakeModifiedOrder("Ann");
    EXPECT_TRUE(Doc().OnCommand(33625));
    EXPECT_EQ(ArchiveCount(), 1u);
}
