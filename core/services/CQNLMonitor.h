#pragma once
// The process-wide log and timing service. Texts go to "Logfile.txt" in the program folder
// (rewritten at every start; in the user's data folder when the program folder is read-only)
// and, while it is open, to the output window. 10000 stopwatches are handed out in a ring.
// Texts and stopwatches may be asked for from several threads at once (parallel loops log
// their steps): each text is written whole and each stopwatch handed out once. A text that ends
// a line is in the file when the call returns.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

class CQNLOutputSink;

class CQNLMonitor {
public:
    static constexpr int kTimerCount = 10000;

    // The one monitor of the process; the first call opens the log file.
    static CQNLMonitor* GetInstance();

    // A monitor that logs into the first writable folder of the list (tests use their own).
    explicit CQNLMonitor(std::vector<std::filesystem::path> logFolders);
    virtual ~CQNLMonitor();
    CQNLMonitor(const CQNLMonitor&) = delete;
    CQNLMonitor& operator=(const CQNLMonitor&) = delete;

    // Opens the log file when it is not open yet (truncating an old one); clears the window.
    void OpenLogFile();
    // Log a text exactly as given (no line end added). LogText returns 0.
    void Log(std::string text);
    int LogText(const char* text);
    // printf-style; formatted only when some output exists, cut at 999 characters.
    void LogFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Starts the next stopwatch of the ring and returns its index (0 when disabled).
    int StartTimer();
    // Seconds since the stopwatch started: 0.0 when disabled, -1.0 for an index out of range.
    double GetElapsed(int index) const;
    // As GetElapsed, and logs "<label>: <s.sss> sec.\n" (nothing logged for 0.0/-1.0 cases
    // that come from a disabled monitor or a bad index).
    double LogElapsed(int index, std::string label);

    // Output window: open, close, query.
    void ShowOutputWindow();
    void CloseOutputWindow();
    CQNLOutputSink* GetOutputWindow() const { return m_pOutputWindow; }
    void FlushLog();

    // Path of the open log file (empty while none is open).
    const std::filesystem::path& GetLogPath() const { return m_LogPath; }

    bool m_bEnabled = true;
    bool m_bEchoToWindow = true;

    // True when texts are written: the monitor is enabled and the calling thread is not inside
    // a silenced step of a parallel loop (see CQNLMonitorSilence).
    bool IsEnabled() const { return m_bEnabled && t_nThreadSilence == 0; }

private:
    friend class CQNLMonitorSilence;

    void WriteText(const std::string& text);

    // Silenced steps the calling thread runs inside a parallel loop; the shared flag is left
    // alone there, because threads saving and restoring it at once would leave it switched off.
    static thread_local int t_nThreadSilence;

    FILE* m_pLogFile = nullptr;
    CQNLOutputSink* m_pOutputWindow = nullptr;
    std::vector<int64_t> m_TimerStart;
    bool m_bLogFileOpen = false;
    int m_nNextTimer = 0;
    double m_dFrequency = 0.0;
    std::vector<std::filesystem::path> m_LogFolders;
    std::filesystem::path m_LogPath;
    // Guards the file, the window and the stopwatch ring against parallel callers.
    std::recursive_mutex m_Lock;
};
