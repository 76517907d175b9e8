#include "core/model/QnlRawVector.h"

#include <cstdlib>

#include "platform/LargePages.h"

namespace {
// The size of a transparent huge page on x86-64 and most other systems.
constexpr size_t kHugePage = size_t{2} << 20;
} // namespace

void* QnlRawMemory::AllocateHuge(size_t bytes)
{
    // Whole huge pages, so that the block shares none with other allocations.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = rounded >= bytes ? std::aligned_alloc(kHugePage, rounded) : nullptr;
    if (!block)
        throw std::bad_alloc();
    QnlLargePages::Advise(block, rounded);
    return block;
}

void QnlRawMemory::FreeHuge(void* block) noexcept
{
    std::free(block);
}
