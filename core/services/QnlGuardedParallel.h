#pragma once
// A parallel loop that survives an exception in one of its iterations: the first exception
// any thread catches is kept, the iterations not yet started are skipped, and the caller gets
// the kept exception back after the team has joined (null when every iteration ran). OpenMP
// forbids an exception to leave a parallel region, so loops that call code which may throw
// (ESC checks, allocation) run through here.

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>

#include "core/services/QnlThreads.h"

template <class Body>
std::exception_ptr QnlGuardedParallelFor(size_t n, Body body, size_t perThread = 256)
{
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex lock;
    const long long count = static_cast<long long>(n);
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(n, perThread))
    for (long long i = 0; i < count; ++i) {
        if (failed.load(std::memory_order_relaxed))
            continue;
        try {
            body(static_cast<size_t>(i));
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!error)
                error = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
    }
    return error;
}
