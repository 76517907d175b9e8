/*
 * Starts and ends the whole program on a headless window and checks what each step leaves behind.
 * A start reads the profile, may offer an update, shows the splash picture and the window, loads
 * the command line's files and arms a timer for the autosave offer; the exit writes the settings
 * back. Most tests therefore go through Start(), act on the host or the message answers, call
 * Stop() and then look at the profile and the folders. Program path, language choice and splash
 * keys are also tested without a running program.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/frame/CMainFrame.h"
#include "app/view/CQNLFrameView.h"
#include "app/program/CQNLProgram.h"
#include "app/frame/CSplashWindow.h"
#include "resources/QnlBitmaps.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlPaths.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessFrameHost.h"
#include "tests/app/AppFixture.h"
#include "tests/app/CTestUpdateServer.h"
#include "tests/support/LogCapture.h"

namespace {

// A view without drawing, for the program's frame.
struct CNullView : CQNLFrameView {
    void AttachHost(CQNLViewHost*) override {}
    void OnInitGL() override {}
    void OnDestroyGL() override {}
    void OnResize(int, int) override {}
    void OnPaint() override {}
    void OnMouse(const CQNLMouseEvent&) override {}
    void OnKey(const CQNLKeyEvent&) override {}
    void OnTimer(int) override {}
    void OnUpdate(int) override {}
    // One of the two methods with an effect: the element is kept so that GetActiveElement() gives
    // back what was set, as a real view does.
    void SetActiveElement(CQNLInteractionElement* element) override { m_pElement = element; }
    CQNLInteractionElement* GetActiveElement() const override { return m_pElement; }
    void SetHiddenObjectId(int) override {}
    void SetHighlightList(const std::vector<unsigned>&) override {}
    void SetLabelsOn(int) override {}
    void SetOverlayImageOn(bool) override {}
    void SetPaneRole(int) override {}
    void SetBackgroundMode(int) override {}
    void SetMouseMode(int) override {}
    void SetCursorKind(int) override {}
    void CameraToTopView() override {}
    void CameraToFrontView() override {}
    void CameraToLeftView() override {}
    void MakeCurrent() override {}
    void Redraw() override {}
    void OnFrameMoved() override {}
    CQNLInteractionElement* m_pElement = nullptr;
};

// The program started on a headless window, with profile, program folder, data folder and
// order folder of the test's own.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The folder carries the test's name, so the files and profile of one test are not met by
        // another.
        m_Folder = TestTempDir("startup-" + name);
        SetQnlProfilePath(m_Folder / "Casting.ini");
        std::filesystem::create_directories(m_Folder / "program");
        std::filesystem::create_directories(m_Folder / "orders");
        // The program's own library archive lies beside it, as an install puts it there.
        std::filesystem::copy_file(QnlProgramFolder() / "SurfData.bin", m_Folder / "program" / "SurfData.bin",
                                   std::filesystem::copy_options::overwrite_existing);
        // Set after the copy above, because QnlProgramFolder() must still name the real program
        // folder there, where the archive is taken from.
        SetQnlProgramFolder(m_Folder / "program");
        // An environment variable holds for the whole process, so TearDown has to remove it again.
        setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    }
    void TearDown() override
    {
        // Also reached when an ASSERT has ended a test early with the program still running; it is
        // stopped before the folder and language settings it uses are taken back.
        if (m_pProgram)
            Stop();
        QnlResetLanguage();
        SetQnlProgramFolder({});
        unsetenv("XDG_DATA_HOME");
    }
    // Each call makes a new program and a new host, so whatever a second start knows of the first
    // must have come through the profile or the files. False means that the program did not go on
    // to run.
    bool Start(const std::vector<std::string>& files = {})
    {
        m_pProgram = std::make_unique<CQNLProgram>();
        m_pHost = std::make_unique<CHeadlessFrameHost>();
        return m_pProgram->Start(m_pHost.get(), [] { return std::make_unique<CNullView>(); }, files);
    }
    void Stop()
    {
        // The program was given a plain pointer to the host, so it exits and is destroyed first
        // and the host goes last.
        m_pProgram->Exit();
        m_pProgram.reset();
        m_pHost.reset();
    }
    std::filesystem::path Autosave() const { return m_Folder / "orders" / "autosave.tmp"; }
    void LeaveAutosave()
    {
        // The autosave is looked for in the profile's archive folder, so this must be written
        // before Start(). The file's content is plain text and no zip archive, which the failing
        // load in the autosave test relies on.
        QnlProfile().WriteProfileString("Settings", "ArchivePath", (m_Folder / "orders").string());
        std::ofstream(Autosave()) << "order";
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<CQNLProgram> m_pProgram;
    std::unique_ptr<CHeadlessFrameHost> m_pHost;
};

} // namespace

// A leading quote takes the path up to the next quote, or to the end of the line if none follows.
// Without a quote the path ends at the first blank, so an unquoted "C:\Program Files\..." gives
// "C:\Program" and the folder "C:". A path without a separator has an empty folder.
TEST(ProgramPath, FirstTokenOfTheCommandLineAndItsFolder)
{
    struct Case {
        const char* line;
        const char* path;
        const char* folder;
    } cases[] = {
        {"", "", ""},
        {"\"C:\\Program Files\\Casting\\Casting.exe\" order.stl", "C:\\Program Files\\Casting\\Casting.exe",
         "C:\\Program Files\\Casting"},
        {"\"/opt/lab tools/casting", "/opt/lab tools/casting", "/opt/lab tools"},
        {"C:\\Program Files\\Casting\\Casting.exe", "C:\\Program", "C:"},
        {"casting", "casting", ""},
        {"/usr/bin/casting -x", "/usr/bin/casting", "/usr/bin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQNLApp::GetProgramPath(c.line), c.path) << c.line;
        EXPECT_EQ(CQNLApp::ProgramFolderOf(CQNLApp::GetProgramPath(c.line)), c.folder) << c.line;
    }
}

// A library archive that cannot be read is said once at start (and logged), with its path and
// what is wrong; the program starts all the same.
TEST_F(Startup, ALibraryArchiveThatCannotBeReadIsSaidOnceAtStart)
{
    // This is the test's own copy made by SetUp, so it may be cut and removed. The cases build on
    // each other: the size is read while the file is whole, the first pass halves it and the
    // second removes it.
    const std::filesystem::path archive = m_Folder / "program" / "SurfData.bin";
    struct Case {
        const char* name;
        uintmax_t keep; // bytes kept of the archive, 0 none (removed)
        const char* says;
    } const cases[] = {
        {"cut short", std::filesystem::file_size(archive) / 2, "\" is damaged (its directory cannot be read"},
        {"missing", 0, "\" is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keep == 0)
            std::filesystem::remove(archive);
        else
            std::filesystem::resize_file(archive, c.keep);
        HeadlessUI().m_Messages.clear();
        // Created before Start() so that it catches what is logged during the start.
        CMonitorLogCapture log;
        ASSERT_TRUE(Start());
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        const std::string& message = HeadlessUI().m_Messages[0];
        // rfind with position 0 matches at the beginning only, so the message must start with this
        // text while the wording after it stays free.
        EXPECT_EQ(message.rfind("The library archive \"" + archive.string() + c.says, 0), 0u) << message;
        EXPECT_TRUE(log.Has(message)) << log.Text();
        Stop();
    }
}

TEST_F(Startup, FirstStartUsesDefaultsAndTheSecondRestoresTheBarLayout)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_pHost->m_bShown);
    EXPECT_TRUE(m_pHost->m_bMaximised);
    EXPECT_EQ(m_pProgram->GetApp()->m_nLanguage, 0);
    EXPECT_FLOAT_EQ(m_pProgram->GetApp()->m_fDefConnectorYRad, 1.03f);
    EXPECT_EQ(m_pProgram->GetApp()->m_HelpFilePath, (m_Folder / "program" / "Casting.chm").string());
    // A timer armed at this point would be the autosave offer.
    EXPECT_TRUE(m_pHost->m_Timers.empty()) << "no autosave: no offer";
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    // The test hides a bar and stores the layout itself. The second start has a new host, so the
    // bar can be hidden there only if the layout was read back from the profile.
    m_pHost->ShowBar(2, false);
    QnlProfile().WriteProfileString("ToolBars", "State", m_pHost->SaveBarState());
    Stop();
    // Read after Stop(), because the settings are written as the program exits.
    EXPECT_EQ(QnlProfile().GetProfileInt("Settings", "RegVersionCtr", 0), 1);
    EXPECT_EQ(QnlProfile().GetProfileString("CASTCONST", "DefStabilizerDiameter"), "2.500000");

    ASSERT_TRUE(Start());
    EXPECT_FALSE(m_pHost->IsBarVisible(2)) << "from the second start on the layout is restored";
}

TEST_F(Startup, LanguageChoiceFallsBackToEnglish)
{
    // A known language whose file is missing (2) falls back to English with a message; numbers
    // outside the known ones (7 and -3) fall back silently. With its file there, language 1 stays
    // in force.
    struct Case {
        int stored;
        bool fileThere;
        int inForce;
        bool message;
    } cases[] = {{7, false, 0, false}, {2, false, 0, true}, {1, true, 1, false}, {-3, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        HeadlessUI().Reset();
        // The loaded texts belong to the process and not to the CQNLApp of this pass, so those of
        // the pass before are dropped first.
        QnlResetLanguage();
        std::filesystem::remove(m_Folder / "program" / "ResDeu.lng");
        // An entry is a number, a tab and the text. The line without a number is skipped and the
        // entry after it is still read. The file holds a backslash and an n after "laden!", which
        // the lookup below returns as a real line break.
        if (c.fileThere)
            std::ofstream(m_Folder / "program" / "ResDeu.lng") << "201\tBereit\nnot an entry\n258\tKann %s nicht laden!\\n\n";
        CQNLApp app;
        // The app is not started here, so the test fills in the two fields that the language
        // choice works from.
        app.m_ProgramFolder = (m_Folder / "program").string();
        app.m_nLanguage = c.stored;
        EXPECT_EQ(app.SelectLanguage(), c.inForce);
        EXPECT_EQ(app.m_nLanguage, c.inForce);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(HeadlessUI().m_Messages[0], "Selected language extension not found.\nUsing English as default.");
        }
        EXPECT_EQ(QnlLoadString(201), c.inForce == 1 ? "Bereit" : "Ready");
        if (c.inForce == 1) {
            EXPECT_EQ(QnlLoadString(258), "Kann %s nicht laden!\n");
            EXPECT_EQ(QnlLoadString(223), "Error loading data!") << "untranslated ids keep English";
            EXPECT_EQ(app.HelpFilePath(), (m_Folder / "program" / "Casting_d.chm").string());
        }
    }
}

TEST_F(Startup, AutosaveIsOfferedAndKeptUntilTheUserAnswers)
{
    LeaveAutosave();
    ASSERT_TRUE(Start());
    // The offer is made by timer 1, 500 ms after the start, and not during it. The test decides
    // with FireTimer() whether the user is ever asked.
    ASSERT_EQ(m_pHost->m_Timers.count(1), 1u);
    EXPECT_EQ(m_pHost->m_Timers[1], 500);
    Stop(); // the program ends before the offer came
    EXPECT_TRUE(std::filesystem::exists(Autosave())) << "never deleted before the user was asked";

    // Yes: the order archive loads it; while it cannot, the file stays and the user is told.
    ASSERT_TRUE(Start());
    // The answer must be queued before the timer fires, since the question is put and answered
    // inside FireTimer().
    HeadlessUI().m_Answers = {IDYES};
    ASSERT_TRUE(m_pHost->FireTimer(1));
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error loading data!\nThe order archive \"autosave.tmp\" cannot be "
                                              "opened: the archive is missing or no zip archive.");
    EXPECT_TRUE(std::filesystem::exists(Autosave()));
    Stop();
    // The file goes at this exit although loading it failed: what counts is that the question was
    // put, unlike in the first run, which ended before it.
    EXPECT_FALSE(std::filesystem::exists(Autosave())) << "asked: an orderly end removes it";

    LeaveAutosave();
    ASSERT_TRUE(Start());
    HeadlessUI().m_Answers = {IDNO};
    ASSERT_TRUE(m_pHost->FireTimer(1));
    EXPECT_FALSE(std::filesystem::exists(Autosave())) << "No deletes it";
}

TEST_F(Startup, TemporaryFilesOfAKilledSaveGoAtStart)
{
    // A save killed before its rename leaves "<name>.part" beside the whole old file.
    QnlProfile().WriteProfileString("Settings", "ArchivePath", (m_Folder / "orders").string());
    // The finished order has its temporary file beside it, while the index has only the temporary
    // one; both temporary files must go either way.
    std::ofstream(m_Folder / "orders" / "1700000000.zvc") << "old order";
    std::ofstream(m_Folder / "orders" / "1700000000.zvc.part") << "half a new one";
    std::ofstream(m_Folder / "orders" / "Index.tlb.part") << "half an index";
    ASSERT_TRUE(Start());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "orders" / "1700000000.zvc.part"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "orders" / "Index.tlb.part"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "orders" / "1700000000.zvc"));
}

TEST_F(Startup, CommandLineFilesAndRecentFiles)
{
    const std::filesystem::path stl = m_Folder / "tri.stl";
    {
        // One binary STL triangle.
        std::ofstream out(stl, std::ios::binary);
        // A binary STL is an 80-byte header, a 4-byte count and 50 bytes per triangle: twelve
        // floats (the normal, then three corners) and two attribute bytes, 134 bytes here. The
        // surrounding block closes the stream, so the file is complete before the program reads
        // it.
        out << std::string(80, ' ');
        const uint32_t count = 1;
        out.write(reinterpret_cast<const char*>(&count), 4);
        const float values[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
        out.write(reinterpret_cast<const char*>(values), sizeof(values));
        // The length is given because the two bytes are zeros, which would end the text at once if
        // it were written as a string.
        out.write("\0\0", 2);
    }
    const std::string missing = (m_Folder / "gone.stl").string();
    ASSERT_TRUE(Start({stl.string(), missing}));
    CQNLApp& app = *m_pProgram->GetApp();
    // Two files were passed and one message came, so the first loaded silently and the failure of
    // the second did not stop the start.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Unable to load " + missing + "!\nCause: the file cannot be opened");
    ASSERT_NE(m_pProgram->GetDocument()->m_Objects.GetFirst(), nullptr) << "the file's mesh is in the document";
    EXPECT_EQ(m_pProgram->GetDocument()->m_Objects.GetFirst()->GetName(), "tri");
    ASSERT_EQ(app.m_RecentFiles.GetSize(), 1) << "a file that did not load is not listed";
    EXPECT_EQ(app.m_RecentFiles[0], stl.string());

    // Recent file 3 of 4 is gone: exactly that entry goes, the later one moves up.
    for (const char* name : {"d.stl", "c.stl", "b.stl"})
        app.m_RecentFiles.Add((m_Folder / name).string());
    // Add() puts a file at the front, so adding d, c and b leaves b, c, d, tri.
    ASSERT_EQ(app.m_RecentFiles.GetSize(), 4);
    HeadlessUI().Reset();
    EXPECT_FALSE(app.OnFileMru(3)); // b, c, d, tri: entry 3 is d.stl, which does not exist
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "MRU-File " + (m_Folder / "d.stl").string() + " no longer valid!");
    ASSERT_EQ(app.m_RecentFiles.GetSize(), 3);
    // tri.stl has moved from index 3 to index 2, which makes it entry 3 for the next call; the
    // same number now opens a file that exists.
    EXPECT_EQ(app.m_RecentFiles[2], stl.string());
    EXPECT_TRUE(app.OnFileMru(3)); // opening a file puts it first
    EXPECT_FALSE(app.OnFileMru(9)) << "an entry beyond the list does nothing";

    // While a tool is open the entries are greyed; the list is stored at exit.
    CQNLCmdUI ui;
    // 57616 is the menu item of the first recent file; the following numbers belong to the entries
    // after it.
    ui.id = 57616;
    m_pProgram->GetDocument()->m_nToolActive = 1;
    ASSERT_TRUE(m_pProgram->Frame()->OnUpdateCommand(ui));
    EXPECT_FALSE(ui.enabled);
    m_pProgram->GetDocument()->m_nToolActive = 0;
    // A new object, so that the disabled state set by the call before cannot be mistaken for the
    // answer of this one.
    ui = CQNLCmdUI{};
    ui.id = 57616;
    m_pProgram->Frame()->OnUpdateCommand(ui);
    EXPECT_TRUE(ui.enabled);
    // tri.stl stands first because it was reopened above.
    EXPECT_EQ(ui.text, "&1 " + stl.string());
    // Every entry has its own item; items beyond the list are left out of the menu.
    for (unsigned id = 57617; id <= 57625; ++id) {
        ui = CQNLCmdUI{};
        ui.id = id;
        ASSERT_TRUE(m_pProgram->Frame()->OnUpdateCommand(ui));
        // With three files, 57617 and 57618 are entries 2 and 3 and are visible; from 57619 on,
        // index 3, the items are hidden and their text is not checked.
        const int index = static_cast<int>(id - 57616);
        EXPECT_EQ(ui.visible, index < 3) << id;
        if (index < 3)
            EXPECT_EQ(ui.text, "&" + std::to_string(index + 1) + " " + app.m_RecentFiles[index]);
    }
    Stop();
    CQNLRecentFileList stored;
    // A separate list reads the profile after the exit, so the three entries must have been stored
    // and not just held in memory.
    stored.ReadList();
    EXPECT_EQ(stored.GetSize(), 3);
}

TEST_F(Startup, UpdateOfferComesFirstAndEndingForItKeepsTheAutosave)
{
    LeaveAutosave();
    CTestUpdateServer server(true, m_Folder);
    CSigningKey key;
    PublishRelease(server, key, "setup bytes of version 4.2");
    QnlProfile().WriteProfileString("Update", "BaseAddress", server.BaseUrl());
    QnlProfile().WriteProfileString("Update", "PublicKey", key.PublicKeyBase64());
    // Made by hand and not by the fixture's Start(), because the update settings must be in the
    // app before the program starts.
    m_pProgram = std::make_unique<CQNLProgram>();
    m_pHost = std::make_unique<CHeadlessFrameHost>();
    CQNLApp& app = *m_pProgram->GetApp();
    app.m_UpdateCAFile = server.CAFile();
    int starts = 0;
    // Takes the place of running the setup: it counts the calls and reports success, so nothing is
    // launched.
    app.m_RunSetup = [&](int, const std::string&) { return ++starts > 0; };
    auto start = [&] { return m_pProgram->Start(m_pHost.get(), [] { return std::make_unique<CNullView>(); }, {}); };

    // "No": start-up goes on.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    ASSERT_TRUE(start());
    // Exactly one dialog came up during the start, the update offer.
    ASSERT_EQ(HeadlessDialogs().m_ModalTemplates, (std::vector<int>{642}));
    EXPECT_TRUE(m_pHost->m_bShown);
    Stop();
    // The timer of the autosave offer was never fired in this run, so nobody was asked and the
    // exit keeps the file.
    ASSERT_TRUE(std::filesystem::exists(Autosave()));

    // "Yes": the verified setup starts and the program ends before any window; the autosave
    // that nobody was asked about stays for the next start.
    m_pProgram = std::make_unique<CQNLProgram>();
    m_pHost = std::make_unique<CHeadlessFrameHost>();
    // Stop() destroyed the first app, and app refers to that one. The certificate file and the
    // setup replacement are fields of the app and are set again on the new one.
    m_pProgram->GetApp()->m_UpdateCAFile = server.CAFile();
    m_pProgram->GetApp()->m_RunSetup = [&](int, const std::string&) { return ++starts > 0; };
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    // False is no failure here; EndedForUpdate() tells this end apart from a start that went
    // wrong.
    EXPECT_FALSE(start());
    EXPECT_TRUE(m_pProgram->EndedForUpdate());
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(m_pHost->m_bShown);
    // The exit still has to run after a start that returned false, because it writes the settings
    // checked below.
    Stop();
    EXPECT_TRUE(std::filesystem::exists(Autosave()));
    EXPECT_EQ(QnlProfile().GetProfileInt("Settings", "RegVersionCtr", 0), 1) << "settings are still written";
}

// The start-up picture comes before the main window and goes at the first key.
TEST_F(Startup, SplashShowsBeforeTheWindowAndTheFirstKeyClosesIt)
{
    ASSERT_TRUE(Start());
    ASSERT_GE(m_pHost->m_Events.size(), 2u);
    EXPECT_EQ(m_pHost->m_Events[0], "splash shown");
    EXPECT_EQ(m_pHost->m_Events[1], "window shown");
    EXPECT_EQ(m_pHost->m_nSplashTimeout, 3000);
    EXPECT_TRUE(CSplashWindow::IsShown());

    // The result tells whether the splash took the message: false passes it on to the windows,
    // true swallows it. Only messages that close the picture are swallowed.
    EXPECT_FALSE(m_pHost->SendInputMessage(0x0200)) << "a mouse move leaves it";
    EXPECT_TRUE(m_pHost->m_bSplashShown);
    EXPECT_TRUE(m_pHost->SendInputMessage(WM_KEYDOWN)) << "the key that closes it is consumed";
    EXPECT_FALSE(m_pHost->m_bSplashShown);
    EXPECT_FALSE(CSplashWindow::IsShown());
    EXPECT_EQ(m_pHost->m_Events.back(), "splash closed");
    EXPECT_FALSE(m_pHost->SendInputMessage(WM_KEYDOWN)) << "later keys reach the windows";
    // Closing by key also ends the timer, so no later time-out can reach a picture that is gone.
    EXPECT_FALSE(m_pHost->FireSplashTimeout());
}

TEST_F(Startup, SplashGoesAfterItsTimeOutOrAtExit)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_pHost->FireSplashTimeout());
    EXPECT_FALSE(m_pHost->m_bSplashShown);
    EXPECT_FALSE(CSplashWindow::IsShown());
    // The message filter went with the picture, so this click is passed on and not swallowed.
    EXPECT_FALSE(m_pHost->SendInputMessage(WM_LBUTTONDOWN));
    Stop();

    // Still shown when the program ends: the exit takes it down with the window.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(CSplashWindow::IsShown());
    // Stop() would destroy the host before it can be checked, so its steps are done one by one:
    // exit, check, then the program and the host. With m_pProgram empty, TearDown does not stop it
    // a second time.
    CHeadlessFrameHost* host = m_pHost.get();
    m_pProgram->Exit();
    EXPECT_FALSE(CSplashWindow::IsShown());
    EXPECT_FALSE(host->m_bSplashShown);
    EXPECT_FALSE(host->SendInputMessage(WM_KEYDOWN)) << "no filter after exit";
    m_pProgram.reset();
    m_pHost.reset();
}

TEST(Splash, EveryKeyAndButtonPressClosesIt)
{
    const unsigned closing[] = {WM_KEYDOWN,      WM_SYSKEYDOWN,    WM_LBUTTONDOWN,   WM_RBUTTONDOWN,
                                WM_MBUTTONDOWN,  WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
    CQNLApp app;
    for (unsigned message : closing) {
        // A new host and a new splash for each message, since the first closing message takes the
        // picture down. The app finds the shown splash without being given it.
        CHeadlessFrameHost host;
        CSplashWindow::ShowSplash(&host, 0);
        ASSERT_TRUE(host.m_bSplashShown);
        EXPECT_FALSE(host.FireSplashTimeout()) << "time-out 0 starts no timer";
        // Tried before the press, while the picture is still up; afterwards a false result would
        // say nothing about key releases.
        EXPECT_FALSE(app.PreTranslateMessage(0x0101)) << "a key release leaves it";
        EXPECT_TRUE(app.PreTranslateMessage(message)) << message;
        EXPECT_FALSE(host.m_bSplashShown) << message;
    }
    // The picture: the program's name in white on a darker ground.
    CQNLBitmap picture;
    ASSERT_TRUE(QnlLoadBitmap(489, picture));
    EXPECT_EQ(picture.bitsPerPixel, 24);
    int white = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows are rowBytes apart, which may be more than 3 * width, so the row start is not
            // worked out from the width. White has the same value in its three bytes, so their
            // colour order does not matter.
            const uint8_t* p = &picture.pixels[static_cast<size_t>(y) * picture.rowBytes + 3 * x];
            white += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
        }
    // More than 500 white pixels show that there is lettering; fewer than a quarter of the picture
    // show that the ground itself is not white.
    EXPECT_GT(white, 500);
    EXPECT_LT(white, picture.width * picture.height / 4);
}
