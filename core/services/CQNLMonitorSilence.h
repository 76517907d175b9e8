#pragma once
// Silences the log monitor for a nested step and lifts the silence on every way out (return
// or exception). Outside parallel loops it saves the monitor's enabled flag, switches it off
// (the step's own worker threads are silenced with it) and puts the saved value back. Inside a
// parallel loop several threads may run silenced steps at once: there only the calling thread
// is silenced and the shared flag is not touched, so that no thread can restore a value another
// thread saved while the flag was off. Speak() lets the caller write one line of its own in
// between, Voiced() a whole step. End() lifts the silence before the end of the scope.

#include <string>

#include <omp.h>

#include "core/services/CQNLMonitor.h"

class CQNLMonitorSilence {
public:
    explicit CQNLMonitorSilence(CQNLMonitor* monitor = CQNLMonitor::GetInstance())
        : m_pMonitor(monitor), m_bSaved(monitor->m_bEnabled), m_bShared(!omp_in_parallel())
    {
        Silence();
    }
    ~CQNLMonitorSilence() { End(); }
    CQNLMonitorSilence(const CQNLMonitorSilence&) = delete;
    CQNLMonitorSilence& operator=(const CQNLMonitorSilence&) = delete;

    // Writes the text with the monitor switched on, then silences it again.
    void Speak(const std::string& text)
    {
        Voiced([this, &text] { m_pMonitor->Log(text); });
    }
    // Runs the step with the monitor switched on, so that its log lines are written, then
    // silences the monitor again (also when the step throws). Inside a parallel loop only the
    // calling thread's silence is lifted.
    template <class Step> void Voiced(Step&& step)
    {
        if (!m_bActive) {
            step();
            return;
        }
        Lift();
        struct CSilenceAgain {
            CQNLMonitorSilence& silence;
            ~CSilenceAgain() { silence.Silence(); }
        } again{*this};
        if (m_bShared)
            m_pMonitor->m_bEnabled = true;
        step();
    }
    // Lifts the silence now (the destructor then does nothing).
    void End()
    {
        if (m_bActive)
            Lift();
    }
    // The flag the monitor had before.
    bool WasEnabled() const { return m_bSaved; }

private:
    void Silence()
    {
        if (m_bShared)
            m_pMonitor->m_bEnabled = false;
        else
            ++CQNLMonitor::t_nThreadSilence;
        m_bActive = true;
    }
    void Lift()
    {
        if (m_bShared)
            m_pMonitor->m_bEnabled = m_bSaved;
        else
            --CQNLMonitor::t_nThreadSilence;
        m_bActive = false;
    }

    CQNLMonitor* m_pMonitor;
    bool m_bSaved;
    bool m_bShared;
    bool m_bActive = false;
};
