#pragma once
// Timers by id for the windows of the Qt back end (view panes, main window, dialogs): a start
// (re)sets the period, ticks do not queue up, and no tick comes while a long operation drains
// the events (QnlQtEventsPumping). Killing a timer from its own tick is allowed.

#include <functional>
#include <map>

class QTimer;

class CQtTimers {
public:
    CQtTimers() = default;
    ~CQtTimers();
    CQtTimers(const CQtTimers&) = delete;
    CQtTimers& operator=(const CQtTimers&) = delete;

    // Starts timer id with the period; tick(id) on every period until Kill.
    void Start(int id, int milliseconds, std::function<void(int)> tick);
    void Kill(int id);
    void Clear();

private:
    std::map<int, QTimer*> m_Timers;
};

// While long operations drain the event queue, the program's own timers do not fire.
bool QnlQtEventsPumping();
void QnlQtSetEventsPumping(bool pumping);
