#pragma once
// Paces the frames that a running computation asks the view for, one per step (the matchers
// show their samples after every iteration). Where drawing is slow (software rendering) a frame
// can take longer than a step, and drawing every step would spend most of the computation's time
// on pictures nobody can follow. A frame may follow the last one after kCostShare times what that
// one took, but never sooner than kShortestMs (about 25 frames a second on a graphics card) and
// never later than kLongestMs, so that the user still sees the movement.

#include <algorithm>
#include <chrono>

class CQNLFramePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kCostShare = 5;
    static constexpr int kShortestMs = 40;
    static constexpr int kLongestMs = 250;

    // Milliseconds still to wait at `now` before the next frame (0: draw it now; the first frame
    // is always drawn at once).
    int WaitMs(Clock::time_point now) const
    {
        if (!m_bDrawn)
            return 0;
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_LastStart).count();
        return passed >= m_nIntervalMs ? 0 : static_cast<int>(m_nIntervalMs - passed);
    }

    // A frame started at `start` and took `cost`: the interval to the next one follows from it.
    void Drawn(Clock::time_point start, Clock::duration cost)
    {
        m_bDrawn = true;
        m_LastStart = start;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(cost).count();
        m_nIntervalMs = static_cast<int>(std::clamp<long long>(kCostShare * static_cast<long long>(ms), kShortestMs, kLongestMs));
    }

    int IntervalMs() const { return m_nIntervalMs; }

private:
    bool m_bDrawn = false;
    Clock::time_point m_LastStart;
    int m_nIntervalMs = kShortestMs;
};
