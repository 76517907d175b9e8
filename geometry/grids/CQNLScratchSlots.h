#pragma once
// Scratch records that the concurrent queries of one object borrow, a record a query, owned by
// the object and freed with it (thread-local records of pool threads live until the threads
// end, which the program does not control, and the leak checker cannot always see them then).
// A thread first asks for the slot its own number picks, so threads running side by side each
// keep to a slot of their own and a borrow is one exchange on a cache line no other thread
// writes; a taken slot sends the query on to the next ones, and when all are taken the query
// gets a record of its own for the call.

#include <atomic>
#include <memory>

template <class T, int N = 64>
class CQNLScratchSlots {
    struct alignas(64) Slot {
        std::atomic<bool> busy{false};
        std::unique_ptr<T> record;
    };

public:
    // A borrowed record, given back when the lease ends. A record keeps what the last
    // borrower left in it.
    class CLease {
    public:
        explicit CLease(const CQNLScratchSlots& owner)
        {
            const unsigned first = ThreadNumber();
            for (unsigned k = 0; k < N; ++k) {
                Slot& slot = owner.m_Slots[(first + k) % N];
                if (!slot.busy.exchange(true, std::memory_order_acquire)) {
                    m_pSlot = &slot;
                    if (!slot.record)
                        slot.record = std::make_unique<T>();
                    m_pRecord = slot.record.get();
                    return;
                }
            }
            m_pOwn = std::make_unique<T>();
            m_pRecord = m_pOwn.get();
        }
        ~CLease()
        {
            if (m_pSlot)
                m_pSlot->busy.store(false, std::memory_order_release);
        }
        CLease(const CLease&) = delete;
        CLease& operator=(const CLease&) = delete;

        T& operator*() const { return *m_pRecord; }
        T* operator->() const { return m_pRecord; }

    private:
        Slot* m_pSlot = nullptr;
        T* m_pRecord = nullptr;
        std::unique_ptr<T> m_pOwn;
    };

private:
    // Threads are numbered as they first borrow (a plain number: nothing to free at their end).
    static unsigned ThreadNumber()
    {
        static std::atomic<unsigned> next{0};
        thread_local const unsigned number = next.fetch_add(1, std::memory_order_relaxed);
        return number;
    }

    mutable Slot m_Slots[N];
};
