#pragma once
// The log monitor's output window as seen by the monitor: a text sink it appends to and clears.
// Whoever provides the window (the program's dialog layer, or a test) installs a factory.

#include <functional>
#include <string>

class CQNLOutputSink {
public:
    virtual ~CQNLOutputSink() = default;
    virtual void AppendText(const std::string& text) = 0;
    virtual void ClearText() = 0;
    // Closes the window; the sink deletes itself afterwards (the monitor forgets it first).
    virtual void Destroy() = 0;
};

// Creates and shows a new output window; null when no window can be shown.
using CQNLOutputSinkFactory = std::function<CQNLOutputSink*()>;
void SetQnlOutputSinkFactory(CQNLOutputSinkFactory factory);
CQNLOutputSink* CreateQnlOutputSink();
