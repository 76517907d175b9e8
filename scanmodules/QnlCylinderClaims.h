#pragma once
// The parallel loop that the cylinder merging and the cylinder sampling share: every point not
// yet claimed collects the points of its cylinder and makes one record of them; inside the one
// critical section a point still unclaimed appends its record and claims the collected points.
// The claim flags are read without the lock before the search and again inside it, so they are
// atomics. An exception stops the remaining work of all threads: the error code is 1 for out
// of memory, 3 for any other.

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "core/model/CQNLPt.h"

// collect(i, indices, record) fills the indices of point i's cylinder and its record and
// returns false when i yields nothing; append(record) runs under the lock. Returns the error
// code (0 without error).
template <class Collect, class Append>
int QnlClaimCylinders(int n, int threads, Collect&& collect, Append&& append)
{
    const std::unique_ptr<std::atomic<unsigned char>[]> claimed(new std::atomic<unsigned char>[n > 0 ? n : 1]);
    for (int i = 0; i < n; ++i)
        claimed[i].store(0, std::memory_order_relaxed);
    std::atomic<int> error{0};
#pragma omp parallel num_threads(threads)
    {
        std::vector<int> indices;
        CQNLPt record;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            if (error.load(std::memory_order_relaxed) != 0 || claimed[i].load(std::memory_order_relaxed))
                continue;
            try {
                indices.clear();
                if (!collect(i, indices, record))
                    continue;
#pragma omp critical
                {
                    if (!claimed[i].load(std::memory_order_relaxed)) {
                        append(record);
                        for (int j : indices)
                            claimed[j].store(1, std::memory_order_relaxed);
                    }
                }
            } catch (const std::bad_alloc&) {
                error.store(1);
            } catch (...) {
                error.store(3);
            }
        }
    }
    return error.load();
}
