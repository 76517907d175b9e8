#include "core/services/CQNLMonitor.h"

#include <chrono>
#include <cstdarg>
#include <omp.h>
#include <system_error>

#include "platform/CQNLOutputSink.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"

namespace {

int64_t CounterNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr double kCounterFrequency = 1e9; // the counter counts nanoseconds

} // namespace

thread_local int CQNLMonitor::t_nThreadSilence = 0;

CQNLMonitor* CQNLMonitor::GetInstance()
{
    // The log goes into the program folder; when that is read-only (an installed program)
    // into the user's data folder, so the log is never silently lost.
    static CQNLMonitor monitor({QnlProgramFolder(), QnlDataFolder()});
    return &monitor;
}

CQNLMonitor::CQNLMonitor(std::vector<std::filesystem::path> logFolders)
    : m_TimerStart(kTimerCount, 0), m_LogFolders(std::move(logFolders))
{
    OpenLogFile();
    m_bEchoToWindow = true;
    m_dFrequency = kCounterFrequency;
}

CQNLMonitor::~CQNLMonitor()
{
    if (m_bLogFileOpen) {
        std::fclose(m_pLogFile);
        m_pLogFile = nullptr;
        m_bLogFileOpen = false;
    }
}

void CQNLMonitor::OpenLogFile()
{
    if (!m_bLogFileOpen) {
        for (const std::filesystem::path& folder : m_LogFolders) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            std::filesystem::path path = folder / "Logfile.txt";
            m_pLogFile = std::fopen(path.c_str(), "w");
            if (m_pLogFile) {
                m_LogPath = path;
                m_nNextTimer = 0;
                m_bLogFileOpen = true;
                break;
            }
        }
    }
    if (m_pOutputWindow)
        m_pOutputWindow->ClearText();
}

void CQNLMonitor::WriteText(const std::string& text)
{
    if (!IsEnabled())
        return;
    const std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The window belongs to the UI thread: only thread 0 of a parallel team writes to it.
    if (m_pOutputWindow && m_bEchoToWindow && omp_get_thread_num() == 0)
        m_pOutputWindow->AppendText(text);
    if (m_bLogFileOpen) {
        std::fwrite(text.data(), 1, text.size(), m_pLogFile);
        // A finished line is in the file at once, so that what a command logged can be read
        // while the program runs (and is not lost when it ends abnormally).
        if (!text.empty() && text.back() == '\n')
            std::fflush(m_pLogFile);
    }
}

void CQNLMonitor::Log(std::string text)
{
    WriteText(text);
}

int CQNLMonitor::LogText(const char* text)
{
    if (IsEnabled() && text)
        WriteText(text);
    return 0;
}

void CQNLMonitor::LogFormat(const char* format, ...)
{
    if (!IsEnabled() || (!m_pOutputWindow && !m_bLogFileOpen))
        return;
    va_list args;
    va_start(args, format);
    std::string text = StrFormatV(format, args);
    va_end(args);
    if (text.size() > 999)
        text.resize(999);
    WriteText(text);
}

int CQNLMonitor::StartTimer()
{
    if (!IsEnabled())
        return 0;
    const std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_nNextTimer >= kTimerCount) {
        WriteText("Monitor out of timers, reset!!!\n");
        m_nNextTimer = 0;
    }
    m_TimerStart[m_nNextTimer] = CounterNow();
    return m_nNextTimer++;
}

double CQNLMonitor::GetElapsed(int index) const
{
    if (!IsEnabled())
        return 0.0;
    if (index < 0 || index >= kTimerCount || m_dFrequency == 0.0)
        return -1.0;
    return static_cast<double>(CounterNow() - m_TimerStart[index]) / m_dFrequency;
}

double CQNLMonitor::LogElapsed(int index, std::string label)
{
    if (!IsEnabled())
        return 0.0;
    if (index < 0 || index >= kTimerCount)
        return -1.0;
    double seconds = GetElapsed(index);
    WriteText(StrFormat("%s: %.3f sec.\n", label.c_str(), seconds));
    return seconds;
}

void CQNLMonitor::ShowOutputWindow()
{
    if (!m_pOutputWindow)
        m_pOutputWindow = CreateQnlOutputSink();
}

void CQNLMonitor::CloseOutputWindow()
{
    CQNLOutputSink* window = m_pOutputWindow;
    m_pOutputWindow = nullptr;
    if (window)
        window->Destroy();
}

void CQNLMonitor::FlushLog()
{
    if (m_bLogFileOpen)
        std::fflush(m_pLogFile);
}
