/*
 * Runs the application's menu commands by number without a window and checks what they leave
 * behind: files, application fields, object flags and messages. Dialogs are answered by scripts
 * queued in m_ModalScript; a command opens its dialog, the script plays the user in it, and the
 * checks follow when the command has returned. Folder questions take their answers from
 * m_FolderDialogAnswers. Start() comes first in each test, and scripts and answers must be queued
 * before the call that uses them.
 */
#include <fstream>
#include <sstream>

#include "app/program/CQNLFileTypesDlg.h"
#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/app/AppFixture.h"

namespace {

class AppCommands : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        HeadlessDialogs().Reset();
    }
    // A file that cannot be opened reads as an empty text. It fails a search for a text but passes
    // a check for its absence, so check first for something that must be there.
    static std::string ReadAll(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace

TEST_F(AppCommands, RegisterFileTypesOffersTheSortedListAndWritesTheChosenOnes)
{
    Start();
    const std::vector<std::string> expected = {".asc", ".ast", ".den", ".jdt", ".msh", ".off", ".ois",
                                               ".pcr", ".qnw", ".sbp", ".sbt", ".stl", ".tcr", ".xyz"};
    EXPECT_EQ(CQNLApp::RegisterableExtensions(), expected);

    const std::filesystem::path home = TestTempDir("register-home");
    // The registration writes below this folder, so the variable has to point to the test's own
    // folder before the command runs.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    // Space, quotes and percent sign each meet a rule of the Exec key. Inside the quoted argument
    // a quote needs a backslash, which is doubled again because the value is itself an escaped
    // string; 100% becomes 100%% because a single percent sign starts a field code.
    App().m_ProgramFolder = "/opt/lab \"tools\"/100%";
    std::vector<std::string> offered;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
        for (int i = 0; i < d.GetCount(CQNLFileTypesDlg::IDC_LIST); ++i)
            offered.push_back(d.GetLBText(CQNLFileTypesDlg::IDC_LIST, i));
        // Positions count from 0 in the sorted list: 11 is .stl and 9 is .sbp. A new extension in
        // the list shifts them.
        d.UserSelectItems(CQNLFileTypesDlg::IDC_LIST, {11, 9});
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33499));
    EXPECT_EQ(offered, expected);
    const std::string mime = ReadAll(home / "mime" / "packages" / "quarnel-document.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.stl\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.sbp\"/>"), std::string::npos);
    EXPECT_EQ(mime.find("*.asc"), std::string::npos) << "only the chosen extensions";
    EXPECT_NE(mime.find("<comment>Quarnel 3D Data</comment>"), std::string::npos);
    const std::string desktop = ReadAll(home / "applications" / "quarnel-document.desktop");
    EXPECT_NE(desktop.find("MimeType=application/x-quarnel-document;\n"), std::string::npos);
    // Quotes, and percent signs of the path are escaped for the Exec key; %f is the file.
    EXPECT_NE(desktop.find("Exec=\"/opt/lab \\\\\"tools\\\\\"/100%%/casting\" %f\n"), std::string::npos) << desktop;

    // Cancel writes nothing.
    std::filesystem::remove_all(home);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    EXPECT_FALSE(App().OnRegisterFileTypes());
    EXPECT_FALSE(std::filesystem::exists(home / "applications"));
    unsetenv("XDG_DATA_HOME");
}

TEST_F(AppCommands, DisplayTogglesRedrawAllViews)
{
    Start();
    auto* cloud = new CObjPtCloud;
    cloud->SetName("Cloud");
    cloud->m_bHasNormals = true;
    Doc().AddObject(nullptr, cloud, 0);
    CTestObject* mesh = Add("Mesh");
    // 9 is bit 8 plus bit 1. Command 110 flips bit 8 for each object by itself: the mesh goes 9,
    // 1, 9, while the cloud starts without the bit, gains it and loses it again. Bit 1 must
    // survive.
    mesh->m_DisplayFlags = 9;

    App().OnCommand(110);
    EXPECT_EQ(mesh->m_DisplayFlags, 1);
    EXPECT_EQ(cloud->m_DisplayFlags & 8, 8);
    App().OnCommand(110);
    EXPECT_EQ(mesh->m_DisplayFlags, 9);
    EXPECT_EQ(cloud->m_DisplayFlags & 8, 0);

    const int inverse = App().m_nInverse;
    App().OnCommand(107);
    EXPECT_EQ(App().m_nInverse, 1 - inverse);
    // One hint of 1 for each command, 110 twice and 107 once; adding the objects leaves no entry.
    EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1, 1, 1}));

    CQNLCmdUI ui;
    ui.id = 33707;
    App().m_nPeekDefaults = 1;
    ASSERT_TRUE(App().OnUpdateCommand(ui));
    EXPECT_EQ(ui.check, 1);
}

TEST_F(AppCommands, DatabaseFolderIsAskedForOnce)
{
    Start();
    HeadlessUI().m_FolderDialogAnswers = {""};
    EXPECT_FALSE(App().EnsureDatabaseFolder());
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "You did not select a database folder! The application won't run correctly!");
    HeadlessUI().m_FolderDialogAnswers = {"/data/orders"};
    EXPECT_TRUE(App().EnsureDatabaseFolder());
    EXPECT_EQ(App().m_ArchivePath, "/data/orders");
    // The queued answer is used up by now, so this result has to come from the stored path.
    EXPECT_TRUE(App().EnsureDatabaseFolder()) << "a chosen folder is not asked for again";
    EXPECT_TRUE(HeadlessUI().m_FolderDialogAnswers.empty());
}

TEST_F(AppCommands, IntraoralOptionsShowTheFiveValuesAndChangeThemOnlyOnOK)
{
    Start();
    EXPECT_EQ(App().m_nIOSmoothIterations, 0);
    App().m_IODataDirectory = "/data/io";
    // The checks after OK tie the controls to the fields: 1434 is the side length, 1437 the
    // iterations, 1435 the search radius, 1451 the inverted normals and 1436 the folder.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 396);
        EXPECT_EQ(d.GetWindowText(), "Options");
        EXPECT_EQ(d.GetDlgItemText(1434), "0");
        EXPECT_EQ(d.GetDlgItemText(1436), "/data/io");
        d.UserClick(1451);
        d.UserClick(3); // Defaults: three numbers, the check cleared, the folder kept, still open
        EXPECT_TRUE(d.IsWindow());
        EXPECT_EQ(d.GetDlgItemText(1434), "0.4");
        EXPECT_EQ(d.GetDlgItemText(1437), "5");
        EXPECT_EQ(d.GetDlgItemText(1435), "15");
        EXPECT_EQ(d.IsDlgButtonChecked(1451), 0);
        EXPECT_EQ(d.GetDlgItemText(1436), "/data/io");
        d.UserSetText(1436, "/data/other");
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33281));
    EXPECT_FLOAT_EQ(App().m_fIOMaxSideLength, 0.4f);
    EXPECT_EQ(App().m_nIOInvertNormals, 0);
    EXPECT_EQ(App().m_nIOSmoothIterations, 5);
    EXPECT_FLOAT_EQ(App().m_fIOSearchRadius, 15.0f);
    EXPECT_EQ(App().m_IODataDirectory, "/data/other");

    // The first OK left 5 iterations and normals not inverted, so an edit that slipped past Cancel
    // would show as 9 and 1.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(1437, "9");
        d.UserClick(1451);
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(App().OnCommand(33281));
    EXPECT_EQ(App().m_nIOSmoothIterations, 5) << "Cancel keeps the values";
    EXPECT_EQ(App().m_nIOInvertNormals, 0);
}

// A value the options cannot hold is refused with the field's range, the dialog stays open on
// that field and nothing is taken; the old value is never kept silently.
TEST_F(AppCommands, IntraoralOptionsRefuseTextsThatAreNoValueWithTheirRange)
{
    Start();
    App().m_fIOMaxSideLength = 0.4f;
    App().m_nIOSmoothIterations = 5;
    App().m_fIOSearchRadius = 15.0f;
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // The texts fail in different ways: no number, empty, below the range, above it (1e9 against
    // 1000), a fraction in the integer field 1437, and nan, which C's number parsing accepts and
    // which compares false with both limits.
    const Case cases[] = {
        {1434, "abc", "Please enter a number between 0 and 100."},
        {1434, "-1", "Please enter a number between 0 and 100."},
        {1434, "", "Please enter a number between 0 and 100."},
        {1437, "2.5", "Please enter an integer between 0 and 1000."},
        {1437, "1e9", "Please enter an integer between 0 and 1000."},
        {1435, "nan", "Please enter a number between 0 and 1000."},
        {1435, "1e9", "Please enter a number between 0 and 1000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
        HeadlessUI().m_Messages.clear();
        bool stayedOpen = false;
        // IsWindow is read between OK and Cancel, while the refused dialog should still be open;
        // Cancel then ends the modal run. stayedOpen starts false, so a script that never runs
        // fails the test too.
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            d.UserSetText(c.id, c.text);
            d.UserClick(IDOK);
            stayedOpen = d.IsWindow();
            d.UserClick(IDCANCEL);
        });
        ASSERT_TRUE(App().OnCommand(33281));
        EXPECT_TRUE(stayedOpen);
        ASSERT_FALSE(HeadlessUI().m_Messages.empty());
        EXPECT_EQ(HeadlessUI().m_Messages.back(), c.message);
        EXPECT_FLOAT_EQ(App().m_fIOMaxSideLength, 0.4f);
        EXPECT_EQ(App().m_nIOSmoothIterations, 5);
        EXPECT_FLOAT_EQ(App().m_fIOSearchRadius, 15.0f);
    }

    // The program's start values (all 0) and the edges of each range are taken.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(1434, "100");
        d.UserSetText(1437, "0");
        d.UserSetText(1435, "0");
        d.UserClick(IDOK);
    });
    HeadlessUI().m_Messages.clear();
    ASSERT_TRUE(App().OnCommand(33281));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_FLOAT_EQ(App().m_fIOMaxSideLength, 100.0f);
    EXPECT_EQ(App().m_nIOSmoothIterations, 0);
    EXPECT_FLOAT_EQ(App().m_fIOSearchRadius, 0.0f);
}
