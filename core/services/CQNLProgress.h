#pragma once
// Progress and status with ESC: the one road from a long operation to the status bar. Values
// are per mille (0 to 1000; 0 empties the bar). A value equal to the last one shown touches
// nothing, so a loop may report every element; a call from inside an OpenMP parallel region
// touches nothing either (windows belong to the user-interface thread). The answer of a shown
// value is whether the user pressed ESC; long operations stop on it and leave their input as it
// was. The application installs its own instance; without one a process-wide default serves.

#include <cstdint>
#include <string>

class CQNLProgress {
public:
    // Moves the bar to value, keeps the windows painted and answers true when ESC was pressed.
    // False at once, touching nothing, while switched off, for the last value again and inside
    // a parallel region.
    bool SetProgress(int value)
    {
        if (!m_bShowProgress || value == m_nLastProgress)
            return false;
        return ShowProgressChange(value);
    }
    // Keeps the windows painted and answers true when ESC was pressed, without moving the bar:
    // for a long step between two values of its bar (one per mille of a million iterations is
    // a thousand of them). False at once while switched off and inside a parallel region.
    bool CheckEsc();
    // Empties the bar at the end of a command, also after a step that drove it past this
    // service (the last value recorded here is then not what the bar shows). Nothing is left to
    // stop, so no key is looked at; inside a parallel region it touches nothing.
    void Empty();
    // Puts the text into a status-bar pane: 0 the message pane, 1 the hint pane of a tool.
    void SetStatusText(const std::string& text, int pane);

    int m_nLastProgress = -1;   // the value the bar shows, -1 before the first
    bool m_bShowProgress = true; // progress display switch
    // Set when an answer was ESC; cleared only by its reader (CQNLEscWatch), so that a step
    // whose nested work goes on after ESC still learns of it.
    bool m_bEscSeen = false;

private:
    bool ShowProgressChange(int value);
    // Keeps the windows painted; whether ESC was pressed, noted in m_bEscSeen.
    bool PumpAndNoteEsc();
};

// The installed service, or the process-wide default.
CQNLProgress& QnlProgress();
// Installs a service (not owned); null goes back to the default.
void SetQnlProgress(CQNLProgress* progress);

// Watches one long step for ESC: whether the user pressed it while the step ran, even where a
// nested operation saw the answer and went on. An ESC seen inside also counts for a watch
// around this one.
class CQNLEscWatch {
public:
    CQNLEscWatch() : m_Progress(QnlProgress()), m_bOuter(m_Progress.m_bEscSeen) { m_Progress.m_bEscSeen = false; }
    ~CQNLEscWatch() { m_Progress.m_bEscSeen = m_bOuter || m_Progress.m_bEscSeen; }
    CQNLEscWatch(const CQNLEscWatch&) = delete;
    CQNLEscWatch& operator=(const CQNLEscWatch&) = delete;

    bool Pressed() const { return m_Progress.m_bEscSeen; }

private:
    CQNLProgress& m_Progress;
    bool m_bOuter;
};

// The result of a long operation that the user stopped with ESC (beside 0 for success and
// negative values for failures): its caller drops what was made and says nothing.
constexpr int kQnlStopped = 2;

// The bar over one long step made of parts: Show moves it to the share done (at least 1 per
// mille, so that the first part shows) and answers whether ESC was pressed; the bar is emptied
// when the object ends, also after a part that drove the bar past the service. Made not shown
// (for a step run inside another operation, with a count of its own), it touches nothing and
// answers false.
class CQNLProgressSteps {
public:
    explicit CQNLProgressSteps(bool shown = true) : m_bShown(shown) {}
    ~CQNLProgressSteps()
    {
        if (!m_bShown)
            return;
        QnlProgress().m_nLastProgress = -1;
        QnlProgress().SetProgress(0);
    }
    CQNLProgressSteps(const CQNLProgressSteps&) = delete;
    CQNLProgressSteps& operator=(const CQNLProgressSteps&) = delete;

    bool Show(int64_t done, int64_t total);
    // Show, and where the bar stays at its value, a look for ESC all the same: one event pump
    // a call, for a loop whose count the user typed and whose every pass may be long (a share
    // of a thousand passes no longer moves the bar on each).
    bool Stopped(int64_t done, int64_t total);

private:
    bool m_bShown;
};
