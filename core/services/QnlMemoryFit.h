#pragma once
// Whether a working table of the given size may be allocated: at most half the machine's
// physical memory. Algorithms whose tables grow with the square of an input count ask first and
// refuse the input, rather than letting the allocation fail or the system run out of memory.

#include <cstdint>
#include <unistd.h>

inline bool QnlFitsInMemory(uint64_t bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return bytes <= (uint64_t(1) << 31);
    return bytes <= static_cast<uint64_t>(pages) / 2 * static_cast<uint64_t>(size);
}

// Bytes of n x n table cells of cellBytes each.
inline uint64_t QnlSquareTableBytes(int n, int cellBytes)
{
    return static_cast<uint64_t>(n) * static_cast<uint64_t>(n) * static_cast<uint64_t>(cellBytes);
}
