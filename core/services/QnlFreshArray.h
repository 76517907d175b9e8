#pragma once
// A large array for a parallel fill: left uninitialised, so that the threads that fill it take
// its pages (no zero-filling of many megabytes on one thread first), and offered large pages.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/LargePages.h"

namespace QnlFreshArray {

template <class T>
std::unique_ptr<T[]> Of(size_t n)
{
    static_assert(std::is_trivially_default_constructible_v<T>);
    std::unique_ptr<T[]> records(new T[n]);
    QnlLargePages::Advise(records.get(), n * sizeof(T));
    return records;
}

} // namespace QnlFreshArray
