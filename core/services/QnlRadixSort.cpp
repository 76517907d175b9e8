// Each pass: every thread counts the digits of its own block, the counts become the blocks'
// starts bucket by bucket (blocks in order), and every thread places its block.
#include "core/services/QnlRadixSort.h"

#include "core/services/QnlFreshArray.h"

#include <algorithm>
#include <omp.h>
#include <vector>

void QnlRadixSort::SortByBits(std::unique_ptr<uint64_t[]>& items, std::unique_ptr<uint64_t[]>& spare, size_t n,
                              int from, int bits, int threads)
{
    const int passes = (bits + 10) / 11;
    if (passes == 0 || n < 2)
        return;
    const int width = (bits + passes - 1) / passes;
    const size_t buckets = size_t{1} << width;
    std::vector<size_t> count(buckets * static_cast<size_t>(std::max(1, threads)));
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = from + pass * width;
        const uint64_t* in = items.get();
        uint64_t* to = spare.get();
        std::fill(count.begin(), count.end(), 0);
#pragma omp parallel num_threads(std::max(1, threads))
        {
            const int t = omp_get_thread_num(), team = omp_get_num_threads();
            const size_t first = n * static_cast<size_t>(t) / static_cast<size_t>(team);
            const size_t last = n * static_cast<size_t>(t + 1) / static_cast<size_t>(team);
            size_t* mine = &count[buckets * static_cast<size_t>(t)];
            for (size_t i = first; i < last; ++i)
                ++mine[(in[i] >> shift) & (buckets - 1)];
#pragma omp barrier
#pragma omp single
            {
                size_t sum = 0;
                for (size_t b = 0; b < buckets; ++b)
                    for (int u = 0; u < team; ++u) {
                        size_t& c = count[buckets * static_cast<size_t>(u) + b];
                        const size_t here = c;
                        c = sum;
                        sum += here;
                    }
            }
            for (size_t i = first; i < last; ++i)
                to[mine[(in[i] >> shift) & (buckets - 1)]++] = in[i];
        }
        items.swap(spare);
    }
}

int QnlRadixSort::BitsFor(uint64_t v)
{
    int bits = 1;
    while (bits < 64 && (v >> bits) != 0)
        ++bits;
    return bits;
}

std::unique_ptr<uint32_t[]> QnlRadixSort::RunStarts(const uint64_t* sorted, size_t n, int from, int threads,
                                                     size_t& runs)
{
    // Room for a run an item, taken here: an allocation that fails inside the parallel region
    // could not reach the caller. Only the pages of the runs there are get written.
    std::unique_ptr<uint32_t[]> starts = QnlFreshArray::Of<uint32_t>(n + 1);
    const int team = std::max(1, threads);
    std::vector<size_t> before(static_cast<size_t>(team) + 1, 0);
    const auto starting = [&](size_t k) { return k == 0 || (sorted[k] >> from) != (sorted[k - 1] >> from); };
    // Each thread counts the runs starting in its block, the counts become the blocks' first
    // run numbers, and each thread notes its runs' starts.
#pragma omp parallel num_threads(team)
    {
        const int t = omp_get_thread_num(), size = omp_get_num_threads();
        const size_t first = n * static_cast<size_t>(t) / static_cast<size_t>(size);
        const size_t last = n * static_cast<size_t>(t + 1) / static_cast<size_t>(size);
        size_t mine = 0;
        for (size_t k = first; k < last; ++k)
            mine += starting(k) ? 1 : 0;
        before[static_cast<size_t>(t) + 1] = mine;
#pragma omp barrier
#pragma omp single
        for (int u = 0; u < size; ++u)
            before[static_cast<size_t>(u) + 1] += before[static_cast<size_t>(u)];
        size_t r = before[static_cast<size_t>(t)];
        for (size_t k = first; k < last; ++k)
            if (starting(k))
                starts[r++] = static_cast<uint32_t>(k);
#pragma omp single
        runs = before[static_cast<size_t>(size)];
    }
    starts[runs] = static_cast<uint32_t>(n);
    return starts;
}
