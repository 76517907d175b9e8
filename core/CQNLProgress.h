#pragma once
// Progress and status with ESC: the one road from a long operation to the status bar. Values
// are per mille (0 to 1000; 0 empties the bar). A value equal to the last one shown touches
// nothing, so a loop may report every element; a call from inside an OpenMP parallel region
// touches nothing either (windows belong to the user-interface thread). The answer of a shown
// value is whether the user pressed ESC; long operations stop on it and leave their input as it
// was. The application installs its own instance; without one a process-wide default serves.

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
    // Puts the text into a status-bar pane: 0 the message pane, 1 the hint pane of a tool.
    void SetStatusText(const std::string& text, int pane);

    int m_nLastProgress = -1;   // the value the bar shows, -1 before the first
    bool m_bShowProgress = true; // progress display switch

private:
    bool ShowProgressChange(int value);
};

// The installed service, or the process-wide default.
CQNLProgress& QnlProgress();
// Installs a service (not owned); null goes back to the default.
void SetQnlProgress(CQNLProgress* progress);
