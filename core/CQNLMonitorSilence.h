#pragma once
// Silences the log monitor for a nested step: saves its enabled flag, switches it off and puts
// the saved value back on every way out (return or exception). Speak() lets the caller write
// one line of its own in between.

#include <string>

#include "core/CQNLMonitor.h"

class CQNLMonitorSilence {
public:
    CQNLMonitorSilence() : m_pMonitor(CQNLMonitor::GetInstance()), m_bSaved(m_pMonitor->m_bEnabled)
    {
        m_pMonitor->m_bEnabled = false;
    }
    ~CQNLMonitorSilence() { m_pMonitor->m_bEnabled = m_bSaved; }
    CQNLMonitorSilence(const CQNLMonitorSilence&) = delete;
    CQNLMonitorSilence& operator=(const CQNLMonitorSilence&) = delete;

    // Writes the text with the monitor switched on, then silences it again.
    void Speak(const std::string& text)
    {
        m_pMonitor->m_bEnabled = true;
        m_pMonitor->Log(text);
        m_pMonitor->m_bEnabled = false;
    }
    // The flag the monitor had before.
    bool WasEnabled() const { return m_bSaved; }

private:
    CQNLMonitor* m_pMonitor;
    bool m_bSaved;
};
