/*
 * Keeps one QTimer per id and runs its tick unless the pumping flag is set. A tick that falls due
 * during pumping is dropped, not made up later.
 */
#include "platform/qt/CQtTimers.h"

#include <QTimer>

namespace {
bool g_bPumping = false;
} // namespace

bool QnlQtEventsPumping()
{
    return g_bPumping;
}

void QnlQtSetEventsPumping(bool pumping)
{
    g_bPumping = pumping;
}

CQtTimers::~CQtTimers()
{
    Clear();
}

void CQtTimers::Start(int id, int milliseconds, std::function<void(int)> tick)
{
    QTimer*& timer = m_Timers[id];
    if (!timer)
        timer = new QTimer;
    // Drops the earlier tick, so starting a running id again replaces its callback and period
    // instead of calling both.
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, timer, [id, tick = std::move(tick)] {
        if (!QnlQtEventsPumping())
            tick(id);
    });
    timer->start(std::max(milliseconds, 0));
}

void CQtTimers::Kill(int id)
{
    auto it = m_Timers.find(id);
    if (it == m_Timers.end())
        return;
    // The timer may be in its own tick: it goes when the event loop runs.
    it->second->stop();
    it->second->deleteLater();
    m_Timers.erase(it);
}

void CQtTimers::Clear()
{
    for (auto& timer : m_Timers) {
        timer.second->stop();
        timer.second->deleteLater();
    }
    m_Timers.clear();
}
