// Each pass: every thread counts the digits of its own block, the counts become the blocks'
// starts bucket by bucket (blocks in order), and every thread places its block.
#include "core/services/QnlRadixSort.h"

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
