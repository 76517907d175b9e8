/*
 * Drives the program's update from the version check to the start of the downloaded setup, against
 * a test server. The fixture gives each test its own folder, server, signing key and CQNLApp, and
 * points the app at them before the test body runs. Publish puts a complete release on the server,
 * and tests then spoil single parts of it or cancel midway. The m_RunSetup hook records what would
 * be started; tests that set it to null go through the real start instead. The check-sum test at
 * the end uses no server and compares against sums worked out in the test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/program/CCastUpdateVersionDlg.h"
#include "app/program/CQNLApp.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/app/CTestUpdateServer.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives the same bytes on every run: 7, 138, 13 and so on. As 131 is odd, the pattern takes all
// 256 byte values before it repeats, so most lost or shifted pieces of a download change the
// content.
std::string SetupBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

// The hook stored in m_App captures this fixture, which works because m_App is a member and cannot
// outlive it.
class Update : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
        // The test's name goes into the folder name, so tests do not find each other's downloads.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Folder = TestTempDir("update-" + name);
        SetQnlProfilePath(m_Folder / "Casting.ini");
        // Sends the program's data folder below the test folder, so the setup is stored there and
        // not in the user's own data.
        setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
        // The server has to exist before its address and CA file can be handed to the app in the
        // next lines.
        m_pServer = std::make_unique<CTestUpdateServer>(true, m_Folder);
        m_App.m_UpdateBaseAddress = m_pServer->BaseUrl();
        m_App.m_UpdateCAFile = m_pServer->CAFile();
        m_App.m_UpdatePublicKey = m_Key.PublicKeyBase64();
        m_App.m_RunSetup = [this](int fd, const std::string& path) {
            // What would run: the bytes behind the checked descriptor.
            std::string bytes(1 << 16, '\0');
            // pread reads from offset 0 whatever the descriptor's current position is, so it does
            // not matter how far earlier checks have read. The buffer takes 65536 bytes, enough
            // for the setups that reach this hook.
            const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
            m_Started.push_back(bytes.substr(0, n > 0 ? static_cast<size_t>(n) : 0));
            m_StartedPath = path;
            return true;
        };
    }
    // The environment belongs to the whole process, so the setting would otherwise carry over into
    // later tests.
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    // A complete, correct release on the server.
    void Publish(const std::string& setup) { PublishRelease(*m_pServer, m_Key, setup); }

    std::filesystem::path m_Folder;
    CSigningKey m_Key;
    std::unique_ptr<CTestUpdateServer> m_pServer;
    CQNLApp m_App;
    std::vector<std::string> m_Started;
    std::string m_StartedPath;
};

} // namespace

// Only the first line of the answer counts, and versions compare part by part: 4.1.1 and 5 are
// newer than 4.1, while 4.0.9 is older. An empty first line or a word gives no offer.
TEST_F(Update, VersionComparisonAgainstTheProgramsOwn)
{
    // The expected answers in the table hold for 4.1 only, so a new program version stops the test
    // here until the table is adapted.
    ASSERT_EQ(CQNLApp::GetFileVersion(), "4.1");
    struct Case {
        const char* file;
        bool offer;
    } cases[] = {{"4.1\n", false}, {"4.1.1\n", true}, {"5\n", true}, {"4.0.9\n", false}, {"4.2\r\nnotes", true},
                 {"\n5.0\n", false}, {"beta\n", false}, {"3.99.99", false}};
    for (const Case& c : cases) {
        m_pServer->Serve("/CurVersion.txt", c.file);
        std::string version;
        EXPECT_EQ(m_App.CheckForUpdate(version), c.offer) << c.file;
        if (c.offer) {
            // The version is handed back without the line end or what follows it: "4.2\r\nnotes"
            // gives "4.2".
            EXPECT_EQ(version, std::string(c.file).substr(0, std::string(c.file).find_first_of("\r\n")));
        }
    }
    // Eight cases, one request each: each check asks the server anew.
    EXPECT_EQ(m_pServer->Requests(), 8);
}

TEST_F(Update, NoOfferWithoutKeyTrustOrHttps)
{
    m_pServer->Serve("/CurVersion.txt", "9.0\n");
    std::string version;
    m_App.m_UpdatePublicKey.clear();
    EXPECT_FALSE(m_App.CheckForUpdate(version)) << "a setup that cannot be verified is not offered";
    EXPECT_EQ(m_pServer->Requests(), 0) << "and the server is not even asked";

    // The key is put back first, so the missing CA file is the only reason left for a refusal.
    m_App.m_UpdatePublicKey = m_Key.PublicKeyBase64();
    m_App.m_UpdateCAFile.clear();
    EXPECT_FALSE(m_App.CheckForUpdate(version)) << "a server certificate nobody vouches for";

    CTestUpdateServer plain(false, m_Folder);
    plain.Serve("/CurVersion.txt", "9.0\n");
    m_App.m_UpdateBaseAddress = plain.BaseUrl();
    EXPECT_FALSE(m_App.CheckForUpdate(version)) << "plain http is refused by default";
    EXPECT_EQ(plain.Requests(), 0);
    // Nothing but this flag changes between the refused call and the accepted one.
    m_App.m_bUpdateAllowHttp = true;
    EXPECT_TRUE(m_App.CheckForUpdate(version));
    EXPECT_EQ(version, "9.0");
}

TEST_F(Update, VerifiedSetupRunsFromThePrivateFolder)
{
    const std::string setup = SetupBytes(40000);
    Publish(setup);
    ASSERT_EQ(m_App.DownloadAndRunSetup(), 0);
    ASSERT_EQ(m_Started.size(), 1u);
    EXPECT_EQ(m_Started[0], setup);
    const std::filesystem::path folder = m_Folder / "data" / "Tarvok Systems" / "Ruvalto";
    EXPECT_EQ(m_StartedPath, (folder / "Setup.exe").string());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // st_mode also carries the file type, so the mask leaves just the permission bits. Folder and
    // file must both be open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(m_StartedPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Update, ASetupThatFailsAnyCheckNeverRuns)
{
    const std::string setup = SetupBytes(30000);
    // Each entry breaks one part of an otherwise correct release. A check-sum file without a
    // number counts as 0, which fails because the words of this setup do not add up to 0.
    struct Case {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"signature of other bytes", [&] { m_pServer->Serve("/Merovan_CAD_Demo_Setup.sig", m_Key.Sign(setup + "x")); }},
        {"signature by another key", [&] { m_pServer->Serve("/Merovan_CAD_Demo_Setup.sig", CSigningKey().Sign(setup)); }},
        {"no signature file", [&] { m_pServer->Serve("/Merovan_CAD_Demo_Setup.sig", ""); }},
        {"wrong check sum", [&] { m_pServer->Serve("/Merovan_CAD_Demo_Setup.cks", "12345\n"); }},
        {"check sum not a number (expects 0)", [&] { m_pServer->Serve("/Merovan_CAD_Demo_Setup.cks", "none\n"); }},
        {"setup missing", [&] { m_pServer->Serve("/Merovan_CAD_Demo_Setup.exe", ""); }},
        {"key setting broken", [&] { m_App.m_UpdatePublicKey = "not*base64"; }},
    };
    // Release and key are renewed in each round, so the damage of one case cannot cause the
    // failure of the next.
    for (const Case& c : cases) {
        Publish(setup);
        m_App.m_UpdatePublicKey = m_Key.PublicKeyBase64();
        c.spoil();
        EXPECT_EQ(m_App.DownloadAndRunSetup(), -1) << c.what;
        EXPECT_FALSE(std::filesystem::exists(m_Folder / "data" / "Tarvok Systems" / "Ruvalto" / "Setup.exe")) << c.what;
    }
    // The list is not cleared between rounds, so one look covers all the cases.
    EXPECT_TRUE(m_Started.empty());
}

TEST_F(Update, EscDuringTheDownloadCancelsAndTheDialogMovesItsBar)
{
    Publish(SetupBytes(200000));
    CCastUpdateVersionDlg dlg(m_App, "4.2");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    HeadlessUI().m_CancelAfterPumps = 2; // ESC waits in the queue at the second new percentage
    // The pump counter takes the place of a key press, so the cancel comes at a fixed point. The
    // setup is large enough for the download to pass through several percentages.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(m_Started.empty());
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "a cancelled download ends without a message";
    EXPECT_EQ(HeadlessUI().m_PumpCalls, 2) << "the queue is looked at once per new percentage";
    EXPECT_GT(dlg.GetPos(CCastUpdateVersionDlg::IDC_PROGRESS), 0);
    EXPECT_TRUE(dlg.IsDlgItemVisible(CCastUpdateVersionDlg::IDC_PROGRESS));
    EXPECT_FALSE(dlg.IsDlgItemVisible(IDOK));
    // The app must let go of its pointer when the dialog ends, since dlg is a local object.
    EXPECT_EQ(m_App.m_pUpdateDlg, nullptr);
}

TEST_F(Update, DialogReportsAFailedDownloadAndASetupThatDoesNotStart)
{
    // Only the version file is on the server, so the download itself fails in the first part.
    m_pServer->Serve("/CurVersion.txt", "4.2\n");
    {
        CCastUpdateVersionDlg dlg(m_App, "4.2");
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Downloading update failed!");
    }
    // A verified file that is no program: the real start fails and says so.
    m_App.m_RunSetup = nullptr;
    // These bytes begin with 7 and 138, neither an ELF header nor "#!", so the system refuses to
    // execute them although check sum and signature fit.
    Publish(SetupBytes(5000));
    HeadlessUI().Reset();
    CCastUpdateVersionDlg dlg(m_App, "4.2");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("could not be started"), std::string::npos);
}

TEST_F(Update, AVerifiedSetupScriptIsStartedForReal)
{
    m_App.m_RunSetup = nullptr;
    const std::filesystem::path marker = m_Folder / "setup-ran";
    // The "#!" line lets the system run the file as a program despite its .exe name. The quotes
    // keep a path with spaces in one piece.
    const std::string script = "#!/bin/sh\necho ran > '" + marker.string() + "'\n";
    Publish(script);
    ASSERT_EQ(m_App.DownloadAndRunSetup(), 0);
    // The setup runs detached; give it a moment to write its mark.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait lasts at most 200 x 25 ms, or 5 seconds, and ends as soon as the marker exists. Its
    // content is not checked, since the shell creates the file before echo writes to it.
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(DownloadChecksum, WordsAtTwentyFourSteps)
{
    const std::filesystem::path folder = TestTempDir("checksum");
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the sum is computed.
    auto sumOf = [&](const std::string& bytes) {
        std::ofstream(folder / "f", std::ios::binary) << bytes;
        unsigned sum = 0;
        EXPECT_EQ(CQNLApp::ComputeDownloadChecksum((folder / "f").string(), sum), 0);
        return sum;
    };
    EXPECT_EQ(sumOf(std::string("\x34\x12", 2) + "rest"), 24u * 0x1234u) << "under 25 bytes: 24 x the first word";
    EXPECT_EQ(sumOf(""), 0u);
    // 25 bytes: step 1; the last read gets one byte and keeps the earlier high byte.
    std::string bytes;
    for (int i = 0; i < 25; ++i)
        bytes += static_cast<char>(i + 1);
    unsigned expected = 0;
    // Words start at offset k, low byte first: k = 1 gives 2 and 3, or 770, and k = 23 gives 24
    // and 25, or 6424. At k = 24 only the byte 25 is left and the old high byte 25 stays, giving
    // 6425.
    for (int k = 1; k <= 23; ++k)
        expected += static_cast<unsigned>((k + 1) | ((k + 2) << 8));
    expected += 25u | (25u << 8);
    EXPECT_EQ(sumOf(bytes), expected);
    const std::string large = SetupBytes(100003);
    EXPECT_EQ(sumOf(large), ExpectedChecksum(large));
    // Preset to 7 to show that a file that cannot be read leaves the caller's sum unchanged.
    unsigned sum = 7;
    EXPECT_EQ(CQNLApp::ComputeDownloadChecksum((folder / "missing").string(), sum), -1);
    EXPECT_EQ(sum, 7u);
}
