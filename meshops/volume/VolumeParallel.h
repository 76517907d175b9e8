#pragma once
// The parallel frame of the volume meshing: a range split into one block of consecutive
// indices per thread, blocks in thread order, so that per-thread results joined in thread order
// come out in index order whatever the number of threads. An exception in one block sets the
// shared error flag; later work of every thread sees it and stops.

#include <algorithm>
#include <atomic>
#include <omp.h>

namespace volume {

// Threads of the volume loops: one per processor (the OpenMP limit).
inline int Threads()
{
    return std::max(1, omp_get_max_threads());
}

// Calls work(thread, begin, end) for the block of each thread; returns false when a block threw.
// The blocks cover [0, n) in thread order.
template <class Work>
bool ForBlocks(long n, int threads, Work&& work)
{
    std::atomic<bool> failed{false};
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num();
        const int team = omp_get_num_threads();
        // With fewer threads than asked for, each started thread takes its share of the blocks.
        for (int block = t; block < threads; block += team) {
            const long begin = n * block / threads, end = n * (block + 1) / threads;
            if (failed.load())
                break;
            try {
                work(block, begin, end);
            } catch (...) {
                failed.store(true);
            }
        }
    }
    return !failed.load();
}

} // namespace volume
