#pragma once
// Team size of the program's parallel loops. Every loop takes it from here, so that the
// OpenMP limit the user sets (OMP_NUM_THREADS, omp_set_num_threads) holds for the whole
// program, and so that small inputs run on the calling thread: starting and joining a team of
// threads costs more than sharing a few thousand cheap elements saves.

#include <algorithm>
#include <cstddef>
#include <omp.h>

namespace QnlThreads {

// Below this many elements a loop runs on the calling thread.
constexpr size_t kParallelFrom = 1000;
// Elements a thread should get at least before one more thread joins a cheap loop.
constexpr size_t kPerThread = 4096;

// Threads for a loop over `elements` elements: 1 below kParallelFrom, otherwise one thread
// per `perThread` elements, at most the OpenMP limit of the calling thread. The result never
// changes what a loop computes, only how many threads share it.
inline int For(size_t elements, size_t perThread = kPerThread)
{
    if (elements < kParallelFrom)
        return 1;
    const size_t wanted = std::max<size_t>(1, elements / std::max<size_t>(1, perThread));
    return static_cast<int>(std::min<size_t>(wanted, static_cast<size_t>(std::max(1, omp_get_max_threads()))));
}

} // namespace QnlThreads
