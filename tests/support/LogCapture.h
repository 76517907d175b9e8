#pragma once
// The monitor's log text of one test, kept in memory: the test opens the output window on a
// recording sink for its lifetime. The log file in the program folder is shared by every test
// process of a parallel run (each start rewrites it), so tests never read their texts back from
// it.

#include <string>

#include "core/services/CQNLMonitor.h"
#include "platform/CQNLOutputSink.h"

class CMonitorLogCapture {
public:
    CMonitorLogCapture()
    {
        SetQnlOutputSinkFactory([this] { return new CRecordingSink(m_Text); });
        CQNLMonitor::GetInstance()->CloseOutputWindow();
        CQNLMonitor::GetInstance()->ShowOutputWindow();
        m_Text.clear();
    }
    ~CMonitorLogCapture()
    {
        CQNLMonitor::GetInstance()->CloseOutputWindow();
        SetQnlOutputSinkFactory(nullptr);
    }
    CMonitorLogCapture(const CMonitorLogCapture&) = delete;
    CMonitorLogCapture& operator=(const CMonitorLogCapture&) = delete;

    // Everything logged since the capture began.
    const std::string& Text() const { return m_Text; }
    bool Has(const std::string& line) const { return m_Text.find(line) != std::string::npos; }

private:
    class CRecordingSink : public CQNLOutputSink {
    public:
        explicit CRecordingSink(std::string& text) : m_Text(text) {}
        void AppendText(const std::string& text) override { m_Text += text; }
        void ClearText() override { m_Text.clear(); }
        void Destroy() override { delete this; }

    private:
        std::string& m_Text;
    };
    std::string m_Text;
};
