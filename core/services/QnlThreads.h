#pragma once
// Team size of the program's parallel loops. Every loop takes it from here, so that the
// OpenMP limit the user sets (OMP_NUM_THREADS, omp_set_num_threads) holds for the whole
// program, and so that small inputs run on the calling thread: starting and joining a team of
// threads costs more than sharing a few thousand cheap elements saves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <omp.h>
#include <type_traits>
#include <vector>

#include "platform/LargePages.h"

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

// The room for n records of a vector of plain records (reserved), the pages of a large new
// part offered large pages (a fault per 2 MiB instead of per 4 KiB) and first touched by
// `threads` threads at once, the size left as it is: on a busy machine the kernel's page
// faults for a fresh array of many megabytes, taken one after the other by one thread, cost
// more than the work that fills it afterwards. ResizeTouchingPages then resizes to n (new
// records value-initialised, as resize does, on the calling thread); a caller can instead
// resize on one thread while the others work.
template <class T>
void TouchPages(std::vector<T>& records, size_t n, int threads)
{
    static_assert(std::is_trivially_copyable_v<T>);
    constexpr size_t kPage = 4096;
    if (n > records.capacity())
        records.reserve(n);
    const size_t from = records.size() * sizeof(T), to = n * sizeof(T);
    if (to > from)
        QnlLargePages::Advise(reinterpret_cast<unsigned char*>(records.data()) + from, to - from);
    if (threads > 1 && to > from + 64 * kPage) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(records.data());
        const int64_t pages = static_cast<int64_t>((to - from + kPage - 1) / kPage);
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int64_t p = 0; p < pages; ++p)
            bytes[from + static_cast<size_t>(p) * kPage] = 0;
    }
}

template <class T>
void ResizeTouchingPages(std::vector<T>& records, size_t n, int threads)
{
    TouchPages(records, n, threads);
    records.resize(n);
}

} // namespace QnlThreads
