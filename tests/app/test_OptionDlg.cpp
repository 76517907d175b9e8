// The Options dialog driven by control id through the Options command.

#include <filesystem>
#include <fstream>

#include "app/program/COptionDlg.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr unsigned kOptionsCommand = 32829;

class OptionDlgTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        HeadlessDialogs().Reset();
        Start();
        App().m_nReduce = 0;
        App().m_nInverse = 1;
        App().m_nDefaultPtSize = 2;
        App().m_fReflection = 0.3f;
        App().m_nLanguage = 1;
        App().m_nStoreDimensions = 0;
        App().m_nPeekDefaults = 1;
        m_Root = TestTempDir("options-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // Runs the Options command with the script filling the dialog.
    void RunOptions(std::function<void(CQNLDialog&)> script)
    {
        HeadlessDialogs().m_ModalScript.push_back(std::move(script));
        ASSERT_TRUE(App().OnCommand(kOptionsCommand));
        ASSERT_EQ(HeadlessDialogs().m_ModalTemplates.back(), 131);
    }
    // An order folder with two archives and the index.
    std::filesystem::path MakeOrderFolder(const std::string& name)
    {
        const std::filesystem::path folder = m_Root / name;
        std::filesystem::create_directories(folder);
        for (const char* file : {"1001.zvc", "1002.ZVC", "Index.tlb", "notes.txt"})
            std::ofstream(folder / file) << file;
        return folder;
    }
    std::filesystem::path m_Root;
};

TEST_F(OptionDlgTest, ShowsTheSettingsAndStoresThemOnOk)
{
    App().m_ArchivePath = "/orders/current";
    RunOptions([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(COptionDlg::IDC_CURRENT_FOLDER), "/orders/current");
        EXPECT_FALSE(d.IsDlgItemEnabled(COptionDlg::IDC_CURRENT_FOLDER));
        EXPECT_EQ(d.GetDlgItemText(COptionDlg::IDC_POINT_SIZE), "2");
        EXPECT_EQ(d.GetDlgItemText(COptionDlg::IDC_REFLECTION), "0.3");
        EXPECT_EQ(d.IsDlgButtonChecked(COptionDlg::IDC_INVERSE), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(COptionDlg::IDC_PEEK_DEFAULTS), 1);
        ASSERT_EQ(d.GetCount(COptionDlg::IDC_LANGUAGE), 5);
        EXPECT_EQ(d.GetLBText(COptionDlg::IDC_LANGUAGE, 3), "Spanish");
        EXPECT_EQ(d.GetCurSel(COptionDlg::IDC_LANGUAGE), 1);

        d.UserClick(COptionDlg::IDC_REDUCE);
        d.UserClick(COptionDlg::IDC_INVERSE);
        d.UserClick(COptionDlg::IDC_STORE_DIMENSIONS);
        d.UserClick(COptionDlg::IDC_PEEK_DEFAULTS);
        d.UserSetText(COptionDlg::IDC_POINT_SIZE, "5");
        d.UserSetText(COptionDlg::IDC_REFLECTION, "0.75");
        d.UserSelect(COptionDlg::IDC_LANGUAGE, 4);
        d.UserClick(IDOK);
    });
    EXPECT_EQ(App().m_nReduce, 1);
    EXPECT_EQ(App().m_nInverse, 0);
    EXPECT_EQ(App().m_nStoreDimensions, 1);
    EXPECT_EQ(App().m_nPeekDefaults, 0);
    EXPECT_EQ(App().m_nDefaultPtSize, 5);
    EXPECT_FLOAT_EQ(App().m_fReflection, 0.75f);
    EXPECT_EQ(App().m_nLanguage, 4);
    EXPECT_EQ(App().m_ArchivePath, "/orders/current") << "no new folder given";
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Language will be changed after restart of application."});
    ASSERT_FALSE(m_View.m_Hints.empty());
    EXPECT_EQ(m_View.m_Hints.back(), 1);
    // Nothing is written to the profile before the program ends.
    EXPECT_EQ(QnlProfile().GetProfileInt("Settings", "Reduce", -1), -1);
}

TEST_F(OptionDlgTest, CancelKeepsEverythingButAReset)
{
    App().m_fDefMWTPL = 9.0f;
    App().m_fDefConnectorXRad = 9.0f;
    RunOptions([](CQNLDialog& d) {
        d.UserClick(COptionDlg::IDC_REDUCE);
        d.UserSetText(COptionDlg::IDC_POINT_SIZE, "7");
        d.UserSelect(COptionDlg::IDC_LANGUAGE, 2);
        d.UserClick(COptionDlg::IDC_RESET_DIMENSIONS);
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(App().m_nReduce, 0);
    EXPECT_EQ(App().m_nDefaultPtSize, 2);
    EXPECT_EQ(App().m_nLanguage, 1);
    EXPECT_FLOAT_EQ(App().m_fDefMWTPL, 0.3f);
    EXPECT_FLOAT_EQ(App().m_fDefConnectorXRad, 0.618f);
    EXPECT_EQ(App().m_nPeekDefaults, 1) << "the reset leaves the switches";
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Dimensions resetted!"});

    // The same language again and unreadable numbers: OK names a refused field's range, the
    // dialog stays open and the values stay as they were.
    HeadlessUI().Reset();
    RunOptions([](CQNLDialog& d) {
        d.UserSetText(COptionDlg::IDC_POINT_SIZE, "many");
        d.UserSetText(COptionDlg::IDC_REFLECTION, "shiny");
        d.UserClick(IDOK);
        EXPECT_TRUE(d.IsWindow());
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(App().m_nDefaultPtSize, 2);
    EXPECT_FLOAT_EQ(App().m_fReflection, 0.3f);
    EXPECT_EQ(App().m_nLanguage, 1);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 0 and 128."});
}

TEST_F(OptionDlgTest, NewFolderIsCreatedAndTheOrdersCopiedThere)
{
    App().m_ArchivePath = MakeOrderFolder("old").string();
    const std::filesystem::path target = m_Root / "new" / "orders";
    HeadlessUI().m_FolderDialogAnswers.push_back(target.string());
    CMonitorLogCapture log;
    RunOptions([](CQNLDialog& d) {
        d.UserClick(COptionDlg::IDC_BROWSE_FOLDER);
        d.UserClick(COptionDlg::IDC_COPY_DATABASE);
        d.UserClick(IDOK);
    });
    EXPECT_EQ(App().m_ArchivePath, target.string());
    for (const char* file : {"1001.zvc", "1002.ZVC", "Index.tlb"})
        EXPECT_TRUE(std::filesystem::exists(target / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(target / "notes.txt"));
    EXPECT_TRUE(log.Has("3 files copied\n"));
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_EQ(HeadlessUI().m_WaitCursorDepth, 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

TEST_F(OptionDlgTest, CopyStopsAtAnArchiveThatExistsAndTheOrdersStayWhereTheyWere)
{
    const std::string old = MakeOrderFolder("old").string();
    App().m_ArchivePath = old;
    const std::filesystem::path target = m_Root / "taken";
    std::filesystem::create_directories(target);
    std::ofstream(target / "1002.ZVC") << "someone else's order";
    CMonitorLogCapture log;
    RunOptions([&](CQNLDialog& d) {
        d.UserSetText(COptionDlg::IDC_NEW_FOLDER, target.string());
        d.UserClick(COptionDlg::IDC_COPY_DATABASE);
        d.UserClick(IDOK);
    });
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error copying database!"});
    EXPECT_TRUE(log.Has("1 files copied\n"));
    EXPECT_TRUE(std::filesystem::exists(target / "1001.zvc"));
    EXPECT_FALSE(std::filesystem::exists(target / "Index.tlb")) << "the index follows only a full copy";
    std::ifstream kept(target / "1002.ZVC");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "someone else's order");
    EXPECT_EQ(App().m_ArchivePath, old) << "the half-copied folder does not become the order folder";
}

TEST_F(OptionDlgTest, ExistingFolderWithoutCopyAndAFolderThatCannotBeMade)
{
    const std::string old = MakeOrderFolder("old").string();
    App().m_ArchivePath = old;
    const std::filesystem::path existing = m_Root / "existing";
    std::filesystem::create_directories(existing);
    RunOptions([&](CQNLDialog& d) {
        d.UserSetText(COptionDlg::IDC_NEW_FOLDER, existing.string());
        d.UserClick(IDOK);
    });
    EXPECT_EQ(App().m_ArchivePath, existing.string());
    EXPECT_TRUE(std::filesystem::is_empty(existing));

    // A folder below a plain file cannot be made: the message, the old folder, other values taken.
    std::ofstream(m_Root / "file") << "x";
    RunOptions([&](CQNLDialog& d) {
        d.UserSetText(COptionDlg::IDC_NEW_FOLDER, (m_Root / "file" / "orders").string());
        d.UserClick(COptionDlg::IDC_REDUCE);
        d.UserClick(IDOK);
    });
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Unable to create database folder"});
    EXPECT_EQ(App().m_ArchivePath, existing.string());
    EXPECT_EQ(App().m_nReduce, 1);
}

} // namespace
