/*
 * Shrinks the block to its whole pages and has the kernel map them before the first write.
 */
#include "platform/QnlMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void QnlPrefault(void* data, size_t bytes)
{
    if (!data || bytes < (size_t(1) << 20))
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Start rounds up, end down, leaving partly covered pages out: with 4096-byte pages, 5000
    // becomes 8192.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= begin)
        return;
    void* start = reinterpret_cast<void*>(begin);
#ifdef MADV_HUGEPAGE
    madvise(start, end - begin, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(start, end - begin, MADV_POPULATE_WRITE);
#endif
}
