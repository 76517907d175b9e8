#include "core/model/QnlRawVector.h"

#include <cstdlib>

#include "platform/LargePages.h"

void* QnlRawMemory::AllocateHuge(size_t bytes)
{
    // Whole huge pages, so that the block shares none with other allocations.
    constexpr size_t kFrame = QnlLargePages::kFrameBytes;
    const size_t rounded = (bytes + kFrame - 1) / kFrame * kFrame;
    void* block = rounded >= bytes ? std::aligned_alloc(kFrame, rounded) : nullptr;
    if (!block)
        throw std::bad_alloc();
    QnlLargePages::Advise(block, rounded);
    return block;
}

void QnlRawMemory::FreeHuge(void* block) noexcept
{
    std::free(block);
}
