// The step team of the wall straightening: every item of a step runs once, a step sees what
// the steps and serial parts before it wrote (each step here reads the last one's results),
// long serial parts (the helpers asleep) and empty steps do not lose a step, an item that
// throws ends its step with std::runtime_error after the others ran, and the body's own
// exception comes out of Run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "analysis/undercuts/CQNLStepTeam.h"

TEST(StepTeam, StepsRunEveryItemOnceAfterWhatCameBefore)
{
    for (int threads : {1, 3, 8}) {
        constexpr int kItems = 257;
        std::vector<long> value(kItems, 1), next(kItems, 0);
        std::vector<std::atomic<int>> runs(kItems);
        CQNLStepTeam::Run(threads, [&](CQNLStepTeam& team) {
            for (int step = 0; step < 300; ++step) {
                const int count = step % 7 == 0 ? 0 : (step % 5 == 0 ? 1 : kItems);
                // Each item reads its neighbours' values of the last step: a step that began
                // before the last one ended, or missed its writes, breaks the sums.
                team.Step(count, [&](int i) {
                    ++runs[static_cast<size_t>(i)];
                    next[static_cast<size_t>(i)] = value[static_cast<size_t>(i)] + value[static_cast<size_t>((i + 1) % kItems)] % 1000;
                });
                for (int i = 0; i < count; ++i)
                    value[static_cast<size_t>(i)] = next[static_cast<size_t>(i)] % 100000;
                if (step == 100)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // helpers fall asleep
            }
        });
        // The same sums on one thread without the team.
        std::vector<long> expected(kItems, 1), scratch(kItems, 0);
        std::vector<int> expectedRuns(kItems, 0);
        for (int step = 0; step < 300; ++step) {
            const int count = step % 7 == 0 ? 0 : (step % 5 == 0 ? 1 : kItems);
            for (int i = 0; i < count; ++i) {
                ++expectedRuns[static_cast<size_t>(i)];
                scratch[static_cast<size_t>(i)] = expected[static_cast<size_t>(i)] + expected[static_cast<size_t>((i + 1) % kItems)] % 1000;
            }
            for (int i = 0; i < count; ++i)
                expected[static_cast<size_t>(i)] = scratch[static_cast<size_t>(i)] % 100000;
        }
        EXPECT_EQ(value, expected) << threads << " threads";
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(runs[static_cast<size_t>(i)].load(), expectedRuns[static_cast<size_t>(i)]) << threads << " threads, item " << i;
    }
}

TEST(StepTeam, FailuresComeOutAfterTheStep)
{
    std::atomic<int> ran{0};
    bool thrown = false, after = false;
    CQNLStepTeam::Run(4, [&](CQNLStepTeam& team) {
        try {
            team.Step(100, [&](int i) {
                ++ran;
                if (i == 17)
                    throw std::bad_alloc();
            });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        // The team goes on after a failed step.
        team.Step(10, [&](int) { after = true; });
    });
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ran.load(), 100);
    EXPECT_TRUE(after);
    EXPECT_THROW(CQNLStepTeam::Run(4, [](CQNLStepTeam& team) {
                     team.Step(5, [](int) {});
                     throw std::logic_error("body");
                 }),
                 std::logic_error);
}

// The team's sort gives std::sort's order for a strict total order: many equal keys told apart
// by their index, sizes below, at and above where runs start, runs that do not divide the size.
TEST(StepTeam, SortGivesTheOneThreadOrder)
{
    unsigned seed = 7u;
    for (const size_t n : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{100003}}) {
        std::vector<std::pair<float, int>> values(n);
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            values[i] = {static_cast<float>((seed >> 8) % 997u) * 0.5f, static_cast<int>(i)};
        }
        const auto less = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        };
        std::vector<std::pair<float, int>> expected = values;
        std::sort(expected.begin(), expected.end(), less);
        for (int threads : {1, 3, 8})
            for (int runs : {1, 2, 5, 16}) {
                std::vector<std::pair<float, int>> sorted = values, spare;
                CQNLStepTeam::Run(threads, [&](CQNLStepTeam& team) { team.Sort(sorted, spare, less, runs); });
                ASSERT_EQ(sorted, expected) << n << " values, " << threads << " threads, " << runs << " runs";
            }
    }
}
