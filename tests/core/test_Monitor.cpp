/*
 * Checks the monitor's timers, its log file, the echo to an output window and the silencing of
 * single steps. The tests give each monitor a temporary folder, drive it through its public calls
 * and compare the bytes of Logfile.txt with the expected text. Most flush the log before reading
 * it; the last test leaves that out on purpose. The window is replaced by a recording sink,
 * installed through a global factory that has to be reset afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <omp.h>
#include <sstream>
#include <stdexcept>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "platform/CQNLOutputSink.h"
#include "platform/StrFormat.h"
#include "tests/support/TestSupport.h"

namespace {

// A file that can't be opened gives an empty string, so a comparison with "" holds for an absent
// log as well as for an empty one.
std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are on disk; text mode on Windows would turn CR LF into
    // LF and hide a difference.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CRecordingSink : public CQNLOutputSink {
public:
    void AppendText(const std::string& text) override { m_Text += text; }
    void ClearText() override { m_Text.clear(); }
    // The sink deletes itself, so it must be created with new, and m_Text can't be read after this
    // call.
    void Destroy() override { delete this; }
    std::string m_Text;
};

} // namespace

TEST(Monitor, TimerLineFormatAndReturnedSeconds)
{
    auto dir = TestTempDir("monitor-timer");
    CQNLMonitor monitor({dir});
    int t = monitor.StartTimer();
    EXPECT_EQ(t, 0);
    double s = monitor.LogElapsed(t, "X");
    monitor.FlushLog();
    std::string log = ReadAll(dir / "Logfile.txt");
    // The expected line is built from the returned seconds, so the test doesn't depend on how fast
    // the machine is.
    EXPECT_EQ(log, "X: " + std::string(StrFormat("%.3f", s)) + " sec.\n");
    EXPECT_GE(s, 0.0);
    EXPECT_GE(monitor.GetElapsed(t), s) << "reading a timer leaves its stamp";
}

// Valid indices are 0 to 9999. The next start begins again at 0 and logs the message once, but the
// old stamps stay readable, as index 9999 shows. Indices outside the range give -1.
TEST(Monitor, TimerRingResetsAfter10000)
{
    auto dir = TestTempDir("monitor-ring");
    CQNLMonitor monitor({dir});
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(monitor.StartTimer(), i);
    EXPECT_EQ(monitor.StartTimer(), 0);
    EXPECT_EQ(monitor.StartTimer(), 1);
    monitor.FlushLog();
    EXPECT_EQ(ReadAll(dir / "Logfile.txt"), "Monitor out of timers, reset!!!\n");
    EXPECT_EQ(monitor.GetElapsed(10000), -1.0);
    EXPECT_EQ(monitor.GetElapsed(-1), -1.0);
    EXPECT_GE(monitor.GetElapsed(9999), 0.0);
    EXPECT_EQ(monitor.LogElapsed(10000, "bad"), -1.0);
}

// A disabled monitor answers 0, not the -1 of a bad index, so callers can carry on without a
// check.
TEST(Monitor, DisabledMonitorWritesNothing)
{
    auto dir = TestTempDir("monitor-disabled");
    CQNLMonitor monitor({dir});
    monitor.m_bEnabled = false;
    EXPECT_EQ(monitor.StartTimer(), 0);
    EXPECT_EQ(monitor.LogElapsed(0, "X"), 0.0);
    EXPECT_EQ(monitor.GetElapsed(0), 0.0);
    monitor.Log("text\n");
    EXPECT_EQ(monitor.LogText("text\n"), 0);
    monitor.LogFormat("%d\n", 5);
    monitor.FlushLog();
    EXPECT_EQ(ReadAll(dir / "Logfile.txt"), "");
}

TEST(Monitor, FormatIsCutAt999Characters)
{
    auto dir = TestTempDir("monitor-format");
    CQNLMonitor monitor({dir});
    std::string big(1500, 'a');
    monitor.LogFormat("%s", big.c_str());
    monitor.LogFormat("%.2f|%d\n", 1.5, 7);
    monitor.FlushLog();
    // The cut removes the tail without adding a line end, so the next text continues on the same
    // line.
    EXPECT_EQ(ReadAll(dir / "Logfile.txt"), std::string(999, 'a') + "1.50|7\n");
}

TEST(Monitor, SecondStartTruncatesTheLog)
{
    auto dir = TestTempDir("monitor-truncate");
    {
        // The block destroys the first monitor before the second opens the same file, as in two
        // successive program runs.
        CQNLMonitor first({dir});
        first.Log("first run\n");
    }
    CQNLMonitor second({dir});
    second.Log("second\n");
    second.FlushLog();
    EXPECT_EQ(ReadAll(dir / "Logfile.txt"), "second\n");
}

TEST(Monitor, ReadOnlyProgramFolderFallsBackToTheNextFolder)
{
    auto dir = TestTempDir("monitor-fallback");
    std::filesystem::path blocked = dir / "not-a-folder";
    // A regular file in place of the folder makes it unusable on any platform and for any user,
    // which write permissions would not.
    std::ofstream(blocked) << "a file where the folder should be";
    CQNLMonitor monitor({blocked, dir / "data"});
    monitor.Log("kept\n");
    monitor.FlushLog();
    EXPECT_EQ(monitor.GetLogPath(), dir / "data" / "Logfile.txt");
    EXPECT_EQ(ReadAll(dir / "data" / "Logfile.txt"), "kept\n");
}

TEST(Monitor, OutputWindowEchoRules)
{
    auto dir = TestTempDir("monitor-window");
    CRecordingSink* sink = nullptr;
    // The factory holds a reference to the local sink, so it must be removed before this test
    // returns.
    SetQnlOutputSinkFactory([&sink] { return sink = new CRecordingSink; });
    CQNLMonitor monitor({dir});
    monitor.ShowOutputWindow();
    ASSERT_EQ(monitor.GetOutputWindow(), sink);

    monitor.Log("both\n");
    monitor.m_bEchoToWindow = false;
    monitor.Log("file only\n");
    monitor.m_bEchoToWindow = true;
#pragma omp parallel num_threads(2)
    {
        // Text from thread 1 reaches the file but not the window.
        if (omp_get_thread_num() == 1)
            monitor.Log("thread 1\n");
    }
    monitor.FlushLog();
    EXPECT_EQ(sink->m_Text, "both\n");
    std::string log = ReadAll(dir / "Logfile.txt");
    EXPECT_NE(log.find("file only\n"), std::string::npos);
    // OpenMP may grant fewer threads than requested, and then no thread 1 exists to write the
    // line.
    if (omp_get_max_threads() > 1)
        EXPECT_NE(log.find("thread 1\n"), std::string::npos);

    monitor.CloseOutputWindow();
    EXPECT_EQ(monitor.GetOutputWindow(), nullptr);
    SetQnlOutputSinkFactory(nullptr);
}

// Silenced steps run by many threads of a parallel loop at once (each thread building its own
// search grid, say) leave the monitor switched on afterwards, and each silences only its own
// thread meanwhile. A silence outside parallel loops switches the whole monitor off, its nested
// parallel loop included, and an exception ends it too. A step voiced inside a silence writes its
// lines and is silenced again even when it throws.
TEST(Monitor, SilencedStepsInParallelLoopsLeaveTheMonitorOn)
{
    auto dir = TestTempDir("monitor-silence");
    CQNLMonitor monitor({dir});
    // Thread interleavings differ from run to run, so the loop is repeated to give a wrongly
    // restored switch more chances to show.
    for (int round = 0; round < 50; ++round) {
#pragma omp parallel for num_threads(8) schedule(dynamic)
        for (int i = 0; i < 64; ++i) {
            CQNLMonitorSilence silence(&monitor);
            EXPECT_FALSE(monitor.IsEnabled());
            monitor.Log("silenced\n");
            silence.Speak(StrFormat("spoken %d\n", i));
            // EXPECT_THROW catches the exception inside the iteration, as OpenMP doesn't allow one
            // to leave the parallel loop.
            EXPECT_THROW(silence.Voiced([&monitor] {
                monitor.Log("voiced\n");
                throw std::runtime_error("step failed");
            }),
                         std::runtime_error);
            EXPECT_FALSE(monitor.IsEnabled()) << "silenced again after a step that threw";
        }
        ASSERT_TRUE(monitor.m_bEnabled) << "round " << round;
    }
    monitor.Log("after\n");
    try {
        CQNLMonitorSilence silence(&monitor);
        // Outside a parallel loop the shared switch itself is off, which is what keeps the worker
        // threads below quiet.
        EXPECT_FALSE(monitor.m_bEnabled);
#pragma omp parallel num_threads(4)
        monitor.Log("worker of a silenced step\n");
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(monitor.m_bEnabled);
    monitor.FlushLog();
    const std::string log = ReadAll(dir / "Logfile.txt");
    EXPECT_EQ(log.find("silenced"), std::string::npos);
    EXPECT_EQ(log.find("worker"), std::string::npos);
    // The iterations finish in no fixed order, so the log is searched for single lines and not
    // compared as a whole.
    EXPECT_NE(log.find("spoken 63\n"), std::string::npos);
    EXPECT_NE(log.find("voiced\n"), std::string::npos);
    EXPECT_NE(log.find("after\n"), std::string::npos);
}

// What a command logged can be read while the program runs: a text that ends a line is in the
// file when the call returns, without a flush or the monitor's end.
TEST(Monitor, AFinishedLineIsInTheFileAtOnce)
{
    auto dir = TestTempDir("monitor-line");
    CQNLMonitor monitor({dir});
    monitor.Log("Finalize Casting: ");
    monitor.LogFormat("%d parts\n", 2);
    // The line was built by two calls, and only the second ended it; the monitor is still open and
    // nothing was flushed.
    EXPECT_EQ(ReadAll(dir / "Logfile.txt"), "Finalize Casting: 2 parts\n");
    monitor.LogText("no line end yet");
    monitor.LogElapsed(monitor.StartTimer(), "Step");
    const std::string log = ReadAll(dir / "Logfile.txt");
    // rfind from position 0 tests for a prefix. The seconds after it vary, so just the start and
    // the final line end are checked.
    EXPECT_EQ(log.rfind("Finalize Casting: 2 parts\nno line end yetStep: ", 0), 0u) << log;
    EXPECT_EQ(log.back(), '\n');
}
