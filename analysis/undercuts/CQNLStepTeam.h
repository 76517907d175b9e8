#pragma once
// A team of threads kept for a whole sequence of steps, each step a loop over independent
// items: the calling thread runs the sequence (its serial parts included) and, at every step,
// claims items together with the helpers, which wait between steps. A step ends when its last
// item has finished, not when every thread has checked in, so a helper that is not running
// (other processes hold the cores) holds up nothing unless it has claimed an item; a loop of
// many short steps then pays no barrier per step.
//
// Waiting threads spin and yield for about a millisecond, then sleep until woken. Items are
// claimed one at a time from one word holding the step's number and its next item,
// so a helper that wakes up late can never claim an item of a step that has ended. Every
// write of a step's items is seen by the calling thread when Step returns, and every write
// before Step by the items.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <omp.h>
#include <stdexcept>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

class CQNLStepTeam {
public:
    // Runs body(team) on the calling thread with threads - 1 helpers (fewer when OpenMP gives
    // fewer); an exception of the body comes out of Run once the helpers have stopped.
    template <class Body> static void Run(int threads, Body&& body)
    {
        CQNLStepTeam team;
        std::exception_ptr failure;
#pragma omp parallel num_threads(threads > 1 ? threads : 1)
        {
            if (omp_get_thread_num() == 0) {
                try {
                    body(team);
                } catch (...) {
                    failure = std::current_exception();
                }
                team.m_Job.store(kFinished);
                team.m_Job.notify_all();
            } else {
                team.Help();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    // Runs item(i) for i in [0, count) on the team and returns when every one has finished
    // (calling thread of Run only). When an item throws, the others still run and Step throws
    // std::runtime_error.
    void Step(int count, const std::function<void(int)>& item)
    {
        if (count <= 0)
            return;
        const uint64_t step = (m_Job.load() >> 32) + 1;
        m_Counts[step & 1].store(static_cast<uint32_t>(count));
        m_Items[step & 1].store(&item);
        m_Done.store(0);
        m_Job.store(step << 32);
        m_Job.notify_all();
        TakeItems();
        SWait wait;
        for (int done; (done = m_Done.load(std::memory_order_acquire)) < count;)
            if (!Spin(wait))
                m_Done.wait(done, std::memory_order_acquire);
        if (m_bFailed.exchange(false))
            throw std::runtime_error("team step failed");
    }

    // Sorts v by less on the team: runs sorted side by side, then merged pairwise, round by
    // round (spare: the merges' second array). For a strict total order (no two elements
    // equivalent) the result is std::sort's on any number of threads.
    template <class T, class Less> void Sort(std::vector<T>& v, std::vector<T>& spare, Less less, int runs)
    {
        const size_t n = v.size();
        if (runs < 2 || n < 4096) {
            std::sort(v.begin(), v.end(), less);
            return;
        }
        const size_t width0 = (n + static_cast<size_t>(runs) - 1) / static_cast<size_t>(runs);
        const auto bound = [n](size_t k) { return std::min(n, k); };
        Step(runs, [&](int r) {
            std::sort(v.begin() + static_cast<std::ptrdiff_t>(bound(width0 * static_cast<size_t>(r))),
                      v.begin() + static_cast<std::ptrdiff_t>(bound(width0 * (static_cast<size_t>(r) + 1))), less);
        });
        spare.resize(n);
        std::vector<T>*from = &v, *to = &spare;
        for (size_t width = width0; width < n; width *= 2) {
            const int pairs = static_cast<int>((n + 2 * width - 1) / (2 * width));
            Step(pairs, [&](int k) {
                const size_t lo = 2 * width * static_cast<size_t>(k), mid = bound(lo + width), hi = bound(lo + 2 * width);
                std::merge(from->begin() + static_cast<std::ptrdiff_t>(lo), from->begin() + static_cast<std::ptrdiff_t>(mid),
                           from->begin() + static_cast<std::ptrdiff_t>(mid), from->begin() + static_cast<std::ptrdiff_t>(hi),
                           to->begin() + static_cast<std::ptrdiff_t>(lo), less);
            });
            std::swap(from, to);
        }
        if (from != &v)
            v.swap(spare);
    }

private:
    static constexpr uint64_t kFinished = ~uint64_t{0};

    // Runs items of the current step while any is left to claim; false once the team has
    // finished. A claim succeeds only while the word still names the step read, so the
    // step's count and items read with it are that step's (steps alternate between two
    // slots, and a slot is written again only after the next step has been published).
    bool TakeItems()
    {
        for (uint64_t job = m_Job.load();;) {
            if (job == kFinished)
                return false;
            const uint64_t step = job >> 32;
            const uint32_t next = static_cast<uint32_t>(job);
            const uint32_t count = m_Counts[step & 1].load();
            const std::function<void(int)>* item = m_Items[step & 1].load();
            if (next >= count)
                return true;
            if (!m_Job.compare_exchange_weak(job, job + 1))
                continue;
            try {
                (*item)(static_cast<int>(next));
            } catch (...) {
                m_bFailed.store(true);
            }
            // The last item of the step wakes the calling thread should it sleep.
            if (m_Done.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(count))
                m_Done.notify_one();
            job = m_Job.load();
        }
    }

    // Helpers: take items, then wait for the next step.
    void Help()
    {
        for (;;) {
            const uint64_t seen = m_Job.load();
            if (!TakeItems())
                return;
            SWait wait;
            for (uint64_t now; (now = m_Job.load()) != kFinished && (now >> 32) == (seen >> 32);)
                if (!Spin(wait))
                    m_Job.wait(now);
        }
    }

    // While waiting: pause a little, then offer the core to others for about a millisecond (a
    // band's walks take some tens of microseconds each); false once the waiter should sleep
    // instead, as the program's OpenMP workers do.
    struct SWait {
        unsigned spins = 0;
        std::chrono::steady_clock::time_point since;
    };
    static bool Spin(SWait& wait)
    {
        if (++wait.spins < 1024) {
#if defined(__SSE2__)
            _mm_pause();
#endif
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (wait.spins == 1024)
            wait.since = now;
        if (now - wait.since > std::chrono::milliseconds(1))
            return false;
        std::this_thread::yield();
        return true;
    }

    std::atomic<uint64_t> m_Job{0};    // step number << 32 | next item to claim
    std::atomic<uint32_t> m_Counts[2] = {0, 0};
    std::atomic<const std::function<void(int)>*> m_Items[2] = {nullptr, nullptr};
    std::atomic<int> m_Done{0};
    std::atomic<bool> m_bFailed{false};
};
