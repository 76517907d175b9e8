#pragma once
// A vector of plain numbers whose resize leaves the new elements uninitialised, for the large
// arrays that a parallel loop fills right after sizing them: a zeroing resize would first
// write (and fault in) every page on one thread, which on a fresh array of many megabytes
// costs as much as the filling. Every other operation is std::vector's.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T> class CRawAllocator : public std::allocator<T> {
public:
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
