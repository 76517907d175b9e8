// The software update: the server's version file, the offer, and the download of the setup,
// which is started only after its check sum and its detached signature have been checked.
//
// Safe form: the server folder must be an https address (certificate checked, no redirects);
// the setup must carry a valid signature ("<setup>.sig" on the server) under the public key of
// the setting "PublicKey" (without a key nothing is offered); it is downloaded into the user's
// own folder (mode 0700) as a new file and started from the very descriptor that was checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/program/CCastUpdateVersionDlg.h"
#include "app/program/CQNLApp.h"
#include "platform/CQNLDownload.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLSignature.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlPaths.h"

extern char** environ;

namespace {
const char kUpdateSection[] = "Update";
// The program's own version (the version resource of the program file).
const char kProductVersion[] = "4.1";
const char kVersionFile[] = "/CurVersion.txt";
const char kSetupName[] = "/Merovan_CAD_Demo_Setup";
const uint64_t kMaxSetupBytes = (uint64_t(1) << 31) - 1; // the check sum takes the length as int32

// The first line of a text (without the line end).
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

// "%d.%d.%d"; parts that are missing count as 0. False when not even the major number reads.
bool ParseVersion(const std::string& text, int v[3])
{
    v[0] = v[1] = v[2] = 0;
    return std::sscanf(text.c_str(), "%d.%d.%d", &v[0], &v[1], &v[2]) >= 1;
}

// The download sum of an open file (see ComputeDownloadChecksum).
unsigned ChecksumOfDescriptor(int fd)
{
    struct stat st {};
    ::fstat(fd, &st);
    const int32_t length = static_cast<int32_t>(st.st_size);
    const int32_t step = length / 25;
    uint32_t holder = 0; // bytes a short read leaves untouched keep their previous values
    uint32_t sum = 0;
    for (int k = 1; k <= 24; ++k) {
        unsigned char word[2] = {static_cast<unsigned char>(holder & 0xFF), static_cast<unsigned char>(holder >> 8)};
        const ssize_t n = ::pread(fd, word, 2, static_cast<off_t>(k) * step);
        if (n >= 1)
            holder = (holder & 0xFF00u) | word[0];
        if (n >= 2)
            holder = (holder & 0x00FFu) | (static_cast<uint32_t>(word[1]) << 8);
        sum += holder;
    }
    return sum;
}

// Starts the file behind fd as a detached process (own session, no arguments but its name).
// False when it could not be executed: the child reports exec's error through a pipe.
bool StartDetached(int fd, const std::string& path)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    std::string name = path;
    char* argv[] = {name.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        // A copy without close-on-exec, so that a script's interpreter can still read it.
        const int execFd = ::dup(fd);
        if (execFd >= 0)
            ::fexecve(execFd, argv, environ);
        const int error = errno;
        (void)!::write(report[1], &error, sizeof(error));
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t n;
    do
        n = ::read(report[0], &error, sizeof(error));
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        ::waitpid(child, nullptr, 0);
        return false;
    }
    return true;
}

// The progress of the setup's download in whole percent on the update dialog; ESC stops it.
class DLCallbackHandler {
public:
    explicit DLCallbackHandler(CQNLApp& app) : m_App(app) {}

    // True when the user pressed ESC (the download stops).
    bool OnProgress(uint64_t progress, uint64_t maximum)
    {
        if (maximum == 0)
            return false; // no valid percentage
        const int percent = static_cast<int>(static_cast<double>(progress) * 100.0 / static_cast<double>(maximum));
        if (m_nLastPercent >= percent)
            return false;
        if (m_App.m_pUpdateDlg)
            m_App.m_pUpdateDlg->SetProgress(percent);
        if (QnlUI().PumpEventsCheckCancel())
            return true;
        m_nLastPercent = percent;
        return false;
    }

private:
    CQNLApp& m_App;
    int m_nLastPercent = 0;
};
} // namespace

void CQNLApp::ReadUpdateSettings()
{
    m_UpdateBaseAddress = QnlProfile().GetProfileString(kUpdateSection, "BaseAddress", "https://update.tarvok-systems.example/casting");
    m_UpdatePublicKey = QnlProfile().GetProfileString(kUpdateSection, "PublicKey", "");
}

std::string CQNLApp::GetUpdateFolder()
{
    const std::filesystem::path folder = QnlDataFolder() / "Ruvalto";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    m_UpdateFolder.clear();
    // Only a real folder of this user that nobody else may write to.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return {};
    m_UpdateFolder = folder.string();
    return m_UpdateFolder;
}

std::string CQNLApp::GetFileVersion()
{
    return kProductVersion;
}

bool CQNLApp::CheckForUpdate(std::string& version)
{
    version.clear();
    if (m_UpdatePublicKey.empty() || m_UpdateBaseAddress.empty())
        return false; // a setup could not be checked: offer nothing
    CQNLDownloadOptions options;
    options.caFile = m_UpdateCAFile;
    options.allowHttp = m_bUpdateAllowHttp;
    options.maxBytes = 4096;
    std::string text;
    if (QnlDownloadToMemory(m_UpdateBaseAddress + kVersionFile, text, options) != CQNLDownloadResult::kOk)
        return false;
    const std::string line = FirstLine(text);
    int server[3], own[3];
    if (line.empty() || !ParseVersion(line, server))
        return false;
    const std::string program = GetFileVersion();
    if (program.empty() || !ParseVersion(program, own))
        return false;
    version = line;
    for (int i = 0; i < 3; ++i)
        if (server[i] != own[i])
            return server[i] > own[i];
    return false;
}

int CQNLApp::ComputeDownloadChecksum(const std::string& path, unsigned& sum)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    sum = ChecksumOfDescriptor(fd);
    ::close(fd);
    return 0;
}

int CQNLApp::DownloadAndRunSetup()
{
    const std::string folder = GetUpdateFolder();
    if (folder.empty())
        return -1;
    const std::string setupPath = folder + "/Setup.exe";
    const std::string base = m_UpdateBaseAddress + kSetupName;
    CQNLDownloadOptions options;
    options.caFile = m_UpdateCAFile;
    options.allowHttp = m_bUpdateAllowHttp;

    // A fresh file of our own: whatever lay under the name before is gone first.
    ::unlink(setupPath.c_str());
    int fd = ::open(setupPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // Nothing unchecked is left lying about after a failure.
    auto fail = [&setupPath](int code) {
        ::unlink(setupPath.c_str());
        return code;
    };
    DLCallbackHandler callback(*this);
    CQNLDownloadOptions setupOptions = options;
    setupOptions.maxBytes = kMaxSetupBytes;
    setupOptions.progress = [&callback](uint64_t now, uint64_t total) { return callback.OnProgress(now, total); };
    const CQNLDownloadResult got = QnlDownloadToFile(base + ".exe", fd, setupOptions);
    if (::close(fd) != 0 && got == CQNLDownloadResult::kOk)
        return fail(-1);
    if (got != CQNLDownloadResult::kOk)
        return fail(got == CQNLDownloadResult::kAborted ? 1 : -1);

    std::string checksumText, signature;
    options.maxBytes = 4096;
    if (QnlDownloadToMemory(base + ".cks", checksumText, options) != CQNLDownloadResult::kOk)
        return fail(-1);
    options.maxBytes = 65536;
    if (QnlDownloadToMemory(base + ".sig", signature, options) != CQNLDownloadResult::kOk)
        return fail(-1);
    unsigned expected = 0;
    if (std::sscanf(FirstLine(checksumText).c_str(), "%u", &expected) != 1)
        expected = 0;

    // From here on the file is only read through this descriptor: what is checked is what runs.
    fd = ::open(setupPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(-1);
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
    if (!ours || ChecksumOfDescriptor(fd) != expected ||
        !QnlVerifyFileSignature(fd, signature, m_UpdatePublicKey, kMaxSetupBytes) || ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return fail(-1);
    }
    const bool started = m_RunSetup ? m_RunSetup(fd, setupPath) : StartDetached(fd, setupPath);
    ::close(fd);
    return started ? 0 : -2;
}
