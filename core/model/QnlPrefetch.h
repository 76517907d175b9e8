#pragma once
// Asks the processor to fetch the cache line that holds p (for reading), for loops that read
// scattered records a few steps ahead. On x86-64 an instruction the compiler must keep: GCC 12
// at -O2 can drop __builtin_prefetch from a lambda inlined into its loop (it dropped all of
// those of the look-ahead lambdas of the grid's and the ray tree's builds, while the same call
// written in the loop itself stays), and such a loop then waits for every scattered line in
// turn.

namespace QnlPrefetch {

inline void Line(const void* p)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace QnlPrefetch
