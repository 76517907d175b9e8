// Team sizes of the parallel loops: the user's OpenMP limit holds, and small inputs stay on
// the calling thread.

#include <gtest/gtest.h>

#include <omp.h>

#include <tuple>
#include <vector>

#include "core/services/QnlThreads.h"

namespace {

// Sets the OpenMP limit for one test and restores it.
struct ThreadLimit {
    explicit ThreadLimit(int n) : before(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ThreadLimit() { omp_set_num_threads(before); }
    int before;
};

} // namespace

TEST(Threads, TeamSizeFollowsTheLimitAndTheInputSize)
{
    struct Case {
        int limit;
        size_t elements;
        size_t perThread;
        int expected;
    };
    const Case cases[] = {
        {8, 999, QnlThreads::kPerThread, 1},          // small input: the calling thread
        {8, 1000, 1, 8},                              // large enough for every thread
        {8, 10000, QnlThreads::kPerThread, 2},        // cheap elements: a thread per 4096
        {8, 10000000, QnlThreads::kPerThread, 8},
        {1, 10000000, QnlThreads::kPerThread, 1},     // OMP_NUM_THREADS=1 keeps one thread
        {3, 10000000, 1, 3},
        {8, 5000, 512, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " threads, " << c.elements << " elements");
        ThreadLimit limit(c.limit);
        EXPECT_EQ(QnlThreads::For(c.elements, c.perThread), c.expected);
    }
}

TEST(Threads, ResizeTouchingPagesKeepsTheRecordsAndZeroesTheNewOnes)
{
    // Small and large growth, on one and several threads, and a shrink.
    for (const auto& [from, to, threads] : {std::tuple{10, 20, 4}, std::tuple{1000, 300000, 4}, std::tuple{1000, 300000, 1},
                                            std::tuple{5000, 100, 4}}) {
        std::vector<int> records(static_cast<size_t>(from));
        for (int i = 0; i < from; ++i)
            records[size_t(i)] = i + 1;
        QnlThreads::ResizeTouchingPages(records, size_t(to), threads);
        ASSERT_EQ(records.size(), size_t(to));
        for (int i = 0; i < to; ++i)
            ASSERT_EQ(records[size_t(i)], i < from ? i + 1 : 0) << from << " -> " << to << ", element " << i;
    }
}
