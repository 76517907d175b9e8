#include "platform/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace QnlLargePages {

bool WorthLargePages(size_t bytes)
{
    return bytes >= 2 * kFrameBytes;
}

void Advise(void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kFrame = kFrameBytes;
    if (!data || !WorthLargePages(bytes))
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kFrame - 1) & ~(kFrame - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kFrame - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace QnlLargePages
