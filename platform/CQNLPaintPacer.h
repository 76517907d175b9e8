#pragma once
// Paces paintings that a running computation asks for, one per step (the matchers' samples in
// the view, the status bar's texts and progress). Where painting is slow (software rendering)
// one can take longer than a step, and painting every step would spend most of the
// computation's time on pictures nobody can follow. A painting may follow the last one after
// kCostShare times what that one took, but never sooner than kShortestMs (about 25 a second on a
// graphics card) and never later than the pacer's longest interval, so that the user still sees
// the change.

#include <algorithm>
#include <chrono>

class CQNLPaintPacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kCostShare = 5;
    static constexpr int kShortestMs = 40;

    explicit CQNLPaintPacer(int longestMs) : m_nLongestMs(longestMs) {}

    // Milliseconds still to wait at `now` before the next painting (0: paint now; the first
    // painting is always at once).
    int WaitMs(Clock::time_point now) const
    {
        if (!m_bStarted)
            return 0;
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_LastStart).count();
        return passed >= m_nIntervalMs ? 0 : static_cast<int>(m_nIntervalMs - passed);
    }

    // A painting started at `start`: the next interval counts from there.
    void Started(Clock::time_point start)
    {
        m_bStarted = true;
        m_LastStart = start;
    }

    // The last painting took `cost`: the interval to the next one follows from it.
    void Cost(Clock::duration cost)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(cost).count();
        m_nIntervalMs = static_cast<int>(std::clamp<long long>(kCostShare * static_cast<long long>(ms), kShortestMs, m_nLongestMs));
    }

    // A painting started at `start` and took `cost`.
    void Drawn(Clock::time_point start, Clock::duration cost)
    {
        Started(start);
        Cost(cost);
    }

private:
    int m_nLongestMs;
    bool m_bStarted = false;
    Clock::time_point m_LastStart;
    int m_nIntervalMs = kShortestMs;
};
