#pragma once
// A stable radix sort of 64-bit items by a range of their bits, on several threads, for the
// builds that file many points by a code (a cell's or cube's coordinates in the upper bits,
// the point's index below): equal codes keep their index order, and the result does not
// depend on the number of threads.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace QnlRadixSort {

// Sorts the n items by their bits [from, from + bits) (the bits above are all 0 or equal),
// at most 11 bits a pass, using spare (room for n items) between the passes; the sorted items
// end in items (the two arrays may be swapped).
void SortByBits(std::unique_ptr<uint64_t[]>& items, std::unique_ptr<uint64_t[]>& spare, size_t n, int from, int bits,
                int threads);

// The bits needed for the values 0 .. v (at least 1).
int BitsFor(uint64_t v);

// The runs of one code (the bits from `from` up) in the n sorted items, found on `threads`
// threads: the index of each run's first item in order, then n (runs + 1 entries); runs
// receives their number. n must fit 32 bits.
std::unique_ptr<uint32_t[]> RunStarts(const uint64_t* sorted, size_t n, int from, int threads, size_t& runs);

} // namespace QnlRadixSort
