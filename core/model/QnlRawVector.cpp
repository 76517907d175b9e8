#include "core/model/QnlRawVector.h"

#include <cstdlib>
#include <mutex>

#include "platform/LargePages.h"

namespace {

constexpr size_t kFrame = QnlLargePages::kFrameBytes;

// Blocks given back, kept for the next request of about their size: the arrays of a grid or
// tree built again (after an edit, say) then take the pages of the last build instead of
// faulting in and zeroing hundreds of megabytes afresh. At most kMaxBlocks blocks and
// kMaxBytes in all are kept (the oldest go back to the system first). Marking the kept pages
// as free for the system to take (MADV_FREE) cost more than it saved on the next build.
class CBlockCache {
public:
    // A kept block of at least `bytes` and at most an eighth more, or null.
    void* Take(size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        int best = -1;
        for (int k = 0; k < m_nBlocks; ++k)
            if (m_Blocks[k].bytes >= bytes && m_Blocks[k].bytes - bytes <= bytes / 8 &&
                (best < 0 || m_Blocks[k].bytes < m_Blocks[best].bytes))
                best = k;
        if (best < 0)
            return nullptr;
        void* data = m_Blocks[best].data;
        m_Bytes -= m_Blocks[best].bytes;
        Drop(best);
        return data;
    }
    // Keeps the block, releasing the oldest ones beyond the limits (or the block itself where
    // it alone is beyond them).
    void Keep(void* data, size_t bytes)
    {
        if (bytes > kMaxBytes) {
            std::free(data);
            return;
        }
        const std::lock_guard<std::mutex> lock(m_Lock);
        while (m_nBlocks == kMaxBlocks || m_Bytes + bytes > kMaxBytes) {
            std::free(m_Blocks[0].data);
            m_Bytes -= m_Blocks[0].bytes;
            Drop(0);
        }
        m_Blocks[m_nBlocks++] = {data, bytes};
        m_Bytes += bytes;
    }

private:
    static constexpr int kMaxBlocks = 16;
    static constexpr size_t kMaxBytes = size_t{1} << 30;
    struct CBlock {
        void* data;
        size_t bytes;
    };
    // Removes entry k, the others keeping their order.
    void Drop(int k)
    {
        for (; k + 1 < m_nBlocks; ++k)
            m_Blocks[k] = m_Blocks[k + 1];
        --m_nBlocks;
    }
    std::mutex m_Lock;
    CBlock m_Blocks[kMaxBlocks] = {};
    int m_nBlocks = 0; // oldest first
    size_t m_Bytes = 0;
};

// Never destroyed: arrays of other static objects may be given back during the program's exit.
CBlockCache& Cache()
{
    static CBlockCache* cache = new CBlockCache;
    return *cache;
}

// Whole huge pages, so that a block shares none with other allocations.
size_t Rounded(size_t bytes)
{
    return (bytes + kFrame - 1) / kFrame * kFrame;
}

} // namespace

void* QnlRawMemory::AllocateHuge(size_t bytes)
{
    const size_t rounded = Rounded(bytes);
    if (rounded < bytes)
        throw std::bad_alloc();
    if (void* kept = Cache().Take(rounded))
        return kept;
    void* block = std::aligned_alloc(kFrame, rounded);
    if (!block)
        throw std::bad_alloc();
    QnlLargePages::Advise(block, rounded);
    return block;
}

void QnlRawMemory::FreeHuge(void* block, size_t bytes) noexcept
{
    Cache().Keep(block, Rounded(bytes));
}
