#pragma once
// A vector of plain numbers whose resize leaves the new elements uninitialised, for the large
// arrays that a parallel loop fills right after sizing them: a zeroing resize would first
// write (and fault in) every page on one thread, which on a fresh array of many megabytes
// costs as much as the filling. Blocks of several megabytes are laid on huge pages where the
// system offers them (QnlRawMemory): faulting in and releasing a fresh array of a hundred
// megabytes then takes a few hundred page operations instead of tens of thousands, which
// cost as much as a parallel fill again. Every other operation is std::vector's.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace QnlRawMemory {

// Blocks of at least this many bytes go on huge pages.
constexpr size_t kHugeFrom = size_t{4} << 20;
// A block of `bytes` (>= kHugeFrom) aligned to the huge pages and advised to use them (where
// the system has none, ordinary pages); std::bad_alloc when there is no memory.
void* AllocateHuge(size_t bytes);
// Releases a block of AllocateHuge.
void FreeHuge(void* block) noexcept;

} // namespace QnlRawMemory

template <class T> class CRawAllocator : public std::allocator<T> {
public:
    T* allocate(size_t n)
    {
        if (n * sizeof(T) >= QnlRawMemory::kHugeFrom)
            return static_cast<T*>(QnlRawMemory::AllocateHuge(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n * sizeof(T) >= QnlRawMemory::kHugeFrom)
            QnlRawMemory::FreeHuge(p);
        else
            std::allocator<T>::deallocate(p, n);
    }

    template <class U> struct rebind {
        using other = CRawAllocator<U>;
    };
    CRawAllocator() noexcept = default;
    template <class U> CRawAllocator(const CRawAllocator<U>&) noexcept {}

    // Default-initialisation: nothing is written for a plain number.
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using QnlRawVector = std::vector<T, CRawAllocator<T>>;
